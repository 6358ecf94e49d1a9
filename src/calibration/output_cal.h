#pragma once
// Output trimming: forcing the analog output to a trim bar's raw value, releasing it, and
// recording a confirmed point into the register image.
#include "core/common_data.h"

namespace kvl {

// Device registers of the forced output.
constexpr int kRegForceValue = 50;  // forced output raw value
constexpr int kRegForceOn = 51;     // 1 forced, 0 released
constexpr int kRegForceAux = 52;    // written back unchanged with the release
constexpr int kTrimMin = 0;         // range of the trim bars
constexpr int kTrimMax = 32000;

// Forces the output to `value` (on: registers 50 and 51 written from dev_regs) or releases it
// (off: registers 51 and 52). False while a polling cycle runs, when the port does not open or
// the write fails. Switches the polling timer on again afterwards.
bool set_output_override(bool on, int value);

// Reads the live registers 25, 26 and 27 into dev_regs; false on any failure (as above).
bool read_output_state();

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
