#pragma once
// Which pages, groups and controls of the main window are shown for a model, an output mode and
// the register image: the decisions of the model-dependent form state as plain data. The window
// layer applies them to the widgets (ui/form_state_ui.h).
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "core/common_data.h"
#include "core/message_ids.h"

namespace kvl {

// Control (or page) name and whether it is shown, in the order they are applied.
using t_visibility_list = std::vector<std::pair<QString, bool>>;

struct t_form_state {
  t_visibility_list shown;  // pages (tab_...), groups and controls
  int grad_below = 4;  // number of the alarm group the gradient-window row sits below
  QString dev_type;  // caption of pnl_dev_type: the model's name
  int output_mode_msg = kMsgCurrent;  // message shown in pnl_output_mode: kMsgCurrent or kMsgVoltage
};

// Model bits whose measured-value supervision has no MIN value (the DX and DV models).
constexpr int kNoLimMinModels = 0xF8600;

// The form state of `model` (0 .. 20) and `aout_mode` for the registers in `regs` (the sensor
// type in 99, the square-root bits in 108). The output trim controls (outcal_state) and the
// error-reaction grid (relay_grid_state) follow separately.
t_form_state form_state(int model, int aout_mode, const reg_image& regs);

// Alarm group the gradient-window row sits below, by the model's alarm count.
int grad_win_group(int alarms);

// Relay k (1 .. 4) in use: k within the model's alarm count and its alarm function (bits 2-3 of
// register 82 + k) not "no function".
bool relay_in_use(int model, const reg_image& regs, int k);
// Visibility of the error-reaction grid on the monitoring page and of supervision fields 3 and 4.
t_visibility_list relay_grid_state(int model, const reg_image& regs);

// Output trim controls: the bars of the output mode shown, the others hidden, and the captions
// of the two point labels ("4 mA" / "20 mA" or "2 V" / "10 V").
struct t_outcal_state {
  t_visibility_list shown;
  QString low_label;
  QString high_label;
};
t_outcal_state outcal_state(int aout_mode);

// Sensor codes listed in cmb_sens_type (0 .. 20), cmb_stype_pt100 (9, 10, 11) and cmb_stype_th
// (0 .. 8, 20), item by item.
std::vector<int> sens_type_codes();
std::vector<int> pt100_cal_codes();
std::vector<int> th_cal_codes();

// Unit of the thermocouple calibration points: "mV" when register 30 holds the mV input (20).
QString th_cal_unit(const reg_image& regs);

// Unit labels of the window by the unit they show.
QStringList phys_unit_labels();  // the physical unit (sensor unit or the user's unit text)
QStringList input_unit_labels();  // the input unit (sensor or model)
QStringList output_unit_labels();  // "mA" or "V"
QStringList th_cal_unit_labels();  // "mV" or "°C"

}  // namespace kvl
