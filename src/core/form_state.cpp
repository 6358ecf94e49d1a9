/*
 * Turns a model index, an output mode and a register image into lists of control names with shown
 * flags, plus a few captions, without touching any widget. form_state decides the pages, the input
 * groups, the alarm groups and the square-root checks. relay_grid_state and outcal_state are
 * separate calls for the error-reaction grid and the output trim bars. The remaining functions
 * return fixed sensor-code lists and the unit labels grouped by the unit they show.
 */
#include "core/form_state.h"

#include <cstdint>

#include "core/device_model.h"

namespace kvl {

namespace {

// Reads parameter register r, which sits kParamBase cells into the image, keeping its low 16 bits.
int reg(const reg_image& regs, int r) { return regs[kParamBase + r] & 0xFFFF; }

void add(t_visibility_list& l, const char* name, bool visible) { l.emplace_back(QString::fromLatin1(name), visible); }
void add(t_visibility_list& l, const QString& name, bool visible) { l.emplace_back(name, visible); }

// Error-row flags of the model (dev_tab): bit 0 row 3, bit 1 row 5, bit 2 row 7, bit 3 the
// supervision fields 3 and 4.
constexpr int kRow3 = 0x1, kRow5 = 0x2, kRow7 = 0x4, kSupv34 = 0x8;

}  // namespace

// Example: 2 alarms give 2, 3 give 3, and any other count, including 1 or 4, gives 4; form_state
// shows alarm groups 3 and 4 only when the result is at least 3 or 4.
int grad_win_group(int alarms) {
  if (alarms == 2) return 2;
  if (alarms == 3) return 3;
  return 4;
}

bool relay_in_use(int model, const reg_image& regs, int k) {
  // The range checks come before the dev_tab lookup, so an invalid model or relay number yields
  // false instead of an out-of-range read.
  if (model < 0 || model >= kModelCount || k < 1 || k > dev_tab[model].alarms) return false;
  // For k = 1 this reads register 83, whose bits 2-3 are the field that cmb_al1_fun edits (mask
  // 0xC).
  return (reg(regs, 82 + k) & 0xC) != 0;
}

t_visibility_list relay_grid_state(int model, const reg_image& regs) {
  t_visibility_list l;
  const int f = dev_tab[model].err_rows;
  add(l, "lbl_supv_meas_3", (f & kSupv34) != 0);
  add(l, "txt_supv_meas_3", (f & kSupv34) != 0);
  add(l, "lbl_supv_meas_3_u", (f & kSupv34) != 0);
  add(l, "lbl_supv_meas_4", (f & kSupv34) != 0);
  add(l, "txt_supv_meas_4", (f & kSupv34) != 0);
  add(l, "lbl_supv_meas_4_u", (f & kSupv34) != 0);
  // Indexed by row number, with slot 0 unused; rows 1, 2, 4 and 6 are always shown. Example:
  // err_rows 0x5 shows rows 3 and 7 and hides row 5.
  const bool row_shown[8] = {false, true, true, (f & kRow3) != 0, true, (f & kRow5) != 0, true, (f & kRow7) != 0};
  for (int k = 1; k <= 4; ++k) {
    const bool used = relay_in_use(model, regs, k);
    add(l, QStringLiteral("lbl_rel%1_act").arg(k), used);
    // A relay's combo is shown only when the relay is in use and its row is shown.
    for (int j = 1; j <= 7; ++j) add(l, QStringLiteral("cmb_rel%1_act%2").arg(k).arg(j), used && row_shown[j]);
  }
  // Analog output column: only the optional rows follow the model; the others stay as they are.
  for (int j : {3, 5, 7}) {
    add(l, QStringLiteral("lbl_err_src%1").arg(j), row_shown[j]);
    add(l, QStringLiteral("cmb_aout_act%1").arg(j), row_shown[j]);
  }
  return l;
}

t_outcal_state outcal_state(int aout_mode) {
  t_outcal_state s;
  // Any nonzero mode counts as voltage, which matches the choice of message in form_state.
  const bool volt = aout_mode != 0;
  add(s.shown, "scr_cal_2v", volt);
  add(s.shown, "scr_cal_10v", volt);
  add(s.shown, "scr_cal_4ma", !volt);
  add(s.shown, "scr_cal_20ma", !volt);
  s.low_label = volt ? QStringLiteral("2 V") : QStringLiteral("4 mA");
  s.high_label = volt ? QStringLiteral("10 V") : QStringLiteral("20 mA");
  return s;
}

t_form_state form_state(int model, int aout_mode, const reg_image& regs) {
  t_form_state st;
  t_visibility_list& l = st.shown;
  const bool vaq = is_vaq(model);
  for (const char* p : {"tab_inp_vaq", "tab_cal_pt100", "tab_cal_rui"}) add(l, p, vaq);
  for (const char* p : {"tab_inp_qor", "tab_cal_qor"}) add(l, p, !vaq);
  if (vaq) {
    // The sensor code comes from register 99, the register that cmb_sens_type edits.
    const t_sensor_row& s = sensor_tab[sensor_code_of(regs, 99)];
    add(l, "grp_vaq_meas_phy", s.physical);
    for (const char* n : {"lbl_vaq_lead", "txt_vaq_lead", "lbl_vaq_lead_u"}) add(l, n, s.two_wire);
  } else {
    // The MIN supervision controls are hidden for each model whose bit is set in kNoLimMinModels.
    const bool lim_min = (model_bit(model) & kNoLimMinModels) == 0;
    for (const char* n : {"lbl_qor_lim_min", "lbl_qor_lim_min_u", "txt_qor_lim_min"}) add(l, n, lim_min);
    // Bit 0 of register 108 is the bit that chk_aout_sqr edits, so the input square-root check
    // hides while output square-rooting is on.
    add(l, "chk_qor_meas_sqr", (reg(regs, 108) & 0x1) == 0);
    add(l, "grp_cal_isupl", family_of(model) == dev_family::qor);
  }
  for (const char* n : {"lbl_dev_err_6", "chk_dev_err_6_a", "chk_dev_err_6_m"}) add(l, n, !vaq);

  const int alarms = dev_tab[model].alarms;
  st.grad_below = grad_win_group(alarms);
  add(l, "grp_al_1", true);
  add(l, "grp_al_2", true);
  add(l, "grp_al_3", st.grad_below >= 3);
  add(l, "grp_al_4", st.grad_below >= 4);

  // The reverse case: bit 1 of register 108 is chk_qor_meas_sqr's bit.
  add(l, "chk_aout_sqr", (reg(regs, 108) & 0x2) == 0);

  st.dev_type = QString::fromUtf8(dev_tab[model].name);
  st.output_mode_msg = aout_mode == 0 ? kMsgCurrent : kMsgVoltage;
  return st;
}

std::vector<int> sens_type_codes() {
  std::vector<int> c;
  c.reserve(kSensorCount);
  // The codes are listed in order, so each item's index equals its sensor code.
  for (int s = 0; s < kSensorCount; ++s) c.push_back(s);
  return c;
}

std::vector<int> pt100_cal_codes() { return {9, 10, 11}; }

std::vector<int> th_cal_codes() { return {0, 1, 2, 3, 4, 5, 6, 7, 8, 20}; }

QString th_cal_unit(const reg_image& regs) {
  // Code 20 in register 30 selects the mV input; every other code gives °C.
  return sensor_code_of(regs, 30) == 20 ? QStringLiteral("mV") : QStringLiteral("°C");
}

QStringList phys_unit_labels() {
  return {QStringLiteral("lbl_qor_phys_beg_u"), QStringLiteral("lbl_qor_phys_end_u"),
          QStringLiteral("lbl_vaq_phys_beg_u"), QStringLiteral("lbl_vaq_phys_end_u"),
          QStringLiteral("lbl_vaq_lim_min_u"),  QStringLiteral("lbl_vaq_lim_max_u"),
          QStringLiteral("lbl_al1_val_u"),      QStringLiteral("lbl_al2_val_u"),
          QStringLiteral("lbl_al3_val_u"),      QStringLiteral("lbl_al4_val_u")};
}

QStringList input_unit_labels() {
  return {QStringLiteral("lbl_qor_meas_beg_u"), QStringLiteral("lbl_qor_meas_end_u"),
          QStringLiteral("lbl_qor_lim_min_u"),  QStringLiteral("lbl_qor_lim_max_u"),
          QStringLiteral("lbl_vaq_meas_beg_u"), QStringLiteral("lbl_vaq_meas_end_u"),
          QStringLiteral("lbl_cal1_qor_u"),     QStringLiteral("lbl_cal2_qor_u")};
}

QStringList output_unit_labels() {
  return {QStringLiteral("lbl_aout_rng_beg_u"), QStringLiteral("lbl_aout_rng_end_u"),
          QStringLiteral("lbl_aout_lim_min_u"), QStringLiteral("lbl_aout_lim_max_u"), QStringLiteral("lbl_aout_err_u")};
}

QStringList th_cal_unit_labels() { return {QStringLiteral("lbl_cal1_th_u"), QStringLiteral("lbl_cal2_th_u")}; }

}  // namespace kvl
