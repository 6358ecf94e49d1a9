// Output trimming end to end: focus, moves and release of the real trim scroll bars, the confirm
// buttons, and the forced-output registers as the simulator process receives them.
#include <QFocusEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <cstdlib>

#include "calib_fixture.h"
#include "core/common_data.h"
#include "ui/access.h"

namespace kvl::test {
namespace {

constexpr int R25 = 0x7B42;

class OutputTrim : public CalibWindowTest {
 protected:
  QScrollBar* bar(const char* name) { return w<QScrollBar>(name); }
  void enter(QScrollBar* b) {
    b->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  // (start, count, values) of the function-16 requests since the last clear.
  std::vector<std::tuple<int, int, std::vector<int>>> write_list() {
    std::vector<std::tuple<int, int, std::vector<int>>> out;
    for (const auto& e : writes()) out.emplace_back(e.start, e.count, e.values);
    return out;
  }
};

TEST_F(OutputTrim, DeviceGoneShowsText71OnceAndLaterMovesWriteNothing) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b4 = bar("scr_cal_4ma");
  ASSERT_TRUE(b4->isEnabled());
  ASSERT_TRUE(sim.vanish());
  dlg_auto_answer answers;
  enter(b4);
  EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(71)});
  EXPECT_TRUE(f().cal_out_failed);
  EXPECT_FALSE(w<QPushButton>("cmd_calout_4")->isEnabled());
  EXPECT_FALSE(w<QPushButton>("cmd_calout_20")->isEnabled());
  // moves, and the focus coming back from another window, neither write nor report
  QTest::keyClick(b4, Qt::Key_Right);
  QTest::keyClick(b4, Qt::Key_PageDown);
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(b4, &back);
  EXPECT_EQ(answers.shown().size(), 1u);
  EXPECT_TRUE(sim.log().empty());

  // the adapter is back: leaving and entering a bar tries again
  ASSERT_TRUE(sim.ok("reopen"));
  QScrollBar* b20 = bar("scr_cal_20ma");
  enter(b20);
  EXPECT_FALSE(f().cal_out_failed);
  EXPECT_EQ(answers.shown().size(), 1u);
  const auto wl = write_list();
  ASSERT_EQ(wl.size(), 2u);
  EXPECT_EQ(wl[0], std::make_tuple(51, 2, std::vector<int>{0, std::get<2>(wl[0])[1]}));  // release of the 4 mA bar
  EXPECT_EQ(wl[1], std::make_tuple(50, 2, std::vector<int>{b20->value(), 1}));
}

TEST_F(OutputTrim, EachMoveIsOneWriteOf50And51AndLeavingWrites51And52) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b4 = bar("scr_cal_4ma");
  b4->setValue(6400);
  sim.clear_log();
  dlg_auto_answer answers;
  enter(b4);
  std::vector<int> positions{6400};
  for (auto key : {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Left}) {  // single and page steps
    QTest::keyClick(b4, key);
    positions.push_back(b4->value());
  }
  EXPECT_EQ(std::abs(positions[1] - positions[0]), 2);
  EXPECT_EQ(std::abs(positions[2] - positions[1]), 40);
  EXPECT_EQ(sim_reg(51), 1);
  EXPECT_EQ(sim_reg(50), positions.back());
  enter(bar("scr_cal_20ma"));  // leaves the 4 mA bar
  const auto wl = write_list();
  ASSERT_EQ(wl.size(), 6u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wl[i], std::make_tuple(50, 2, std::vector<int>{positions[i], 1})) << i;
  EXPECT_EQ(std::get<0>(wl[4]), 51);  // the release never writes register 50
  EXPECT_EQ(std::get<1>(wl[4]), 2);
  EXPECT_EQ(std::get<2>(wl[4])[0], 0);
  EXPECT_EQ(std::get<0>(wl[5]), 50);  // entering the 20 mA bar
  EXPECT_TRUE(answers.shown().empty());
  // polling runs again between the writes, and the port is closed after each
  EXPECT_TRUE(timer_log_.back());
  EXPECT_FALSE(modb_serial.is_open());
}

// A technician raises the output with Right/Up/Page Up and lowers it with Left/Down/Page Down;
// the value forced and recorded is the bar's position, as before.
TEST_F(OutputTrim, RightAndUpRaiseTheTrimValue) {
  const struct {
    int mode;
    const char* bar;
  } bars[] = {{0, "scr_cal_4ma"}, {0, "scr_cal_20ma"}, {1, "scr_cal_2v"}, {1, "scr_cal_10v"}};
  const struct {
    Qt::Key key;
    int step;
  } keys[] = {{Qt::Key_Right, 2}, {Qt::Key_Up, 2},      {Qt::Key_Left, -2},
              {Qt::Key_Down, -2}, {Qt::Key_PageUp, 40}, {Qt::Key_PageDown, -40}};
  for (const auto& b : bars) {
    SCOPED_TRACE(b.bar);
    start("VAQ21", "", b.mode);
    show_page("tab_cal_out");
    QScrollBar* sb = bar(b.bar);
    ASSERT_TRUE(sb->isVisible());
    sb->setValue(6400);
    dlg_auto_answer answers;
    enter(sb);
    for (const auto& k : keys) {
      const int before = sb->value();
      QTest::keyClick(sb, k.key);
      EXPECT_EQ(sb->value(), before + k.step) << "key " << k.key;
      EXPECT_EQ(sim_reg(50), sb->value()) << "key " << k.key;  // the forced raw value is the position
    }
    // The handle stands further right for a higher value, the way the keys move it.
    QStyleOptionSlider opt;
    opt.initFrom(sb);
    opt.orientation = sb->orientation();
    opt.minimum = sb->minimum();
    opt.maximum = sb->maximum();
    opt.pageStep = sb->pageStep();
    opt.singleStep = sb->singleStep();
    opt.upsideDown = sb->invertedAppearance();
    const auto handle_x = [&](int v) {
      opt.sliderPosition = opt.sliderValue = v;
      return sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, sb).x();
    };
    EXPECT_LT(handle_x(1000), handle_x(30000));
    EXPECT_TRUE(answers.shown().empty());
    sim.stop();
  }
}

TEST_F(OutputTrim, NothingIsWrittenWhileTheFormIsBeingFilled) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b4 = bar("scr_cal_4ma");
  dlg_auto_answer answers;
  enter(b4);
  sim.clear_log();
  form_busy = true;
  QTest::keyClick(b4, Qt::Key_Right);
  form_busy = false;
  dev_regs[1057] = 7777;
  f().restore_form();  // the bar follows the register image without a write
  EXPECT_EQ(b4->value(), 7777);
  EXPECT_TRUE(sim.log().empty());
  EXPECT_TRUE(answers.shown().empty());
}

// Focus that the program moves (opening the page hands the focus to the first bar, a page the
// user comes back to restores it) and focus coming back from a closed list or another window
// are not the user entering a bar: the device's output stays as it is, and nothing needs
// releasing when that focus moves on. A click on a bar is an entry.
TEST_F(OutputTrim, FocusTheUserDidNotGiveForcesNothing) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b4 = bar("scr_cal_4ma");
  QScrollBar* b20 = bar("scr_cal_20ma");
  sim.clear_log();
  dlg_auto_answer answers;
  for (Qt::FocusReason how : {Qt::OtherFocusReason, Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
    b4->setFocus(how);
    QCoreApplication::processEvents();
    b20->setFocus(how);
    QCoreApplication::processEvents();
  }
  w<QPushButton>("cmd_read_param")->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
  EXPECT_TRUE(writes().empty());
  EXPECT_TRUE(answers.shown().empty());

  b4->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  const auto wl = write_list();
  ASSERT_EQ(wl.size(), 1u);
  EXPECT_EQ(wl[0], std::make_tuple(50, 2, std::vector<int>{b4->value(), 1}));
}

// A set read at level 1 leaves the switched-off bars where they were (0 at start); the level-2
// password then switched them on showing 0, and entering a bar forced raw 0 onto a live loop.
TEST_F(OutputTrim, BarsSwitchedOnByTheAccessLevelShowTheirRegisters) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b4 = bar("scr_cal_4ma");
  common_setup.pass_1.clear();
  common_setup.pass_2 = QStringLiteral("9387");
  common_setup.current_pass.clear();
  update_access_state();  // level 1: no calibration
  ASSERT_FALSE(b4->isEnabled());
  b4->setValue(0);
  dev_regs[1057] = 26668;  // the device's trim position, read meanwhile
  f().restore_form();
  ASSERT_EQ(b4->value(), 0);
  sim.clear_log();
  common_setup.current_pass = QStringLiteral("9387");
  update_access_state();  // level 2
  ASSERT_TRUE(b4->isEnabled());
  EXPECT_EQ(b4->value(), 26668);
  EXPECT_EQ(bar("scr_cal_20ma")->value(), reg_low16(dev_regs[1058]));
  EXPECT_TRUE(writes().empty());
}

TEST_F(OutputTrim, ConfirmationRecordsIntoTheRegistersOfTheOutputMode) {
  struct row {
    int mode;
    const char* bar;
    const char* button;
    int pos_reg, meas_reg, other_pos_reg;
  } rows[] = {{0, "scr_cal_4ma", "cmd_calout_4", 1057, 1065, 1051},
              {0, "scr_cal_20ma", "cmd_calout_20", 1058, 1066, 1052},
              {1, "scr_cal_2v", "cmd_calout_4", 1051, 1053, 1057},
              {1, "scr_cal_10v", "cmd_calout_20", 1052, 1054, 1058}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bar);
    start("VAQ21", "", r.mode);
    show_page("tab_cal_out");
    QScrollBar* b = bar(r.bar);
    ASSERT_TRUE(b->isVisible());
    dev_regs[r.other_pos_reg] = 1234;
    dev_regs[r.meas_reg] = dev_regs[1059] = dev_regs[1062] = -1;
    dlg_auto_answer answers;
    enter(b);
    QTest::keyClick(b, Qt::Key_PageDown);
    const int pos = b->value();
    QPushButton* confirm = w<QPushButton>(r.button);
    ASSERT_TRUE(confirm->isEnabled());
    sim.clear_log();
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(dev_regs[r.pos_reg], pos);
    EXPECT_EQ(dev_regs[r.meas_reg], 12001);  // the simulator's output measurement, address 1
    EXPECT_EQ(dev_regs[1059], 0x37);
    EXPECT_EQ(dev_regs[1062], R25);
    EXPECT_EQ(dev_regs[r.other_pos_reg], 1234);
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_EQ(sim_reg(51), 0);  // released, and not forced again by the focus moving on
    // the release (leaving the bar) comes before the confirmation's read
    const auto log = sim.log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].fn, 16);
    EXPECT_EQ(log[0].start, 51);
    EXPECT_EQ(log[1].fn, 3);
    EXPECT_EQ(log[1].start, 25);
    EXPECT_EQ(log[1].count, 3);
    sim.stop();
  }
}

TEST_F(OutputTrim, FailedConfirmationReadRecordsNothing) {
  start("VAQ21");
  show_page("tab_cal_out");
  QScrollBar* b = bar("scr_cal_20ma");
  dlg_auto_answer answers;
  enter(b);
  QTest::keyClick(b, Qt::Key_PageDown);
  ASSERT_TRUE(sim.ok("fault 1 silence fn=3 reg=27 count=1"));
  dev_regs[1058] = 4321;
  dev_regs[1066] = dev_regs[1059] = -1;
  QTest::mouseClick(w<QPushButton>("cmd_calout_20"), Qt::LeftButton);
  EXPECT_EQ(messages(answers), std::vector<QString>{msg_text(71)});
  EXPECT_EQ(dev_regs[1058], 4321);
  EXPECT_EQ(dev_regs[1066], -1);
  EXPECT_EQ(dev_regs[1059], -1);
  EXPECT_FALSE(w<QPushButton>("cmd_calout_20")->isEnabled());
}

}  // namespace
}  // namespace kvl::test
