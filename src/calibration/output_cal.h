#pragma once
// Output trimming: forcing the analog output to a trim bar's raw value, releasing it, and
// recording a confirmed point into the register image.
#include <QString>
#include <functional>

#include "core/common_data.h"

namespace kvl {

// Device registers of the forced output.
constexpr int kRegForceValue = 50;  // forced output raw value
constexpr int kRegForceOn = 51;  // 1 forced, 0 released
constexpr int kRegForceAux = 52;  // written back unchanged with the release
constexpr int kTrimMin = 0;  // range of the trim bars
constexpr int kTrimMax = 32000;

// Forces the output to `value` (on: registers 50 and 51 written from dev_regs) or releases it
// (off: registers 51 and 52) at common_setup.com_num / mod_addr. False while a polling cycle
// runs, when the port does not open or the write fails. Switches the polling timer on again
// afterwards. A force that was sent (answered or not) marks the output in forced_output; a
// release with a good answer clears the mark.
bool set_output_override(bool on, int value);

// Reads the live registers 25, 26 and 27 into dev_regs; false on any failure (as above).
bool read_output_state();

// --- An output the program may have left forced --------------------------------------------

// What the program knows about the forced output of the last device it forced.
struct t_forced_output {
  bool may_be_forced = false;  // a force was sent, and no release got a good answer since
  bool trimming = false;  // a trim bar is being worked: the force is wanted, polling keeps it
  bool failure_told = false;  // the user has been told that the last release failed
  int value = 0;  // the forced raw value (the last one the device confirmed)
  int com_num = 0;  // where the force was sent: port and Modbus address
  int mod_addr = 0;
};
extern t_forced_output forced_output;
// Called after every change of forced_output (the window shows the state). Unset: nothing.
extern std::function<void()> forced_output_hook;

// Why the program is about to release the output.
enum class release_reason {
  leave_bar,  // the user left a trim bar
  leave_page,  // the trim page went away (another page, another model or output mode)
  operation,  // a read, a programming run or a calibration run takes the device over
  polling,  // a polling cycle is about to use the line
  trim_write,  // a forced-output write to the device at the given port and address
  program_end,  // the program ends
};

struct t_release_plan {
  int attempts = 0;  // release writes to try one after the other; 0: no release is due
  bool tell_failure = false;  // a release without a good answer is told to the user
};

// The release due for this reason, given what may be forced; com_num / mod_addr is the device
// the line is to be used with next (only a trim write looks at it).
//  - Nothing may be forced: no release, except when the user leaves a trim bar: that release is
//    sent as always (one attempt, its failure not told, since nothing is known to be forced).
//  - Polling keeps the force while a trim bar is being worked, and tells a failed release only
//    when the user has not been told yet (the cycles repeat every second).
//  - A trim write releases only a force at another device (a force at the same device replaces
//    the forced value).
//  - Otherwise: a release with one retry, its failure told.
t_release_plan release_plan(const t_forced_output& s, release_reason why, int com_num, int mod_addr);

// The release due (release_plan with common_setup's port and address) at the device where the
// output was forced, with the line to itself: the caller has switched the polling timer off
// and no polling cycle runs. The port is closed afterwards. Returns the message for the user
// when the output may still be forced and the plan tells it (text kMsgOutputMayBeForced with the
// port and the address), empty otherwise.
QString release_forced_output(release_reason why);

// The release due when the user leaves a trim bar or the trim page: the access guard (while a
// polling cycle runs nothing is sent; the output stays marked and that cycle's successor
// releases it), the release, its message with the port closed, the polling timer on again.
// True when the output is not forced any more.
bool release_output(release_reason why);

// Installs the release as the work due before every other use of the line
// (before_access_hook): reads, programming and calibration runs release first; polling
// releases when no trim bar is being worked; a trim write first releases a force at another
// device.
void install_output_release();

// Output trim points: 0 the lower (4 mA / 2 V), 1 the upper (20 mA / 10 V); the tag of a trim bar.
enum trim_point : int { trim_lower = 0, trim_upper = 1 };

// Register that holds the trim position of a point in an output mode (0 current, 1 voltage):
// 1057/1058 in current mode, 1051/1052 in voltage mode.
int trim_position_reg(int point, int aout_mode);
// Register that records the device's output measurement (register 27) for a point:
// 1065/1066 in current mode, 1053/1054 in voltage mode.
int trim_measure_reg(int point, int aout_mode);

// Records a confirmed point from the live registers 25 to 27 of `img` (as just read): 1059 :=
// register 26 and 0xFF, 1062 := register 25, the trim position and the output measurement into
// the registers of the point and mode.
void record_output_point(int point, int aout_mode, int position, reg_image& img);

}  // namespace kvl
