#pragma once
// Input calibration: which calibration command a button sends, the five values watched while the
// device settles (command sets A to D), the settling rule of one measurement tick, and the
// registers a successful run stores into the register image. Plain data in, data out.
#include <array>
#include <optional>

#include "core/common_data.h"
#include "device/cal_mode.h"  // registers of a vaq run: kRegSensType, kRegCalCmd, kRegCalMode

namespace kvl {

constexpr int kCalNoCommand = -1;  // qor/kyr inputs and the supply circuit: no sensor switch
constexpr int kLoopClosedMin = 2700000;  // thermocouple loop value of a closed loop (P38)

// Registers of the measurement.
constexpr int kLiveFirst = 25;  // live registers read on every tick: 25 .. 44
constexpr int kLiveCount = 20;

constexpr int kCalValueCount = 5;
using cal_values = std::array<int, kCalValueCount>;
using cal_flags = std::array<bool, kCalValueCount>;

// The monitored values of the command sets.
enum class cal_set { A, B, C, D };
// A: 0 to 8 and 20, B: 9 to 17, C: 18 and 19, D: every other value (the command taken unsigned,
// so -1 falls into D).
cal_set cal_set_of(int cmd);
// M0 to M4 of the command's set from the live registers of `img` (Pn = join_words(n, n + 1)).
cal_values cal_monitored(int cmd, const reg_image& img);

// The measurement state of the progress dialog.
struct t_cal_meas {
  cal_values curr_cal{};  // M0..M4 of the latest tick
  cal_values last_cal{};  // of the previous tick
  cal_values last_last_cal{};  // of the tick before that
  cal_values last_sign{};  // sign(last_last_cal - last_cal)
  cal_values curr_sign{};  // sign(last_cal - curr_cal)
  cal_flags meas_ok{};  // value i has settled (sticky for the run)
  int init_cnt = 2;  // ticks still to pass before the first evaluation
  int com_err_cnt = 0;  // consecutive failed reads
};

// Counters and settled flags back to the start of a run (the history stays; the first two ticks
// overwrite it before any evaluation).
void cal_reset_run(t_cal_meas& m);

enum class cal_tick_result { running, settled, comm_failed };
constexpr int kCalMaxReadFailures = 2;  // the third failed read in a row ends the run

// One measurement tick. `read_ok` tells whether the read of the live registers succeeded;
// `values` are M0..M4 of that read (ignored when it failed). A failed read counts and keeps the
// history; a good one resets the count, and after the two initial ticks evaluates: value i has
// settled once, over three good ticks, it stood still or changed direction.
cal_tick_result cal_tick(t_cal_meas& m, bool read_ok, const cal_values& values);

// The fifteen "Einlesen" buttons.
enum class cal_button {
  pt100_1,
  pt100_2,
  th_1,
  th_2,
  r600_1,
  r600_2,
  r5000_1,
  r5000_2,
  curr_1,
  curr_2,
  volt_1,
  volt_2,
  qor_1,
  qor_2,
  isupl
};

// The calibration command of a button. `list_item` is the entry chosen in cmb_stype_pt100
// (Pt100 buttons) or cmb_stype_th (thermocouple buttons), -1 when none is chosen; the other
// buttons ignore it. Empty when the chosen entry gives no valid sensor type.
std::optional<int> cal_command(cal_button b, int list_item);
// True for the buttons whose sensor list must have an entry chosen (Pt100, thermocouple).
bool cal_needs_sensor(cal_button b);

enum class cal_store_result { stored, loop_open };

// Stores the result of a successful run into `img`: the button's calibration registers from
// M0..M4, and registers 1059 and 1062 from the live registers 25 and 26 of `img` (as read by the
// last tick). `cmd` is the command the run used; `th_tvg` the state of chk_cal_th_tvg. The current
// and voltage buttons first check the thermocouple loop (M4 >= 2,700,000): below it nothing at
// all is stored.
cal_store_result store_cal_values(cal_button b, int cmd, const cal_values& m, bool th_tvg, reg_image& img);

}  // namespace kvl
