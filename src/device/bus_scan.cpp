#include "device/bus_scan.h"

#include <algorithm>
#include <span>

#include "core/conversions.h"
#include "core/device_model.h"
#include "modbus/serial_io.h"

namespace kvl {

namespace {
constexpr int kRtuReadRequestBytes = 8;  // address, function, start, count, CRC
constexpr int kRtuReadAnswerOverhead = 5;  // address, function, byte count, CRC
}  // namespace

t_scan_row scan_row_of(const reg_image& img, int addr) {
  t_scan_row row;
  row.addr = addr;
  row.device_mode = decode_device_type(img[0], img[2]);
  if (row.device_mode == 0) {
    row.mode = kUnknownModel;
    return row;
  }
  row.mode = QString::fromUtf8(dev_tab[model_index_of(row.device_mode)].name);
  row.ser_num = unpack_shown_text(img, kParamBase + 123, 8);
  row.tag = unpack_shown_text(img, kParamBase + 119, 8);
  return row;
}

std::optional<t_scan_row> scan_address(TModbSerial& port, int addr, reg_image& img) {
  if (port.get_mod_regs(addr, 0, kScanIdentRegs, std::span<std::int32_t>(img.data(), kScanIdentRegs)) != 0)
    return std::nullopt;
  // The device is there: a short time-out that skips empty addresses quickly must not lose it
  // over its longer answer, so the texts get at least the port's own time-out.
  const int walk_timeout = port.answer_timeout_setting();
  const int own = port.own_answer_timeout_ms(kRtuReadRequestBytes, kRtuReadAnswerOverhead + 2 * kScanTextRegs);
  if (walk_timeout > 0 && walk_timeout < own) port.set_answer_timeout_ms(0);
  const int rc = port.get_mod_regs(addr, kScanTextStart, kScanTextRegs,
                                   std::span<std::int32_t>(img.data() + kScanTextStart, kScanTextRegs));
  port.set_answer_timeout_ms(walk_timeout);
  if (rc != 0) return std::nullopt;
  return scan_row_of(img, addr);
}

t_scan_state scan_state_for(const t_scan_settings& s) {
  t_scan_state st;
  st.first_addr = s.from;
  st.last_addr = s.to;
  st.curr_addr = s.from;
  st.timeout_ms = s.timeout_ms;
  return st;
}

bool scan_apply_settings(t_scan_state& st, const t_scan_settings& s) {
  const bool keep_place =
      !st.finished && st.curr_addr != st.first_addr && st.curr_addr >= s.from && st.curr_addr <= s.to;
  st.first_addr = s.from;
  st.last_addr = s.to;
  st.timeout_ms = s.timeout_ms;
  if (keep_place || st.walking) return false;
  st.finished = false;
  st.curr_addr = s.from;
  return true;
}

int scan_progress_percent(const t_scan_state& st) {
  const int span = st.last_addr - st.first_addr + 1;
  if (span <= 0 || st.finished) return 100;
  const int done = std::clamp(st.curr_addr - st.first_addr, 0, span);
  return done * 100 / span;
}

void scan_control(t_scan_state& st, TModbSerial& port, int port_num, reg_image& img, const t_scan_hooks& hooks) {
  auto call = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (st.curr_stat != 0) {  // a walk runs: it ends after the address it is working on
    st.curr_stat = 0;
    call(hooks.captions);
    return;
  }
  if (st.walking) {  // stopped, but still finishing its address: let it carry on
    st.curr_stat = 1;
    call(hooks.captions);
    return;
  }
  if (st.finished) {  // the last search was complete: a new one from the first address
    st.finished = false;
    st.curr_addr = st.first_addr;
    call(hooks.restart);
  }
  st.curr_stat = 1;
  st.walking = true;
  struct walk_end {
    t_scan_state& s;
    TModbSerial& port;
    int timeout_before;
    ~walk_end() {
      s.walking = false;
      port.set_answer_timeout_ms(timeout_before);
    }
  } end_guard{st, port, port.answer_timeout_setting()};
  if (st.timeout_ms > 0) port.set_answer_timeout_ms(st.timeout_ms);
  while (st.curr_stat == 1) {
    call(hooks.captions);
    if (!port.setup_port(port_num, 2, parity_even)) {
      call(hooks.port_failed);
      st.curr_stat = 0;
      call(hooks.captions);
      return;
    }
    if (const auto row = scan_address(port, st.curr_addr, img); row && hooks.add_row) hooks.add_row(*row);
    port.close_com();
    call(hooks.pause);  // the user can stop, abort or choose here
    if (st.curr_addr >= st.last_addr) {
      st.curr_stat = 0;
      st.finished = true;
      call(hooks.captions);
      return;
    }
    ++st.curr_addr;
  }
}

scan_caption scan_caption_of(const t_scan_state& st) {
  if (st.curr_stat == 1) return scan_caption::stop;
  if (st.finished || st.curr_addr == st.first_addr) return scan_caption::start;
  return scan_caption::resume;
}

bool scan_status_finished(const t_scan_state& st) { return st.finished; }

int scan_cell_addr(const QString& cell) {
  bool ok = false;
  const int a = cell.trimmed().toInt(&ok, 10);
  return ok && a >= kScanFirstAddr && a <= kScanLastAddr ? a : kScanFirstAddr;
}

}  // namespace kvl
