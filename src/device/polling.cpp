/*
 * Runs one on-line polling cycle and turns the register image into assignments for the on-line
 * pages. poll_cycle guards against re-entry with poll_busy and runs the before-access step.
 * run_cycle then opens the claimed port, reads the block, checks the model, and reads the
 * parameters on first contact. poll_report maps the outcome to status texts and to the count of
 * consecutive failures kept in poll_err_cnt. setup_online_display fills st once per connection,
 * and update_online_values reads st on every cycle, so the setup must run first. The results are
 * lists of named assignments that are applied in order.
 */
#include "device/polling.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/conversions.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "device/read_device.h"
#include "modbus/serial_io.h"
#include "storage/restore_file.h"
#include "texts/text_table.h"

namespace kvl {

// Counts consecutive failed cycles; a connected or no-port cycle resets it, and reaching
// kPollFailLimit takes the window off-line.
int poll_err_cnt = 0;

namespace {

// Parameter registers read by the online display (addresses in the image).
constexpr int kRegPhysBeg = kParamBase + 80;
constexpr int kRegPhysEnd = kParamBase + 81;
constexpr int kRegPhysDecp = kParamBase + 82;
constexpr int kRegTempBeg = kParamBase + 97;
constexpr int kRegTempEnd = kParamBase + 98;
constexpr int kRegAlarmVal = kParamBase + 109;  // 109 .. 112
constexpr int kRegUnit = kParamBase + 115;  // 115 .. 118, eight characters
constexpr int kRegOut2V = kParamBase + 51;
constexpr int kRegOut10V = kParamBase + 52;
constexpr int kRegOut4mA = kParamBase + 57;
constexpr int kRegOut20mA = kParamBase + 58;

constexpr int kThermocoupleCodes = 9;  // sensor codes 0 .. 8
constexpr int kLoopNewNoValue = 10000;
constexpr int kLoopOldNoValue = 1000;
constexpr int kLoopOldDecp = 1;  // register 64 counts 0.1 kOhm

// A negative bit, which marks a flag this model lacks, reads as not set.
bool bit_set(std::int32_t word, int bit) { return bit >= 0 && ((word >> bit) & 1) != 0; }

// The unit as shown: the eight-character register text without its padding (blanks, zero bytes).
QString shown_unit(const QString& unit) {
  const QString s = printable_text(unit);
  qsizetype n = s.size();
  while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
  return s.left(n);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int scale_linear(int x, int x0, int x1, int y0, int y1) {
  // A zero-width input range cannot be scaled, so it gives 0 instead of dividing by zero.
  if (x1 == x0) return 0;
  // 64-bit arithmetic keeps the product of two int differences from overflowing. With x=12000
  // between 4000 and 20000, mapped onto 4000..20000, the result is 4000 + 16000*8000/16000 =
  // 12000.
  const std::int64_t num = (static_cast<std::int64_t>(y1) - y0) * (static_cast<std::int64_t>(x) - x0);
  const std::int64_t r = y0 + num / (static_cast<std::int64_t>(x1) - x0);  // C++ truncates toward zero
  // An x far outside x0..x1 can extrapolate beyond int, so the result is clamped into range.
  return static_cast<int>(
      std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Slider positions count from the top: with lo 0 and hi 100, v 30 gives 70, and values outside the
// range stop at the ends.
int bar_position(int v, int lo, int hi) { return hi - std::clamp(v, lo, hi); }

// ---------------------------------------------------------------------------------------------

t_poll_report poll_report(poll_outcome outcome, int err_cnt_before, const QString& detail) {
  t_poll_report r;
  switch (outcome) {
    case poll_outcome::connected:
      r.panel0 = msg_text(kMsgConnected);
      // With panel1 left empty, the second panel is shown blank, which removes an earlier reason.
      r.set_panel1 = true;
      r.err_cnt = 0;
      break;
    // A wrong device leaves the second panel as it stands, but the failure still counts.
    case poll_outcome::wrong_device:
      r.panel0 = msg_text(kMsgNoConnection);
      r.clear_params_read = true;
      r.err_cnt = err_cnt_before + 1;
      break;
    case poll_outcome::no_answer:
      r.panel0 = msg_text(kMsgConnecting);
      r.set_panel1 = true;
      r.panel1 = msg_text(kMsgNoConnection);
      r.clear_params_read = true;
      r.err_cnt = err_cnt_before + 1;
      break;
    // A missing port goes off-line at once and is not counted.
    case poll_outcome::no_port:
      r.panel0 = msg_text(kMsgOffLine);
      r.set_panel1 = true;
      r.panel1 = msg_text(kMsgPortNotReady);
      r.off_line = true;
      r.clear_params_read = true;
      r.err_cnt = 0;
      break;
  }
  // A detail is added only to a non-empty second panel: for no answer, the no-connection text
  // followed by ": " and the detail.
  if (r.set_panel1 && !r.panel1.isEmpty() && !detail.isEmpty()) r.panel1 += QStringLiteral(": ") + detail;
  // Once the count reaches kPollFailLimit, any counted failure becomes off-line and the first
  // panel says so.
  if (r.err_cnt >= kPollFailLimit) {
    r.off_line = true;
    r.panel0 = msg_text(kMsgOffLine);
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

namespace {

void show_status(int panel, const QString& text) {
  if (device_hooks().status_text) device_hooks().status_text(panel, text);
}

// Claims the port while on-line (see poll_cycle) and opens it. On failure the claim is given up.
bool open_claimed_port(TModbSerial& port, int com_num) {
  // Both steps must succeed; when the claim was obtained but the open failed, the claim is given
  // back so it does not outlive the failure.
  if (port.claim_port(com_num) && port.setup_port(com_num, 2, parity_even)) return true;
  port.release_claim();
  return false;
}

// The first parameter read after a (re)connection: the device's block into ol_regs, its
// identity, and the set taken over when none is loaded. No answer: false.
bool read_online_params(TModbSerial& port, const t_poll_view& view) {
  if (!read_param_regs(port, true)) return false;
  show_dev_ident(1);
  ol_params_read = true;
  if (!common_setup.cfg_loaded) {
    // No parameter set yet: the connected device's set becomes the edited one. The set counts
    // as present before the window is refreshed, so the access state sees it. The line is not
    // needed any more in this cycle, and a file error of the restore point may show a dialog.
    port.close_com();
    // The whole image is copied, so the edited set is exactly the one just read from the device.
    dev_regs = ol_regs;
    common_setup.cfg_loaded = true;
    if (device_hooks().read_refresh) device_hooks().read_refresh();
    save_restore_point();
  }
  // The display is set up from the freshly read parameters before any values are shown.
  if (view.apply) view.apply(setup_online_display(ol_regs, model_index(), common_setup.aout_mode, ol_status));
  return true;
}

poll_outcome run_cycle(TModbSerial& port, const t_poll_view& view) {
  if (!open_claimed_port(port, common_setup.com_num)) return poll_outcome::no_port;
  // The steps run in this order (request, model check, parameters), and each failure ends the
  // cycle with its own outcome.
  if (!poll_request(port, common_setup.mod_addr, ol_regs, ol_status)) return poll_outcome::no_answer;
  if (check_device_model() != 0) return poll_outcome::wrong_device;
  // Parameters are read only once per connection; every failure report clears ol_params_read, so
  // the next connected cycle reads them again.
  if (!ol_params_read && !read_online_params(port, view)) return poll_outcome::no_answer;
  // Values go to the display only when the on-line page is shown and the hooks are set; the cycle
  // counts as connected either way.
  if (view.online_page_shown && view.online_page_shown() && view.apply)
    view.apply(update_online_values(ol_regs, ol_status, model_index(), common_setup.aout_mode));
  return poll_outcome::connected;
}

}  // namespace

t_poll_cycle poll_cycle(bool off_line, const t_poll_view& view) {
  t_poll_cycle c;
  if (off_line) {
    // A cycle that is running (this call comes from its message pump) keeps its port.
    if (!poll_busy) poll_release_port();
    return c;
  }
  // A re-entrant call returns a cycle with ran false and changes nothing.
  if (poll_busy) return c;
  poll_busy = true;
  c.ran = true;
  // Whatever must reach the device before the line is polled (an output left forced is
  // released first); its failure is told after the cycle, with the port closed.
  const QString before = run_before_access(device_use::polling);
  TModbSerial& port = modb_serial;  // the window's master
  c.outcome = run_cycle(port, view);
  QString detail;
  // Only no-port and no-answer get a detail; a wrong device reports none.
  if (c.outcome == poll_outcome::no_port) detail = port_failure_detail(port, common_setup.com_num);
  if (c.outcome == poll_outcome::no_answer) detail = no_answer_detail(port, common_setup.mod_addr);
  c.report = poll_report(c.outcome, poll_err_cnt, detail);
  // The count is carried to the next cycle through the global.
  poll_err_cnt = c.report.err_cnt;
  if (c.report.clear_params_read) ol_params_read = false;
  show_status(0, c.report.panel0);
  if (c.report.set_panel1) show_status(1, c.report.panel1);
  // The port is closed after every cycle, but the claim stays while on-line, so only going
  // off-line frees the line for other programs.
  port.close_com();
  if (c.report.off_line) port.release_claim();
  // The flag is cleared before returning, so any dialog the caller shows for c.message runs with
  // no cycle marked busy.
  poll_busy = false;
  // Another program (or a second copy of this one) holds the line: the status bar has no room
  // to say so, and the user asked to go on-line, so the refusal is told in full.
  if (c.outcome == poll_outcome::no_port && port.last_port_fault() == port_fault::busy)
    c.message = port_failure_text(port, common_setup.com_num);
  // The before-access failure comes first, separated from the port message by an empty line.
  if (!before.isEmpty()) c.message = c.message.isEmpty() ? before : before + QStringLiteral("\r\n\r\n") + c.message;
  return c;
}

void poll_release_port() {
  modb_serial.close_com();
  modb_serial.release_claim();
}

// ---------------------------------------------------------------------------------------------

const std::array<t_err_flag, 11> err_flag_tab = {{
    {"dev_err_1", 6, 3},
    {"dev_err_2", 4, 4},
    {"dev_err_3", 3, 5},
    {"dev_err_4", 5, 6},
    {"dev_err_5", 8, 10},
    {"dev_err_6", -1, 8},
    {"int_err_1", 1, 1},
    {"int_err_2", 7, 7},
    {"int_err_3", 2, 2},
    {"int_err_4", 9, 9},
    {"int_err_5", 0, 0},
}};

// A row holds one bit number for vaq models and one for the others; -1 means that group of models
// has no such flag.
int err_flag_bit(const t_err_flag& row, int model) { return is_vaq(model) ? row.bit_vaq : row.bit_other; }

// ---------------------------------------------------------------------------------------------

bool poll_request(TModbSerial& port, int mod_addr, reg_image& ol, t_ol_status& st) {
  // The error memory is cleared by writing the currently active flags into it, and the local copy
  // is zeroed first.
  if (st.reset_err_mem) {
    ol[kRegErrMem] = 0;
    const std::int32_t flags = ol[kRegErrAct];
    if (port.set_mod_regs(mod_addr, kRegErrMem, 1, &flags) != 0) return false;
    // The request is dropped only after the write succeeded; when the write fails, the next call
    // tries it again.
    st.reset_err_mem = false;
  }
  // Reads kOlBlockCount registers, starting at address 0, into the start of ol.
  return port.get_mod_regs(mod_addr, 0, kOlBlockCount, std::span<std::int32_t>(ol.data(), kOlBlockCount)) == 0;
}

// ---------------------------------------------------------------------------------------------

QString t_ui_update::text_of(const QString& name) const {
  // Searching from the back returns the last assignment, the one that wins when the list is
  // applied in order.
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    if (it->first == name) return it->second;
  return {};
}

bool t_ui_update::has_text(const QString& name) const {
  return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.first == name; });
}

int clamp_decp(int decp) { return std::clamp(decp, 0, 3); }

t_ui_update setup_online_display(const reg_image& ol, int model, int aout_mode, t_ol_status& st) {
  // An out-of-range model index is clamped so that the dev_tab lookups stay inside the table.
  model = std::clamp(model, 0, kModelCount - 1);
  const bool vaq = is_vaq(model);
  st.sensor_id = sensor_code_of(ol);
  st.th_rl_mode = false;
  st.t_comp_mode = false;
  // Non-vaq models always use the physical range; a vaq uses it only for sensors marked physical.
  const bool physical = !vaq || sensor_tab[st.sensor_id].physical;
  if (physical) {
    st.rng_min = ol[kRegPhysBeg];
    st.rng_max = ol[kRegPhysEnd];
    st.decp_ol = st.decp_alarm = clamp_decp(ol[kRegPhysDecp]);
  } else {
    // Temperature limits are scaled by ten to match the one decimal place set just below.
    st.rng_min = ol[kRegTempBeg] * 10;
    st.rng_max = ol[kRegTempEnd] * 10;
    st.decp_ol = 1;
    st.decp_alarm = 0;
    // Codes below kThermocoupleCodes (0..8) show the loop-resistance panel in temperature mode.
    st.th_rl_mode = st.sensor_id < kThermocoupleCodes;
  }
  if (vaq) st.t_comp_mode = st.sensor_id < kThermocoupleCodes;
  st.dsp_unit = physical ? shown_unit(unpack_text(ol, kRegUnit, 8)) : QString::fromUtf8(sensor_tab[st.sensor_id].unit);
  st.al_count = dev_tab[model].alarms;

  t_ui_update u;
  auto text = [&u](const QString& name, const QString& t) { u.texts.emplace_back(name, t); };
  auto show = [&u](std::initializer_list<const char*> names, bool on) {
    for (const char* n : names) u.visible.emplace_back(QString::fromLatin1(n), on);
  };

  text(QStringLiteral("xlbl_ol_meas_u"), st.dsp_unit);
  for (int k = 1; k <= 4; ++k) text(QStringLiteral("xlbl_ol_al%1_u").arg(k), st.dsp_unit);
  text(QStringLiteral("xlbl_ol_bar_meas_u"), QLatin1Char('[') + st.dsp_unit + QLatin1Char(']'));

  show({"pnl_ol_al4", "lbl_ol_al4", "xlbl_ol_al4_u"}, st.al_count > 3);
  show({"pnl_ol_al3", "lbl_ol_al3", "xlbl_ol_al3_u"}, st.al_count > 2);

  // Measured-value scale: eleven labels evenly from the range begin (bottom) to its end (top).
  const std::int64_t lo = st.rng_min, hi = st.rng_max;
  for (int k = 0; k <= 10; ++k)
    text(QStringLiteral("xlbl_scale_m_%1").arg(k), fmt_fixed(lo + ((hi - lo) * k) / 10, st.decp_ol));

  // Output scale.
  const bool current = aout_mode == 0;
  text(QStringLiteral("xlbl_scale_out_0"), QStringLiteral("0"));
  text(QStringLiteral("xlbl_ol_out_u"), current ? QStringLiteral("mA") : QStringLiteral("V"));
  text(QStringLiteral("xlbl_ol_bar_out_u"), current ? QStringLiteral("[mA]") : QStringLiteral("[V]"));
  // Current mode labels the scale 2..20 (mA), voltage mode 1..10 (V).
  for (int k = 1; k <= 10; ++k) text(QStringLiteral("xlbl_scale_out_%1").arg(k), QString::number(current ? 2 * k : k));

  show({"lbl_ol_rl", "pnl_ol_rl", "xlbl_ol_rl_u"}, st.th_rl_mode);
  show({"lbl_ol_comp", "pnl_ol_comp", "xlbl_ol_comp_u"}, st.t_comp_mode);

  for (int k = 0; k < 4; ++k)
    text(QStringLiteral("pnl_ol_al%1").arg(k + 1), fmt_fixed(ol[kRegAlarmVal + k], st.decp_alarm));
  return u;
}

t_ui_update update_online_values(const reg_image& ol, const t_ol_status& st, int model, int aout_mode) {
  model = std::clamp(model, 0, kModelCount - 1);
  t_ui_update u;
  const std::int32_t err_act = ol[kRegErrAct];
  const std::int32_t err_mem = ol[kRegErrMem];

  for (const t_err_flag& row : err_flag_tab) {
    const int bit = err_flag_bit(row, model);
    if (bit < 0) continue;
    const QString stem = QString::fromLatin1(row.stem);
    u.checked.emplace_back(QStringLiteral("chk_%1_a").arg(stem), bit_set(err_act, bit));
    u.checked.emplace_back(QStringLiteral("chk_%1_m").arg(stem), bit_set(err_mem, bit));
  }

  const QString meas = QStringLiteral("pnl_ol_meas");
  const int decp_ol = clamp_decp(st.decp_ol);
  if (is_vaq(model)) {
    u.texts.emplace_back(QStringLiteral("pnl_ol_comp"),
                         bit_set(err_act, 4) ? kNoValueText : fmt_fixed(ol[kRegColdJunction] / 10, 1));
    u.texts.emplace_back(meas,
                         bit_set(err_act, 4) || bit_set(err_act, 5) ? kNoValueText : fmt_fixed(ol[kRegMeas], decp_ol));
    if (st.th_rl_mode) {
      // A negative loop resistance is no measurement either.
      const bool newer = ol[kRegFw] > kLoopFwLimit;
      const int v = newer ? ol[kRegLoopNew] : ol[kRegLoopOld];
      const int limit = newer ? kLoopNewNoValue : kLoopOldNoValue;
      u.texts.emplace_back(QStringLiteral("pnl_ol_rl"),
                           v > limit || v < 0 ? kNoValueText : fmt_fixed(v, newer ? 3 : kLoopOldDecp));
    }
  } else {
    u.texts.emplace_back(meas,
                         bit_set(err_act, 5) || bit_set(err_act, 6) ? kNoValueText : fmt_fixed(ol[kRegMeas], decp_ol));
  }

  u.slider_pos.emplace_back(QStringLiteral("trk_ol_meas"), bar_position(ol[kRegMeasBar] / 10));

  int c = 0;
  if (aout_mode == 0) {
    // The raw output is mapped between the 4 mA and 20 mA calibration points in thousandths of a
    // mA. A raw value halfway between the points gives 12000, shown with three decimals, and
    // 12000/20 = 600 for the slider.
    c = scale_linear(ol[kRegOutRaw], ol[kRegOut4mA], ol[kRegOut20mA], 4000, 20000);
    u.slider_pos.emplace_back(QStringLiteral("trk_ol_out"), bar_position(c / 20));
  } else {
    // Voltage mode uses the 2 V and 10 V points in thousandths of a volt and divides by ten for
    // the slider.
    c = scale_linear(ol[kRegOutRaw], ol[kRegOut2V], ol[kRegOut10V], 2000, 10000);
    u.slider_pos.emplace_back(QStringLiteral("trk_ol_out"), bar_position(c / 10));
  }
  u.texts.emplace_back(QStringLiteral("pnl_ol_out"), fmt_fixed(c, 3));

  for (int k = 0; k < 4; ++k) u.red.emplace_back(QStringLiteral("pnl_ol_al%1").arg(k + 1), ol[kRegAlarmActive[k]] != 0);
  return u;
}

// ---------------------------------------------------------------------------------------------

t_comm_state comm_commands_state(bool port_selected, bool off_line) {
  t_comm_state s;
  s.read_enabled = port_selected;
  // Reading needs only a selected port, while the tabs also need the window to be on-line.
  s.tabs_visible = port_selected && !off_line;
  return s;
}

// Adds the four leading blanks the status bar panels are shown with.
QString status_text(const QString& text) { return QStringLiteral("    ") + text; }

}  // namespace kvl
