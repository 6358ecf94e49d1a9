#pragma once
// Binding table between the value controls of the main window and the parameter registers,
// with the lookups and the computations that showing and committing a value rely on.
// Plain data and functions; the widgets themselves are handled by the main window.
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

#include "core/common_data.h"
#include "core/device_model.h"

namespace kvl {

// Kinds of rows: how a register is shown and committed.
enum param_kind : int {
  pk_value = 0,  // edit: fixed-point number; combo: bit field - item offset; gauge; scroll bar
  pk_out_value = 1,  // edit: output signal value, halved in voltage mode
  pk_flag_group = 2,  // combo: item 1 when any bit of the mask is set
  pk_relay = 3,  // combo: relay reaction, flag A in the register, flag B in a second register
  pk_text = 4,  // edit: packed text, two characters per register
  pk_pt100_sensor = 5,  // combo: Pt100 calibration sensor (codes 9, 10, 11)
  pk_th_sensor = 6,  // combo: thermocouple calibration sensor (codes 0 .. 8, 20)
  pk_check = 7,  // check box: any bit of the mask set
};

// Where the edit commit takes its limits from.
enum limit_source : int {
  ls_row = 0,  // the row's minimum and maximum (0 .. 0: no limit)
  ls_registers = 1,  // the registers named by lim_reg_lo and mask2
  ls_sensor = 2,  // sensor_tab limits of the input sensor (register 99)
  ls_alarm = 3,  // the physical range (registers 80, 81) or, for a temperature input, as 2
  ls_pt100_cal = 4,  // sensor_tab limits of the Pt100 calibration sensor (register 0)
  ls_th_cal = 5,  // sensor_tab limits of the thermocouple calibration sensor (register 30)
  ls_kyr_input = 6,  // the kyr input limits of the current model (dev_tab)
};

// Derived decimals codes (negative decimals field of a numeric row).
enum decp_code : int {
  dc_phys_qor = -1,  // register 82 (rows of the qor/kyr input tab)
  dc_phys_vaq = -2,  // register 82 (rows of the vaq input tab)
  dc_sensor = -3,  // decimals of the input sensor type
  dc_alarm = -4,  // register 82, or for a vaq temperature input the sensor's decimals
  dc_th_cal = -5,  // decimals of the thermocouple calibration sensor (register 30)
  dc_kyr = -6,  // kyr decimals of the current model
};

struct t_param_row {
  const char* name;  // objectName of the bound control
  int kind;  // param_kind
  int lim_src;  // limit_source
  int decp;  // decimals or derived code; combo (kind 0): item offset; kind 4: text length;
             // gauge: 0 = 32-bit value in two registers; scroll bar: non-zero = inverted
  std::int32_t min_val;  // raw lower limit (source 0); kinds 5, 6: lowest item index
  std::int32_t max_val;  // raw upper limit (source 0); kinds 5, 6: highest item; gauge: full scale;
                         // kind 3: number of the second register
  int reg;  // parameter register r (address 1000 + r)
  int lim_reg_lo;  // source 1: register holding the lower limit
  std::uint32_t mask2;  // kind 3: flag bits in the first register; source 1: upper-limit register
  std::uint32_t mask;  // bits of the value in the register (0: whole); kind 3: flags in the second
  std::uint32_t family;  // models the row applies to
  int acc_level;  // 1, 2 or 3
};

constexpr int kParamRowCount = 167;
extern const std::array<t_param_row, kParamRowCount> param_tab;

// ---------------------------------------------------------------------------
// Lookups

// First row, in table order, with this control name that applies to the current model; nullptr if none.
const t_param_row* find_param_row(QStringView name);
// The same for a given model (0 .. 20).
const t_param_row* find_param_row_for(QStringView name, int model);
// Table index (0-based) of a row of param_tab.
int param_row_index(const t_param_row& row);

// Access level of a control: the level of the first row with its name, whatever its family; 0 if none.
int param_access_level(QStringView name);
// Enabled state of a control of this level (0 .. 3) under common_setup.acc_level and cfg_loaded.
bool access_enabled(int level);

// ---------------------------------------------------------------------------
// Decimals and limits under the current model, sensor type and output mode (dev_regs)

// Decimals of a numeric row with the derived codes resolved. Register 82 is taken as 0 .. 3
// (the choices of its list), so a damaged value cannot blow up the number of decimals.
int get_decp(const t_param_row& row);

struct t_param_limits {
  std::int32_t min = 0;
  std::int32_t max = 0;
  // 0 .. 0 means the value is not limited.
  bool unlimited() const { return min == 0 && max == 0; }
  bool admits(std::int64_t v) const { return unlimited() || (v >= min && v <= max); }
  bool operator==(const t_param_limits&) const = default;
};

// Raw limits of a row from its limit source. For source 3 with a physical range the smaller of
// registers 80 and 81 is the minimum, so an inverted physical range still admits alarm values.
t_param_limits param_limits(const t_param_row& row);
// Limits in the units the field shows: for output values (kind 1) in voltage mode the raw limits
// halved (toward zero); otherwise the raw limits.
t_param_limits shown_limits(const t_param_row& row);

// ---------------------------------------------------------------------------
// Values as shown (register image dev_regs)

// Parameter register address of a row (1000 + register).
constexpr int param_address(const t_param_row& row) { return kParamBase + row.reg; }
// Output value in the units shown: halved toward zero in voltage mode.
std::int32_t out_shown_value(std::int32_t raw);

// Bit field of v under mask, shifted down to bit 0 (the whole v when mask is 0).
std::int64_t mask_field(std::int32_t v, std::uint32_t mask);

// Value of an edit field in raw units of its decimals: kind 0 the signed low 16 bits, kind 1 the
// same halved in voltage mode. Empty for other kinds (kind 4 is a text, see unpack_text).
std::optional<std::int32_t> edit_shown_value(const t_param_row& row);

// Item index of a combo box before clamping to its list (may be -1 or beyond the list).
// Kinds 2 and 3 complete a partly set flag group in dev_regs, as showing them does.
// Empty for kinds a combo box does not show.
std::optional<int> combo_item_index(const t_param_row& row);
// An item index clamped into a list of `count` items (0 when the list is empty).
int clamp_item_index(int index, int count);

// Checked state of a check box (kind 7 only).
std::optional<bool> check_state(const t_param_row& row);

// Raw value of a gauge: 32 bits from two registers (decimals 0) or the register (kind 0 only).
std::optional<std::int64_t> gauge_raw_value(const t_param_row& row);
// Gauge progress: raw value scaled so that the row's maximum fills the gauge, clamped.
std::optional<int> gauge_progress(const t_param_row& row, int gauge_min, int gauge_max);

// Scroll bar position: low 16 bits clamped to the bar, inverted when the decimals field is not 0.
std::optional<int> scroll_position(const t_param_row& row, int bar_min, int bar_max);

}  // namespace kvl
