// Input calibration end to end: the real main window's "Einlesen" buttons, the progress dialog
// with its own timer, and the simulator process on a pseudo-terminal.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressBar>
#include <QTest>

#include "calib_fixture.h"
#include "storage/work_dir.h"

namespace kvl::test {
namespace {

// What the simulated device at address 1 measures once settled (see the simulator's README).
constexpr int P28 = 1234667, P30 = 45679, P32 = 2345778, P34 = 876643, P36 = 3456889, P38 = 2950000;
constexpr int R44 = 2350, R25 = 0x7B42, R26_CURRENT = 0x1E37;

int pair(int r) { return join_words(dev_regs[r], dev_regs[r + 1]); }

struct write_req {
  int start;
  std::vector<int> values;
  bool operator==(const write_req&) const = default;
};
std::ostream& operator<<(std::ostream& os, const write_req& w) {
  os << w.start << ":";
  for (int v : w.values) os << " " << v;
  return os;
}

class InputCalibration : public CalibWindowTest {
 protected:
  std::vector<write_req> write_list() {
    std::vector<write_req> out;
    for (const auto& e : writes()) out.push_back({e.start, e.values});
    return out;
  }
  // The writes of a vaq run that switched the device to `cmd` and back to `saved`.
  static std::vector<write_req> vaq_run_writes(int cmd, int saved) {
    return {{1099, {cmd}}, {57, {1}}, {59, {1}}, {1099, {saved}}, {57, {1}}, {59, {0}}};
  }
  void click(const char* button) {
    QPushButton* b = w<QPushButton>(button);
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
  }
  void choose(const char* list, int item) { w<QComboBox>(list)->setCurrentIndex(item); }
};

TEST_F(InputCalibration, ConstantValuesCompleteOnTheThirdTickAndTheGaugeShowsThem) {
  start("VAQ21");
  const int saved = sim_reg(1099);
  dev_regs[1001] = dev_regs[1002] = 0;
  f().restore_form();
  auto* gauge = w<QProgressBar>("gag_cal1_pt100");
  EXPECT_EQ(gauge->value(), gauge->minimum());
  sim.clear_log();
  timer_log_.clear();
  choose("cmb_stype_pt100", 1);  // 3-wire, code 10

  dlg_auto_answer answers;
  click("cmd_cal1_pt100");

  EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
  EXPECT_EQ(cal_state, cal_captured);
  const auto log = sim.log();
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log.front().fn, 3);  // the start phase reads the sensor type first
  EXPECT_EQ(log.front().start, 1099);
  EXPECT_EQ(tick_count(), 3);
  EXPECT_EQ(write_list(), vaq_run_writes(10, saved));
  EXPECT_EQ(sim_reg(1099), saved);
  EXPECT_EQ(sim_reg(59), 0);

  // 3-wire: M0 alone; 1063 := M2 (set B: P32); status copies
  EXPECT_EQ(pair(1001), P28);
  EXPECT_EQ(pair(1063), P32);
  EXPECT_EQ(dev_regs[1062], R25);
  EXPECT_EQ(dev_regs[1059], R26_CURRENT & 0xFF);
  // the gauge of the point shows the new value
  EXPECT_EQ(gauge->value(), static_cast<int>(static_cast<long long>(P28) * gauge->maximum() / 8000000));
  EXPECT_GT(gauge->value(), gauge->minimum());
  // polling off during the run, on again afterwards; the port is closed
  ASSERT_FALSE(timer_log_.empty());
  EXPECT_FALSE(timer_log_.front());
  EXPECT_TRUE(timer_log_.back());
  EXPECT_FALSE(modb_serial.is_open());
}

TEST_F(InputCalibration, SettlingShapesHoldTheDialogUntilTheValuesStop) {
  start("VAQ21");
  struct shape {
    const char* cmd;
    int ticks;
  } shapes[] = {{"settle 1 rise 5", 7}, {"settle 1 fall 3", 5}, {"settle 1 oscillate 5", 3}};
  for (const auto& s : shapes) {
    ASSERT_TRUE(sim.ok(s.cmd));
    sim.clear_log();
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)}) << s.cmd;
    EXPECT_EQ(tick_count(), s.ticks) << s.cmd;
    if (std::string(s.cmd).find("oscillate") == std::string::npos) {
      EXPECT_EQ(pair(1009), P28) << s.cmd;
    }
  }
}

TEST_F(InputCalibration, ReadFailuresEndTheRunOnlyThreeInARow) {
  start("VAQ21");
  const int saved = sim_reg(1099);
  // two failed reads after the first tick, then good ones: the run completes
  ASSERT_TRUE(sim.ok("fault 1 silence fn=3 reg=30 after=1 count=2"));
  sim.clear_log();
  {
    dlg_auto_answer answers;
    click("cmd_cal2_r5000");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
    EXPECT_EQ(tick_count(), 5);
    EXPECT_EQ(pair(1017), P28);
  }
  // three in a row: text 72, nothing stored, the sensor type still restored
  ASSERT_TRUE(sim.ok("fault 1 clear"));
  ASSERT_TRUE(sim.ok("fault 1 silence fn=3 reg=30 after=1 count=3"));
  split_words(dev_regs, 1015, 77);
  dev_regs[1059] = dev_regs[1062] = 5;
  sim.clear_log();
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r5000");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(72)});
    EXPECT_EQ(cal_state, cal_comm_failed);
    EXPECT_EQ(tick_count(), 4);
  }
  EXPECT_EQ(pair(1015), 77);
  EXPECT_EQ(dev_regs[1059], 5);
  EXPECT_EQ(dev_regs[1062], 5);
  EXPECT_EQ(write_list(), vaq_run_writes(15, saved));
}

TEST_F(InputCalibration, AbortButtonEscapeAndCloseBox) {
  start("VAQ21", ",settle=drift");  // never settles on its own
  const int saved = sim_reg(1099);
  split_words(dev_regs, 1039, 4242);
  enum how { button, escape, close_box };
  struct row {
    how by;
    int state;
    int text;
  } rows[] = {{button, cal_aborted, 80}, {escape, cal_aborted, 80}, {close_box, cal_comm_failed, 72}};
  bool shot = false;
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(KVL_BUILD_DIR "/screenshots")));
  for (const auto& r : rows) {
    sim.clear_log();
    dlg_auto_answer answers;
    when_progress_shows([&](TCalib_in& d) {
      QTimer::singleShot(1200, &d, [&d, &r, &shot] {
        if (!shot) {  // the progress dialog as the user sees it
          shot = d.grab().save(QStringLiteral(KVL_BUILD_DIR "/screenshots/calib_progress.png"));
        }
        if (r.by == button)
          QTest::mouseClick(d.cmd_abort, Qt::LeftButton);
        else if (r.by == escape)
          QTest::keyClick(&d, Qt::Key_Escape);
        else
          d.close();
      });
    });
    click("cmd_cal1_curr");
    EXPECT_EQ(cal_state, r.state) << r.by;
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(r.text)}) << r.by;
    EXPECT_GE(tick_count(), 2) << r.by;
    EXPECT_EQ(write_list(), vaq_run_writes(19, saved)) << r.by;  // the end phase ran
    EXPECT_EQ(pair(1039), 4242) << r.by;
    EXPECT_FALSE(Calib_in().isVisible());
    EXPECT_FALSE(Calib_in().Timer1->isActive());
  }
  EXPECT_TRUE(shot);
}

TEST_F(InputCalibration, StartPhaseFailures) {
  start("VAQ21");
  const int saved = sim_reg(1099);
  split_words(dev_regs, 1009, 99);
  // the sensor type cannot be read: nothing is written, no measurement
  ASSERT_TRUE(sim.ok("fault 1 silence fn=3 reg=1099 count=1"));
  sim.clear_log();
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(72)});
  }
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(tick_count(), 0);
  // the calibration command is refused: no measurement, but the sensor type is put back
  ASSERT_TRUE(sim.ok("fault 1 clear"));
  ASSERT_TRUE(sim.ok("fault 1 exception 4 fn=16 reg=57 count=1"));
  sim.clear_log();
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(72)});
  }
  EXPECT_EQ(tick_count(), 0);
  const auto wl = write_list();
  ASSERT_GE(wl.size(), 3u);
  EXPECT_EQ(wl[0], (write_req{1099, {12}}));
  EXPECT_EQ(wl[2], (write_req{1099, {saved}}));
  EXPECT_EQ(sim_reg(1099), saved);
  EXPECT_EQ(pair(1009), 99);
  EXPECT_TRUE(timer_log_.back());
}

TEST_F(InputCalibration, EndPhaseFailureDiscardsACompleteMeasurement) {
  start("VAQ21");
  const int saved = sim_reg(1099);
  split_words(dev_regs, 1011, 99);
  ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=59 after=1 count=2"));  // the end phase and its retry
  sim.clear_log();
  dlg_auto_answer answers;
  click("cmd_cal2_r600");
  const auto shown = messages(answers);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].section(QStringLiteral("\r\n"), 0, 0), msg_text(72));
  EXPECT_EQ(tick_count(), 3);
  EXPECT_EQ(pair(1011), 99);
  EXPECT_EQ(sim_reg(1099), saved);  // restored before the failing write
}

// ---------------------------------------------------------------------------------------------
// The end phase: one retry, and a device left in calibration mode keeps its sensor type on record

// The simulated device at address 1 reports model VAQ21 and serial number 26000001.
constexpr int kTypeK = 3;  // its own sensor type in these tests: "Th NiCr/Ni Typ K"
constexpr int kCalR600 = 12;  // the type a 600-ohm calibration switches it to

// Record of the device's sensor type in the work directory, as a user would find it.
QString record_path(const QString& serial = QStringLiteral("26000001")) {
  return work_file_path(QStringLiteral("\\VAQ21_%1.cal").arg(serial));
}
bool has_record(const QString& serial = QStringLiteral("26000001")) { return QFileInfo::exists(record_path(serial)); }

// Faults caught: a single lost answer at the end of a run throwing a complete measurement away
// and, when the lost write was the sensor type, leaving the device measuring the calibrated input
// in calibration mode; a record left behind after a run that ended well.
TEST_F(InputCalibration, EndPhaseFailingOnceIsRetriedAndTheRunCounts) {
  start("VAQ21");
  const char* faults[] = {
      "fault 1 silence fn=16 reg=1099 after=1 count=1",  // the sensor type write is lost
      "fault 1 bad_crc fn=16 reg=57 after=1 count=1",  // done, but the answer is damaged
      "fault 1 silence fn=16 reg=59 after=1 count=1",  // leaving calibration mode is lost
  };
  for (const char* fault : faults) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(sim.ok("fault 1 clear"));
    ASSERT_TRUE(sim.ok("set 1 1099 " + std::to_string(kTypeK)));
    ASSERT_TRUE(sim.ok(fault));
    split_words(dev_regs, 1011, 99);
    sim.clear_log();
    dlg_auto_answer answers;
    click("cmd_cal2_r600");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
    EXPECT_EQ(cal_state, cal_captured);
    EXPECT_EQ(pair(1011), P28);
    EXPECT_EQ(sim_reg(1099), kTypeK);  // the device measures its own sensor again
    EXPECT_EQ(sim_reg(59), 0);  // and is out of calibration mode
    const auto wl = write_list();
    ASSERT_GE(wl.size(), 3u);
    EXPECT_EQ(std::vector<write_req>(wl.end() - 3, wl.end()),
              (std::vector<write_req>{{1099, {kTypeK}}, {57, {1}}, {59, {0}}}));
    EXPECT_FALSE(has_record());
  }
}

// Faults caught: a device left in calibration mode reported with the bare "no connection" text,
// so that nobody knows it still measures the calibrated input nor which sensor type it had; and
// the next run taking the calibration type it finds in the device for the device's own and
// "restoring" that, so that the real type is lost.
TEST_F(InputCalibration, EndPhaseFailingTwiceNamesTheTypeAndTheNextRunGivesItBack) {
  start("VAQ21");
  ASSERT_TRUE(sim.ok("set 1 1099 " + std::to_string(kTypeK)));
  ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=1099 after=1 count=2"));
  split_words(dev_regs, 1009, 99);
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_EQ(messages(answers),
              std::vector<QString>{msg_text(72) + "\r\n" +
                                   u"Das Gerät ist noch im Kalibriermodus und muss den Sensortyp „Th NiCr/Ni Typ K“ "
                                   u"zurückbekommen."_qs +
                                   "\r\n" +
                                   u"Der Sensortyp ist gespeichert: beim nächsten Auslesen dieses Geräts wird "
                                   u"angeboten, ihn zurückzuschreiben, und die nächste Kalibrierung gibt ihn am Ende "
                                   u"zurück."_qs});
  }
  EXPECT_EQ(cal_state, cal_comm_failed);
  EXPECT_EQ(pair(1009), 99);  // nothing stored
  // What the message says: calibration mode, the calibration's type, the own type on record.
  EXPECT_EQ(sim_reg(1099), kCalR600);
  EXPECT_EQ(sim_reg(59), 1);
  EXPECT_EQ(read_work_file(QStringLiteral("\\VAQ21_26000001.cal")), QStringLiteral("3|"));

  // The next run: the device's register holds 12, the run gives it 3 back.
  ASSERT_TRUE(sim.ok("fault 1 clear"));
  sim.clear_log();
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
  }
  EXPECT_EQ(write_list(), vaq_run_writes(kCalR600, kTypeK));
  EXPECT_EQ(sim_reg(1099), kTypeK);
  EXPECT_EQ(sim_reg(59), 0);
  EXPECT_EQ(pair(1009), P28);
  EXPECT_FALSE(has_record());
}

// Faults caught: one record for every device (another device given the first one's type, or its
// good run removing the first one's record); the device taken from the window's set instead of
// asking the device which one it is.
TEST_F(InputCalibration, AnotherDeviceOnTheBusKeepsItsOwnType) {
  start("VAQ21");
  ASSERT_TRUE(sim.ok("add addr=2,model=VAQ21"));  // serial number 26000002
  constexpr int kOtherType = 5;
  ASSERT_TRUE(sim.ok("set 1 1099 " + std::to_string(kTypeK)));
  ASSERT_TRUE(sim.ok("set 2 1099 " + std::to_string(kOtherType)));
  auto run_at = [&](int addr) {
    common_setup.mod_addr = addr;
    dlg_auto_answer answers;
    click("cmd_cal1_r5000");
    return messages(answers);
  };
  // Device 1 is left in calibration mode.
  ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=1099 after=1 count=2"));
  EXPECT_EQ(run_at(1).size(), 1u);
  ASSERT_TRUE(sim.ok("fault 1 clear"));
  ASSERT_TRUE(has_record());
  // Device 2 gets its own type back, and device 1's record stays.
  EXPECT_EQ(run_at(2), std::vector<QString>{msg_text(81)});
  EXPECT_EQ(sim.regs(2, 1099, 1), std::vector<int>{kOtherType});
  EXPECT_EQ(sim.regs(2, 59, 1), std::vector<int>{0});
  EXPECT_FALSE(has_record(QStringLiteral("26000002")));
  EXPECT_TRUE(has_record());
  EXPECT_EQ(sim_reg(1099), 15);  // device 1 untouched meanwhile
  // Device 1's next run gives it its own type.
  EXPECT_EQ(run_at(1), std::vector<QString>{msg_text(81)});
  EXPECT_EQ(sim_reg(1099), kTypeK);
  EXPECT_EQ(sim_reg(59), 0);
  EXPECT_FALSE(has_record());
}

TEST_F(InputCalibration, Pt100WiringsAndTheMissingSensorEntry) {
  start("VAQ21");
  struct row {
    int item, code;
    const char* button;
    int pair_reg, value;
  } rows[] = {{0, 9, "cmd_cal1_pt100", 1001, P28 - P30},
              {2, 11, "cmd_cal2_pt100", 1003, P28 - P30},
              {1, 10, "cmd_cal2_pt100", 1003, P28}};
  for (const auto& r : rows) {
    choose("cmb_stype_pt100", r.item);
    sim.clear_log();
    dlg_auto_answer answers;
    click(r.button);
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().front().values, std::vector<int>{r.code});
    EXPECT_EQ(pair(r.pair_reg), r.value) << r.code;
    EXPECT_EQ(pair(1063), P32);
  }
  // no entry chosen: text 0, no bus traffic, no refresh
  for (const char* list : {"cmb_stype_pt100", "cmb_stype_th"}) {
    choose(list, -1);
    sim.clear_log();
    dlg_auto_answer answers;
    click(list == std::string("cmb_stype_th") ? "cmd_cal1_th" : "cmd_cal1_pt100");
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(0)});
    EXPECT_TRUE(sim.log().empty());
    EXPECT_EQ(w<QComboBox>(list)->currentIndex(), -1);  // restore_form would have chosen one
  }
}

TEST_F(InputCalibration, ThermocoupleWithAndWithoutTvgAndTheMvEntry) {
  start("VAQ21");
  struct row {
    int item, code;
    bool tvg;
    const char* button;
    int pair_reg, reg;
  } rows[] = {{3, 3, true, "cmd_cal1_th", 1031, 1037},
              {3, 3, false, "cmd_cal2_th", 1033, 1038},
              {9, 20, true, "cmd_cal2_th", 1033, 1038}};
  for (const auto& r : rows) {
    choose("cmb_stype_th", r.item);
    w<QCheckBox>("chk_cal_th_tvg")->setChecked(r.tvg);
    dev_regs[r.reg] = -1;
    sim.clear_log();
    dlg_auto_answer answers;
    click(r.button);
    EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
    ASSERT_FALSE(writes().empty());
    EXPECT_EQ(writes().front().values, std::vector<int>{r.code});
    // set A: M0 P28, M1 P32, M2 P36, M3 R44, M4 P34
    EXPECT_EQ(pair(r.pair_reg), P36) << r.code;
    EXPECT_EQ(pair(1007), P34);
    EXPECT_EQ(pair(1063), P32);
    EXPECT_EQ(dev_regs[r.reg], r.tvg ? R44 : 0) << r.code << " tvg " << r.tvg;
  }
}

TEST_F(InputCalibration, CurrentAndVoltageUseCode19AndTheirOwnPairs) {
  start("VAQ21");
  struct row {
    const char* button;
    int pair_reg;
  } rows[] = {{"cmd_cal1_curr", 1039}, {"cmd_cal2_curr", 1041}, {"cmd_cal1_volt", 1045}, {"cmd_cal2_volt", 1047}};
  for (const auto& r : rows) {
    for (int reg : {1039, 1041, 1045, 1047}) split_words(dev_regs, reg, 1);
    sim.clear_log();
    dlg_auto_answer answers;
    click(r.button);
    EXPECT_EQ(writes().front().values, std::vector<int>{19});
    for (int reg : {1039, 1041, 1045, 1047}) EXPECT_EQ(pair(reg), reg == r.pair_reg ? P32 : 1) << r.button << reg;
    EXPECT_EQ(pair(1021), P38);
  }
}

TEST_F(InputCalibration, LoopValueLimit) {
  start("VAQ21");
  for (int loop : {2699999, 2700000, 2700001}) {
    ASSERT_TRUE(sim.ok("loop 1 " + std::to_string(loop)));
    split_words(dev_regs, 1045, 5);
    split_words(dev_regs, 1021, 5);
    dev_regs[1059] = dev_regs[1062] = 5;
    dlg_auto_answer answers;
    click("cmd_cal1_volt");
    const bool ok = loop >= 2700000;
    if (ok) {
      EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
      EXPECT_EQ(pair(1045), P32);
      EXPECT_EQ(pair(1021), loop);
      EXPECT_EQ(dev_regs[1062], R25);
    } else {
      EXPECT_EQ(messages(answers), (std::vector<QString>{msg_text(81), msg_text(94)}));
      EXPECT_EQ(pair(1045), 5);
      EXPECT_EQ(pair(1021), 5);
      EXPECT_EQ(dev_regs[1059], 5);
      EXPECT_EQ(dev_regs[1062], 5);
    }
  }
}

TEST_F(InputCalibration, QorAndKyrCalibrationWritesNothingToTheDevice) {
  for (const char* model : {"QOR20", "KYR3-DX AC"}) {
    SCOPED_TRACE(model);
    start(model);
    const bool qor = std::string(model) == "QOR20";
    dev_regs[1000] = dev_regs[1002] = dev_regs[1005] = dev_regs[1006] = 0;
    f().restore_form();
    sim.clear_log();
    {
      dlg_auto_answer answers;
      click("cmd_cal1_qor");
      EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(81)});
    }
    EXPECT_EQ(dev_regs[1000], P28 & 0x7FFF);
    EXPECT_EQ(dev_regs[1002], P30 & 0x7FFF);
    EXPECT_EQ(dev_regs[1005], P32 & 0x7FFF);
    EXPECT_EQ(dev_regs[1062], R25 & 0xFF);
    auto* gauge = w<QProgressBar>("gag_cal1_qor");
    EXPECT_EQ(gauge->value(), (P28 & 0x7FFF) * gauge->maximum() / 32767);
    if (qor) {
      dev_regs[1062] = 5;
      dlg_auto_answer answers;
      click("cmd_cal_isupl");
      EXPECT_EQ(dev_regs[1006], (R25 >> 8) & 0xFF);
      EXPECT_EQ(dev_regs[1062], 5);  // the supply circuit leaves 1062 alone
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(tick_count(), qor ? 6 : 3);
    sim.stop();
  }
}

TEST_F(InputCalibration, NothingHappensWhilePollingRunsAndAClosedPortIsReported) {
  start("VAQ21");
  split_words(dev_regs, 1009, 3);
  sim.clear_log();
  poll_busy = true;
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    EXPECT_TRUE(answers.shown().empty());
  }
  poll_busy = false;
  EXPECT_TRUE(sim.log().empty());
  common_setup.com_num = 250;  // no such port
  {
    dlg_auto_answer answers;
    click("cmd_cal1_r600");
    const auto shown = messages(answers);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(msg_text(78)));
    EXPECT_TRUE(shown[0].contains(QStringLiteral("COM250"))) << shown[0].toStdString();  // which port
  }
  EXPECT_TRUE(sim.log().empty());
  EXPECT_EQ(pair(1009), 3);
  EXPECT_TRUE(timer_log_.back());
}

// The message that ends a run (failed or not) waits with the line given back, so a crash or a
// long look at the message leaves no port locked.
std::vector<bool> g_port_open_at_msg;
int note_port_state(int, const QString&) {
  g_port_open_at_msg.push_back(modb_serial.is_open());
  return kDlgConfirm;
}

TEST_F(InputCalibration, RunEndsItsMessageWithThePortReleased) {
  start("VAQ21");
  ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=59 after=1 count=2"));  // the end phase fails
  g_port_open_at_msg.clear();
  const message_handler old = set_message_handler(&note_port_state);
  click("cmd_cal2_r600");
  set_message_handler(old);
  ASSERT_FALSE(g_port_open_at_msg.empty());
  for (bool open : g_port_open_at_msg) EXPECT_FALSE(open);
}

TEST_F(InputCalibration, GroupCaptionOfTheQorPointsFollowsTheModel) {
  const std::pair<int, const char*> rows[] = {
      {m_qor20, "Stromsignal +/- 20mA"},           {m_qor21, "Stromsignal +/- 20mA"},
      {m_kyr_dx, "Spannungssignal 0..1600V"},      {m_kyr4_dx_dc, "Spannungssignal 0..1600V"},
      {m_kyr4_dx_ac, "Spannungssignal 0..1600V"},  {m_kyr_dv, "Spannungssignal 0..80mV"},
      {m_kyr_dp_lov, "Spannungssignal +/- 300V"},  {m_kyr3_dp_hiv, "Spannungssignal +/- 300V"},
      {m_kyr_dp_hiv, "Spannungssignal +/- 1100V"}, {m_kyr4_dp, "Spannungssignal +/- 1100V"},
      {m_kyr3_dp_lov, "Spannungssignal +/- 10V"},  {m_kyr3_dx_lov, "Spannungssignal 0..120V"},
      {m_kyr3_dx_ac, "Spannungssignal 0..300V"},   {m_kyr3_dx_hiv, "Spannungssignal 0..1100V"},
  };
  open_window(m_qor20);
  for (auto [model, caption] : rows) {
    model_changed(f(), model_bit(model));
    show_page("tab_cal_qor");
    EXPECT_EQ(w<QGroupBox>("grp_cal_qor")->title(), QString::fromUtf8(caption)) << dev_tab[model].name;
    EXPECT_EQ(w<QGroupBox>("grp_cal_isupl")->isVisible(), model == m_qor20 || model == m_qor21) << dev_tab[model].name;
  }
}

}  // namespace
}  // namespace kvl::test
