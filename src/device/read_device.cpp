#include "device/read_device.h"

#include <algorithm>
#include <memory>

#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/cal_mode.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "storage/config_file.h"
#include "storage/restore_file.h"
#include "storage/set_view.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

void status_text(int panel, const QString& text) {
  if (device_hooks().status_text) device_hooks().status_text(panel, text);
}

void panel_text(const QString& panel, const QString& text) {
  if (device_hooks().panel_text) device_hooks().panel_text(panel, text);
}

// Reads `count` registers from `start` into the same indices of `img`, in requests of at most
// `chunk`. Stops at the first failing request; true when all succeeded.
bool read_regs(TModbSerial& port, reg_image& img, int start, int count, int chunk) {
  for (int r = start, left = count; left > 0;) {
    const int n = std::min(left, chunk);
    if (port.get_mod_regs(common_setup.mod_addr, r, n, &img[r]) != 0) return false;
    r += n;
    left -= n;
  }
  return true;
}

// The description: requests of 62 from 2000 until a block holds an end byte or all 1000
// registers are read.
bool read_description(TModbSerial& port, reg_image& img) {
  for (int i = 0; i < kTextRegCount;) {
    const int n = std::min(kTextRegCount - i, kTextReadChunk);
    if (port.get_mod_regs(common_setup.mod_addr, kTextBase + i, n, &img[kTextBase + i]) != 0) return false;
    if (text_block_end(img, kTextBase + i, n)) break;
    i += n;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

bool is_text_end_char(int code) { return !(code == 10 || code == 13 || (code >= 32 && code <= 250)); }

bool text_block_end(const reg_image& img, int start, int count) {
  for (int a = std::max(start, 0); a < start + count && a < kRegCount; ++a) {
    const int w = img[a];
    if (is_text_end_char((w >> 8) & 0xFF) || is_text_end_char(w & 0xFF)) return true;
  }
  return false;
}

bool text_block_end(int start, int count) { return text_block_end(dev_regs, start, count); }

QString decode_description(const reg_image& img) {
  QString text;
  for (int k = 0; k < kTextRegCount; ++k) {
    const int w = img[kTextBase + k];
    const int hi = (w >> 8) & 0xFF, lo = w & 0xFF;
    if (is_text_end_char(hi)) break;
    text.append(QChar(static_cast<char16_t>(hi)));
    if (is_text_end_char(lo)) break;
    text.append(QChar(static_cast<char16_t>(lo)));
  }
  return text;
}

// ---------------------------------------------------------------------------

void show_fw_version(int fw) { panel_text(QStringLiteral("pnl_fw_version"), fw_version_text(fw)); }

void show_dev_ident(int source) {
  const reg_image& img = source == 0 ? dev_regs : ol_regs;
  panel_text(QStringLiteral("pnl_ser_num"), unpack_shown_text(img, kParamBase + 123, 8));
  panel_text(QStringLiteral("pnl_tag_num"), unpack_shown_text(img, kParamBase + 119, 8));
  show_fw_version(static_cast<std::int16_t>(ol_regs[4] & 0xFFFF));
}

int check_device_model() {
  const t_model_check c = assess_device_model();
  if (c.result == 1) {
    status_text(1, msg_text(kMsgDeviceUnknown));
    return 1;
  }
  show_fw_version(c.fw_version);
  if (c.result == 2) {
    status_text(1, msg_text(kMsgFirmwareUnsupported));
    return 2;
  }
  status_text(1, QString());
  if (c.model_changed) {
    common_setup.dev_mode = c.dev_mode;
    common_setup.aout_mode = c.aout_mode;
    if (device_hooks().model_change) device_hooks().model_change();
    ol_params_read = false;
  }
  return 0;
}

// ---------------------------------------------------------------------------

namespace {
// The parameter block of a model and the description.
bool read_set_regs(TModbSerial& port, reg_image& img, int n) {
  return read_regs(port, img, kParamBase, n, kParamReadChunk) && read_description(port, img);
}
}  // namespace

bool read_param_regs(TModbSerial& port, bool to_online) {
  const int n = param_count();
  if (to_online) return read_regs(port, ol_regs, kParamBase, n, kParamReadChunk);

  // The set is read into a copy and taken over only when it is complete, so that a broken
  // connection never leaves a mix of two parameter sets in the edited image.
  auto scratch = std::make_unique<reg_image>(dev_regs);
  if (!read_set_regs(port, *scratch, n)) return false;

  dev_regs = *scratch;
  common_setup.cfg_loaded = true;
  common_setup.comment_str = decode_description(dev_regs);
  common_setup.comment_chg = false;
  return true;
}

read_outcome read_device() {
  if (!confirm_discard_changes()) return read_outcome::declined;
  if (!begin_device_access()) return read_outcome::busy;
  set_busy_cursor(true);

  // The window's master: device_error and device_info close its port before a message shows.
  TModbSerial& port = modb_serial;
  read_outcome out = read_outcome::ok;
  if (!port.setup_port(common_setup.com_num, 2, parity_even)) {
    out = read_outcome::no_port;
    device_error(port_failure_text(port));
  } else if (port.get_mod_regs(common_setup.mod_addr, 0, kIdentRegCount, &ol_regs[0]) != 0) {
    out = read_outcome::no_answer;
    device_error(no_answer_text(port, common_setup.mod_addr));
  } else if (const int id = check_device_model(); id != 0) {
    out = id == 1 ? read_outcome::unknown_device : read_outcome::bad_firmware;
  } else if (!read_param_regs(port, false)) {
    out = read_outcome::read_failed;
    device_error(msg_text(kMsgReadError));
  } else {
    port.close_com();  // the rest needs no line, and may show dialogs
    // A device a failed calibration left behind gets its own sensor type back first, so that
    // the window, the snapshot and a first restore point hold that type.
    offer_sens_type_restore();
    if (device_hooks().read_refresh) device_hooks().read_refresh();
    // Filling the controls can normalise registers (a value a list cannot show, a text field's
    // padding); the snapshot is what the window shows, so an untouched set counts as unchanged.
    common_setup.compare_str = param_block_text();
    save_restore_point();
    device_info(msg_text(kMsgParamsRead));
  }

  set_poll_timer(true);
  port.close_com();
  set_busy_cursor(false);
  calc_param_crc();
  return out;
}

read_outcome read_device_set(t_param_set& out) {
  if (!begin_device_access()) return read_outcome::busy;
  set_busy_cursor(true);

  TModbSerial& port = modb_serial;
  auto img = std::make_unique<reg_image>();  // identification block and set of the device alone
  img->fill(0);
  read_outcome res = read_outcome::ok;
  if (!port.setup_port(common_setup.com_num, 2, parity_even)) {
    res = read_outcome::no_port;
    device_error(port_failure_text(port));
  } else if (port.get_mod_regs(common_setup.mod_addr, 0, kIdentRegCount, &(*img)[0]) != 0) {
    res = read_outcome::no_answer;
    device_error(no_answer_text(port, common_setup.mod_addr));
  } else if (const t_model_check c = assess_device_model(*img, common_setup.dev_mode, common_setup.aout_mode);
             c.result != 0) {
    // The status panel says why, as after a read.
    res = c.result == 1 ? read_outcome::unknown_device : read_outcome::bad_firmware;
    status_text(1, msg_text(c.result == 1 ? kMsgDeviceUnknown : kMsgFirmwareUnsupported));
  } else if (!read_set_regs(port, *img, param_count(model_index_of(c.dev_mode)))) {
    res = read_outcome::read_failed;
    device_error(msg_text(kMsgReadError));
  } else {
    status_text(1, QString());
    out.regs = *img;
    out.dev_mode = c.dev_mode;
    out.aout_mode = c.aout_mode;
    out.fw = (*img)[4];  // as a read keeps it (ol_regs[4])
    out.comment = decode_description(*img);
  }

  set_poll_timer(true);
  port.close_com();
  set_busy_cursor(false);
  return res;
}

}  // namespace kvl
