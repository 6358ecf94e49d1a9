// A read that meets a device a failed input calibration left in calibration mode: the question
// naming the device and its sensor type, the writes that give the type back, and the record of
// the type in the work directory.
#include <gtest/gtest.h>

#include "device/read_device.h"
#include "device_fixture.h"
#include "storage/cal_record.h"
#include "storage/config_file.h"
#include "storage/restore_file.h"
#include "texts/text_table.h"

namespace kvl::test {
namespace {

constexpr int kOwnType = 3;  // the device's own sensor type: "Th NiCr/Ni Typ K"
constexpr int kCalType = 12;  // the type a failed 600-ohm calibration left in it

const t_cal_device kDevice{QStringLiteral("VAQ21"), QStringLiteral("26000001")};

const QString kQuestion =
    u"Die letzte Kalibrierung des Geräts VAQ21 mit der Seriennummer 26000001 wurde nicht beendet: das Gerät ist "
    u"womöglich noch im Kalibriermodus und hat nicht seinen Sensortyp „Th NiCr/Ni Typ K“.\r\n"
    u"Sensortyp „Th NiCr/Ni Typ K“ zurückschreiben und den Kalibriermodus beenden?"_qs;

class CalRestoreOnRead : public DeviceSimTest {
 protected:
  // The simulated VAQ21 at address 1 as a failed calibration left it, and its type on record.
  void start_left_device(const std::string& spec = "addr=1,model=VAQ21,serial=26000001") {
    sim_.stop();
    start_sim({spec});
    sim_set(1099, {kCalType});
    sim_set(59, {1});
    set_model(m_vaq21, 0);
    common_setup.compare_str.clear();
    ASSERT_TRUE(remember_sens_type(kDevice, kOwnType));
    sim_.clear_log();
    msgs_.clear();
  }
  int sim_reg(int reg) { return sim_.regs(1, reg, 1).at(0); }
  std::vector<req_shape> writes() { return request_shapes(sim_, 16); }
};

// Faults caught: a read that silently takes the calibration's type into the window (and into a
// first restore point) while the device measures the wrong input; a "no" that throws the record
// away; a failed write that removes the record although the device still lacks its type; a
// question shown with the line held.
TEST_F(CalRestoreOnRead, AsksAndGivesTheTypeBackOnYesKeepsTheRecordOtherwise) {
  struct row {
    const char* name;
    int answer;
    std::string fault;
    int want_type;  // sensor type of the device afterwards (and in dev_regs)
    int want_mode;  // register 59 afterwards
    bool record;  // the record is still there
  } rows[] = {
      {"yes", kDlgConfirm, "", kOwnType, 0, false},
      {"no", kDlgCancel, "", kCalType, 1, true},
      {"yes, no answer", kDlgConfirm, "fault 1 silence fn=16 reg=1099 count=2", kCalType, 1, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    start_left_device();
    if (!r.fault.empty()) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    watch_port_during_messages();
    port_free_at_msg_.clear();
    msgs_.answer({r.answer});

    EXPECT_EQ(read_device(), read_outcome::ok);

    const auto& shown = msgs_.shown();
    const bool failed = !r.fault.empty();
    ASSERT_EQ(shown.size(), failed ? 3u : 2u) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(shown[0].form, form_question);
    EXPECT_EQ(shown[0].text, kQuestion);
    if (failed) {
      EXPECT_EQ(shown[1].form, form_error);
      const QStringList lines = shown[1].text.split(QStringLiteral("\r\n"));
      ASSERT_EQ(lines.size(), 4) << shown[1].text.toStdString();
      EXPECT_EQ(lines[0], msg_text(73));
      // which port and address did not answer (the port's device file follows the link)
      EXPECT_TRUE(lines[1].startsWith(u"Keine Antwort vom Gerät mit Adresse 1 an COM5 ("_qs)) << lines[1].toStdString();
      EXPECT_EQ(
          lines[2] + "\r\n" + lines[3],
          u"Das Gerät ist noch im Kalibriermodus und muss den Sensortyp „Th NiCr/Ni Typ K“ zurückbekommen.\r\n"_qs +
              msg_text(kMsgCalTypeRemembered));
    }
    EXPECT_EQ(shown.back().text, msg_text(74));
    for (const auto& [text, port_free] : port_free_at_msg_) EXPECT_TRUE(port_free) << text.toStdString();

    EXPECT_EQ(sim_reg(1099), r.want_type);
    EXPECT_EQ(sim_reg(59), r.want_mode);
    if (r.answer == kDlgConfirm && !failed) {
      EXPECT_EQ(writes(), (std::vector<req_shape>{{16, 1099, 1}, {16, 57, 1}, {16, 59, 1}}));
    }
    if (r.answer == kDlgCancel) {
      EXPECT_TRUE(writes().empty());
    }
    EXPECT_EQ(remembered_sens_type(kDevice), r.record ? std::optional<int>(kOwnType) : std::nullopt);
    // The window, the change snapshot and the first restore point hold what the device holds.
    EXPECT_EQ(dev_regs[1099], r.want_type);
    EXPECT_EQ(common_setup.compare_str, param_block_text());
    EXPECT_EQ(read_work_file(restore_file_name(QStringLiteral("VAQ21"), QStringLiteral("26000001"))),
              param_block_text());
    ASSERT_TRUE(remove_work_file(restore_file_name(QStringLiteral("VAQ21"), QStringLiteral("26000001"))));
    EXPECT_FALSE(modb_serial.is_open());
    EXPECT_FALSE(cursor_busy_);
    EXPECT_TRUE(timer_on_);
    forget_sens_type(kDevice);
  }
}

// Faults caught: the record of one device offered for (and written into) another serial number
// or another model.
TEST_F(CalRestoreOnRead, OnlyTheDeviceOfTheRecordIsAsked) {
  struct row {
    std::string spec;
    int model;
    bool asked;
  } rows[] = {
      {"addr=1,model=VAQ21,serial=26000002", m_vaq21, false},
      {"addr=1,model=VAQ20,serial=26000001", m_vaq20, false},
      {"addr=1,model=VAQ21,serial=26000001", m_vaq21, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.spec);
    start_left_device(r.spec);
    set_model(r.model, 0);
    msgs_.answer({kDlgConfirm});
    EXPECT_EQ(read_device(), read_outcome::ok);
    const bool asked = !msgs_.shown().empty() && msgs_.shown()[0].form == form_question;
    EXPECT_EQ(asked, r.asked) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(sim_reg(1099), r.asked ? kOwnType : kCalType);
    if (!r.asked) {
      EXPECT_TRUE(writes().empty());
      EXPECT_EQ(msgs_.texts(), QStringList{msg_text(74)});
    }
    EXPECT_EQ(remembered_sens_type(kDevice).has_value(), !r.asked);
  }
}

}  // namespace
}  // namespace kvl::test
