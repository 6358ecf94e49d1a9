// Records of the sensor type an input calibration must give back: one file per device (model and
// serial number as the device reports them) in the work directory, written before the run
// switches the device, read instead of the device's register while it exists, removed once the
// device has its type back.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include "core/common_data.h"
#include "core/device_model.h"
#include "file_test_helpers.h"
#include "storage/cal_record.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

class CalRecord : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    dir_ = make_work_dir();
  }
  // Every file below the per-user folder, relative to it.
  QStringList all_files() const {
    QStringList out;
    QDirIterator it(config_, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(config_).relativeFilePath(it.next());
    out.sort();
    return out;
  }
  // Serial number registers 123 .. 126 of `img` from eight raw bytes (first character low).
  static void set_serial(reg_image& img, const QByteArray& raw) {
    const QByteArray b = raw.leftJustified(8, '\0', true);
    for (int i = 0; i < 4; ++i)
      img[kParamBase + 123 + i] =
          static_cast<unsigned char>(b[2 * i]) | (static_cast<unsigned char>(b[2 * i + 1]) << 8);
  }
  QString dir_;
};

// Faults caught: a serial number or model name that leads the file out of the work directory
// or into a folder that does not exist ("/" in "VAQ21-ThC/D"); padding of the serial number
// registers that makes one device look like two; devices without a serial number sharing one
// record, so that one of them would be given another's sensor type.
TEST_F(CalRecord, OneSafeNamePerDeviceAndNoneWithoutASerialNumber) {
  struct row {
    int model;
    QByteArray serial_regs;
    const char* name;  // "" = no record
  } rows[] = {
      {m_vaq21, "12345678", "\\VAQ21_12345678.cal"},
      {m_vaq21_thcd, "AB1", "\\VAQ21-ThC-D_AB1.cal"},  // zero padding is not part of it
      {m_vaq20, QByteArray(" \0x/..\0 ", 8), "\\VAQ20_x-...cal"},  // blanks trimmed, "/" made safe
      {m_vaq21, "../../a", "\\VAQ21_..-..-a.cal"},
      {m_vaq21, QByteArray(8, ' '), ""},
      {m_vaq21, QByteArray(8, '\0'), ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    reg_image img{};
    set_serial(img, r.serial_regs);
    const t_cal_device dev = cal_device_of(r.model, img);
    EXPECT_EQ(dev.model, QString::fromUtf8(dev_tab[r.model].name));
    EXPECT_EQ(cal_record_name(dev), QString::fromUtf8(r.name));
    const bool named = *r.name != '\0';
    EXPECT_EQ(remember_sens_type(dev, 4), named);
    EXPECT_EQ(remembered_sens_type(dev), named ? std::optional<int>(4) : std::nullopt);
    if (named) {
      EXPECT_EQ(all_files(), QStringList{"Halvorn/Korvalis8/" + QString::fromUtf8(r.name + 1)});
      forget_sens_type(dev);
    }
    EXPECT_EQ(all_files(), QStringList{});
    // Without a record the run takes the device's type, and a blank serial number leaves no file.
    EXPECT_EQ(cal_original_type(dev, 9), 9);
    EXPECT_EQ(all_files().size(), named ? 1 : 0);
    forget_sens_type(dev);
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('/').toStdString();
}

// Faults caught: the device's current register trusted over the remembered type (the type a
// failed run left behind taken for the device's own); a record rewritten by the next run with
// that type; one device's record used or removed for another serial number or model.
TEST_F(CalRecord, RememberedTypeWinsUntilTheDeviceHasItBack) {
  const t_cal_device a{"VAQ21", "26000001"};
  const t_cal_device b{"VAQ21", "26000002"};
  const t_cal_device a_other_model{"VAQ20", "26000001"};

  // The first run of device a: its register (3) is remembered before the run changes it.
  EXPECT_EQ(cal_original_type(a, 3), 3);
  EXPECT_EQ(file_bytes(dir_ + "/VAQ21_26000001.cal"), container_bytes("3|"));
  // Its end failed; the next run finds the calibration type (12) in the register.
  EXPECT_EQ(cal_original_type(a, 12), 3);
  EXPECT_EQ(file_bytes(dir_ + "/VAQ21_26000001.cal"), container_bytes("3|"));
  // Other devices keep their own types and records.
  EXPECT_EQ(cal_original_type(b, 5), 5);
  EXPECT_EQ(cal_original_type(a_other_model, 7), 7);
  EXPECT_EQ(remembered_sens_type(a), 3);
  // Device a has its type back: only its record goes.
  forget_sens_type(a);
  EXPECT_EQ(remembered_sens_type(a), std::nullopt);
  EXPECT_EQ(all_files(), (QStringList{"Halvorn/Korvalis8/VAQ20_26000001.cal", "Halvorn/Korvalis8/VAQ21_26000002.cal"}));
  EXPECT_EQ(cal_original_type(a, 12), 12);
  forget_sens_type(a);
  forget_sens_type(a);  // nothing left to remove: no error
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('/').toStdString();
}

// Fault caught: a record edited by hand or cut short giving the device a type nobody stored.
TEST_F(CalRecord, DamagedRecordCountsAsNone) {
  const t_cal_device a{"VAQ21", "26000001"};
  const QString path = dir_ + "/VAQ21_26000001.cal";
  for (const QByteArray& bytes : {QByteArray("3|\x1A"
                                             "0"),
                                  container_bytes("x|"), container_bytes(""), QByteArray("3|")}) {
    SCOPED_TRACE(bytes.toStdString());
    put_bytes(path, bytes);
    EXPECT_EQ(remembered_sens_type(a), std::nullopt);
    EXPECT_EQ(cal_original_type(a, 6), 6);
    EXPECT_EQ(file_bytes(path), container_bytes("6|"));  // the run remembers the device's type anew
  }
}

}  // namespace
}  // namespace kvl::test
