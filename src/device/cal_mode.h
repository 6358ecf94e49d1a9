#pragma once
// Leaving the calibration mode of a vaq device: its own sensor type written back and the
// calibration mode ended, as an input calibration ends.
#include <QString>

namespace kvl {

// Registers of a vaq calibration.
constexpr int kRegSensType = 1099;  // the device's sensor type (parameter register 99)
constexpr int kRegCalCmd = 57;      // command registers written around a vaq run
constexpr int kRegCalMode = 59;     // 1 while the device is in calibration mode

// The end writes over the open port at common_setup.mod_addr: sensor type := sens_type,
// register 57 := 1, register 59 := 0, stopping at the first failed write. When a write fails
// the writes run once more from the beginning: a single lost answer must not leave the device
// measuring the calibrated input instead of its own sensor. True when one pass went through.
bool leave_cal_mode(int sens_type);

// The sensor type as the sensor lists of the window name it for model index `model`; the
// plain code for a value those lists do not hold.
QString sens_type_label(int model, int sens_type);

// The lines telling that the device is still in calibration mode and which sensor type it
// must get back; `remembered` adds the line that the type is kept for the next read and run.
QString cal_mode_left_text(int model, int sens_type, bool remembered);

}  // namespace kvl
