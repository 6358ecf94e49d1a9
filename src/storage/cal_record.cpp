// Records of the sensor type a calibration run has to give back.
#include "storage/cal_record.h"

#include "core/conversions.h"
#include "core/device_model.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"

namespace kvl {

namespace {
constexpr int kSerialReg = kParamBase + 123;  // serial number: parameter registers 123 .. 126
constexpr int kSerialChars = 8;
const QString kRecordExt = QStringLiteral(".cal");
const QString kFieldSep = QStringLiteral("|");
}  // namespace

t_cal_device cal_device_of(int model, const reg_image& img) {
  // An index outside 0 .. kModelCount-1 is replaced by kFallbackModel, so dev_tab is never read
  // out of range.
  const int m = (model >= 0 && model < kModelCount) ? model : kFallbackModel;
  return {QString::fromUtf8(dev_tab[static_cast<size_t>(m)].name),
          trim_blanks(unpack_text(img, kSerialReg, kSerialChars))};
}

QString cal_record_name(const t_cal_device& dev) {
  // An empty name means the device has no record. The functions below all do nothing for it:
  // remembered_sens_type gives nullopt and remember_sens_type gives false.
  if (dev.serial.isEmpty()) return {};
  return QLatin1Char('\\') + safe_name_piece(dev.model) + QLatin1Char('_') + safe_name_piece(dev.serial) + kRecordExt;
}

std::optional<int> remembered_sens_type(const t_cal_device& dev) {
  const QString name = cal_record_name(dev);
  if (name.isEmpty() || !work_file_exists(name)) return std::nullopt;
  QString payload = read_work_file(name);
  bool ok = false;
  // The record holds the type code followed by "|", so the first field is the code. "7|" gives 7,
  // while a first field that is not an integer (a damaged file) gives nullopt.
  const int type = next_field(payload, kFieldSep).toInt(&ok);
  if (!ok) return std::nullopt;
  return type;
}

bool remember_sens_type(const t_cal_device& dev, int sens_type) {
  const QString name = cal_record_name(dev);
  if (name.isEmpty()) return false;
  return write_work_file(name, QString::number(sens_type) + kFieldSep);
}

void forget_sens_type(const t_cal_device& dev) {
  const QString name = cal_record_name(dev);
  if (!name.isEmpty()) remove_work_file(name);
}

int cal_original_type(const t_cal_device& dev, int device_sens_type) {
  if (const auto remembered = remembered_sens_type(dev)) return *remembered;
  // The result of remember_sens_type is not looked at here: the device's current type is returned
  // whether or not the record could be written.
  remember_sens_type(dev, device_sens_type);
  return device_sens_type;
}

}  // namespace kvl
