#pragma once
// The sensor type a vaq device had before an input calibration switched it to the calibrated
// input, kept in the work directory until the device has it back. A run whose end writes fail
// leaves the device in calibration mode with the calibration's sensor type; without this record
// the next run would take that type for the device's own, and the real one would be lost.
//
// One checksummed work-directory file per device, "\<model>_<serial number>.cal", holding the
// type code followed by "|". It exists from the start of a run (before the device's sensor type
// register is changed) until the device has been given its type back.
#include <QString>
#include <optional>

#include "core/common_data.h"

namespace kvl {

// A device as its record names it: the dev_tab name of its model and its serial number, both
// as the device reports them.
struct t_cal_device {
  QString model;
  QString serial;  // trimmed of blanks and control codes at either end
};

// The device of model index `model` whose serial number registers (parameter registers 123 to
// 126) are those of `img`.
t_cal_device cal_device_of(int model, const reg_image& img);

// Work-directory file name of a device's record: "\" + model + "_" + serial number + ".cal",
// both pieces made safe as for the restore files. Empty for a blank serial number: such devices
// cannot be told apart, and one device's type must never be given to another.
QString cal_record_name(const t_cal_device& dev);

// The remembered sensor type of the device; empty when it has no record (or a damaged one).
std::optional<int> remembered_sens_type(const t_cal_device& dev);
// Writes the device's record; false when the serial number is blank or the write failed (the
// file layer has reported that).
bool remember_sens_type(const t_cal_device& dev, int sens_type);
// Removes the device's record, once the device has its type back.
void forget_sens_type(const t_cal_device& dev);

// The sensor type the end of a run must give back to the device. A remembered type wins over
// `device_sens_type`, the type the device holds now, which may be one a failed run left
// behind. Without a record the device's type is remembered before the run changes it, and
// returned.
int cal_original_type(const t_cal_device& dev, int device_sens_type);

}  // namespace kvl
