#pragma once
// Leaving the calibration mode of a vaq device: its own sensor type written back and the
// calibration mode ended. An input calibration ends this way, and a read that finds a device a
// failed calibration left behind offers to do it.
#include <QString>

namespace kvl {

class TModbSerial;

// Registers of a vaq calibration.
constexpr int kRegSensType = 1099;  // the device's sensor type (parameter register 99)
constexpr int kRegCalCmd = 57;  // command registers written around a vaq run
constexpr int kRegCalMode = 59;  // 1 while the device is in calibration mode

// The end writes over the open port of `port` at common_setup.mod_addr: sensor type := sens_type,
// register 57 := 1, register 59 := 0, stopping at the first failed write. When a write fails
// the writes run once more from the beginning: a single lost answer must not leave the device
// measuring the calibrated input instead of its own sensor. True when one pass went through.
bool leave_cal_mode(TModbSerial& port, int sens_type);
// The same on the window's master (modb_serial), for the calibration dialog.
bool leave_cal_mode(int sens_type);

// The sensor type as the sensor lists of the window name it for model index `model`; the
// plain code for a value those lists do not hold.
QString sens_type_label(int model, int sens_type);

// The lines telling that the device is still in calibration mode and which sensor type it
// must get back; `remembered` adds the line that the type is kept for the next read and run.
QString cal_mode_left_text(int model, int sens_type, bool remembered);

// Runs inside a complete read, once the set is in dev_regs and the port is closed: when a failed
// calibration left this device (the current model and the serial number just read) without
// its sensor type, asks whether to give it back. On yes the end writes run (the port is opened
// for them and closed again); when they go through the record is removed and dev_regs holds
// the type given back, otherwise the failure is shown and the record stays. On no nothing
// changes and the record stays for the next read or calibration.
void offer_sens_type_restore();

}  // namespace kvl
