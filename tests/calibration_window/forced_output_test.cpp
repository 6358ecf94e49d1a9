// An output the trimming has forced never stays forced behind the user's back: the end of the
// program, a release without an answer, and every later use of the line, with the simulator
// process as the device.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include "calib_fixture.h"
#include "calibration/output_cal.h"
#include "core/user_messages.h"
#include "device/polling.h"

namespace kvl::test {
namespace {

const std::string kEndQuestion = "Programm beenden?";

class ForcedOutput : public CalibWindowTest {
 protected:
  QScrollBar* bar4() { return w<QScrollBar>("scr_cal_4ma"); }
  // The note of the trim page about the forced output, as the user reads it.
  std::string forced_note() {
    auto* l = w<QLabel>("xlbl_out_forced");
    return l ? l->text().toStdString() : "<no note on the trim page>";
  }
  static std::string forced_text(int value) {
    return "Analogausgang fest vorgegeben: Rohwert " + std::to_string(value);
  }
  // The 4 mA bar entered by the keyboard and moved one page step: the device's output is forced.
  int force_output() {
    QScrollBar* b = bar4();
    b->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QTest::keyClick(b, Qt::Key_PageUp);
    QCoreApplication::processEvents();
    EXPECT_EQ(sim_reg(51), 1);
    EXPECT_EQ(sim_reg(50), b->value());
    return b->value();
  }
  // The user tabs away from the trim bar to the read button of the connection panel.
  void leave_bar() {
    w<QWidget>("cmd_read_param")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
  }
  // What the user reads when the release at address 1 of COM5 (the simulator's line) gets no
  // answer.
  std::string may_be_forced_text() {
    return "Der Analogausgang des Gerätes mit Adresse 1 an COM5 (" + sim.pty_path() +
           ") ist möglicherweise noch fest vorgegeben.";
  }
  // The messages shown so far, as the user reads them.
  static std::vector<std::string> shown(const dlg_auto_answer& a) {
    std::vector<std::string> out;
    for (const auto& r : a.shown()) out.push_back(r.message.toStdString());
    return out;
  }
  // Release writes (registers 51 and 52, 51 := 0) of the log, with their results.
  std::vector<std::string> releases() {
    std::vector<std::string> out;
    for (const auto& e : writes())
      if (e.start == kRegForceOn && e.count == 2 && !e.values.empty() && e.values[0] == 0) out.push_back(e.result);
    return out;
  }
  // The user asks the window to close (close box) or picks "Exit"; the end question is confirmed.
  enum class ending { close_box, exit_menu };
  void end_program(ending how) {
    f().init_complete = true;  // a window that has started asks before it closes
    common_setup.compare_str.clear();  // nothing unsaved: only the end question comes
    if (how == ending::close_box) {
      QCloseEvent e;
      QApplication::sendEvent(&f(), &e);
      EXPECT_TRUE(e.isAccepted());
    } else {
      f().menm_exitClick();
    }
  }
};

// Catches: closing the program (close box or "Exit") while the trim page has the output forced
// leaves registers 50/51 of the device at the trim value; and a release at the end that gets no
// answer being dropped without a word (it is tried once more and the user is told where).
TEST_F(ForcedOutput, EndingTheProgramReleasesTheOutputFirst) {
  const struct {
    ending how;
    bool device_silent;
  } rows[] = {
      {ending::close_box, false}, {ending::exit_menu, false}, {ending::close_box, true}, {ending::exit_menu, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << (r.how == ending::close_box ? "close box" : "Exit")
                                    << (r.device_silent ? ", device silent" : ""));
    start("VAQ21");
    show_page("tab_cal_out");
    dlg_auto_answer answers({kDlgConfirm});
    force_output();
    if (r.device_silent) {
      ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=51"));
    }
    sim.clear_log();
    end_program(r.how);
    if (!r.device_silent) {
      EXPECT_EQ(sim_reg(51), 0);
      EXPECT_EQ(releases(), std::vector<std::string>{"ok"});
      EXPECT_EQ(shown(answers), std::vector<std::string>{kEndQuestion});
    } else {
      EXPECT_EQ(sim_reg(51), 1);
      EXPECT_EQ(releases(), (std::vector<std::string>{"silence", "silence"}));
      EXPECT_EQ(shown(answers), (std::vector<std::string>{kEndQuestion, may_be_forced_text()}));
    }
    sim.stop();
  }
}

// Catches: a release without an answer being recorded silently (one write, no message) while
// the device's output stays at the trim value, however the user leaves the trim: tabbing away,
// another calibration page or main page with the bar still focused, the other output mode. And
// the trim page not saying that the output is held. One way of leaving is one retry and one
// message, not two.
TEST_F(ForcedOutput, SilentReleaseIsRetriedOnceThenToldWithPortAndAddress) {
  enum how { tab_away, calib_page, main_page, output_mode };
  const struct {
    how by;
    const char* name;
  } rows[] = {{tab_away, "tab to another control"},
              {calib_page, "another calibration page"},
              {main_page, "another main page"},
              {output_mode, "the voltage output chosen"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    start("VAQ21");
    show_page("tab_cal_out");
    dlg_auto_answer answers;
    EXPECT_EQ(forced_note(), "");
    const int value = force_output();
    EXPECT_EQ(forced_note(), forced_text(value));

    ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=51"));
    sim.clear_log();
    switch (r.by) {
      case tab_away:
        leave_bar();
        break;
      case calib_page:
        f().select_page(QStringLiteral("tab_cal_rui"));
        break;
      case main_page:
        f().select_page(QStringLiteral("tab_alarms"));
        break;
      case output_mode:
        for (QAction* a : f().menp_output()->actions())
          if (control_tag(a) == 1) a->trigger();  // the pop-up menu's "Spannung"
        ASSERT_FALSE(bar4()->isVisible());
        break;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(releases(), (std::vector<std::string>{"silence", "silence"}));
    EXPECT_EQ(writes().size(), 2u) << "nothing but the release and its retry is sent";
    EXPECT_EQ(shown(answers), std::vector<std::string>{may_be_forced_text()});
    EXPECT_EQ(sim_reg(51), 1);
    EXPECT_EQ(forced_note(), forced_text(value));

    // A release that is answered clears the note.
    if (r.by == tab_away) {
      ASSERT_TRUE(sim.ok("fault 1 clear"));
      answers.clear();
      bar4()->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
      leave_bar();
      EXPECT_EQ(sim_reg(51), 0);
      EXPECT_EQ(forced_note(), "");
      EXPECT_TRUE(answers.shown().empty());
    }
    sim.stop();
  }
}

// Catches: after a release that got no answer, the output staying forced through a read, a
// programming run, a calibration run, on-line polling and a page change (none of them released
// it first). While the user is still at the trim bar, polling keeps the force.
TEST_F(ForcedOutput, AfterAFailedReleaseTheNextUseOfTheLineReleasesFirst) {
  enum what { read, program, calibrate, poll, page };
  const struct {
    what op;
    const char* name;
    int fn;  // the request the operation itself starts with (function, start register)
    int start;
  } rows[] = {{read, "read", 3, 0},
              {program, "program", 3, 0},
              {calibrate, "calibrate", 3, 1099},
              {poll, "on-line polling", 3, 0},
              {page, "page change", 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    start("VAQ21");
    show_page("tab_cal_out");
    dlg_auto_answer answers({}, kDlgConfirm);  // "overwrite the parameters?" is confirmed
    auto* off = w<QCheckBox>("chk_off_line");
    off->setChecked(r.op != poll);
    const int value = force_output();
    if (r.op == poll) {
      // on-line while the user works the bar: the force stays
      sim.clear_log();
      f().Timer1Timer();
      EXPECT_TRUE(releases().empty());
      EXPECT_EQ(sim_reg(51), 1);
      EXPECT_EQ(sim_reg(50), value);
    }
    ASSERT_TRUE(sim.ok("fault 1 silence fn=16 reg=51 count=2"));
    leave_bar();
    ASSERT_EQ(shown(answers), std::vector<std::string>{may_be_forced_text()});
    ASSERT_EQ(sim_reg(51), 1);
    answers.clear();
    sim.clear_log();

    switch (r.op) {
      case read:
        w<QPushButton>("cmd_read_param")->click();
        break;
      case program:
        f().fill_com_list();  // a port in the list: programming is offered
        f().update_comm_commands();
        sim.clear_log();
        ASSERT_TRUE(w<QPushButton>("cmd_save_prog")->isEnabled());
        w<QPushButton>("cmd_save_prog")->click();
        break;
      case calibrate:
        when_progress_shows([](TCalib_in& d) { d.cmd_abort->click(); });
        w<QPushButton>("cmd_cal1_curr")->click();
        break;
      case poll:
        f().Timer1Timer();
        break;
      case page:
        f().select_page(QStringLiteral("tab_cal_rui"));
        QCoreApplication::processEvents();
        break;
    }
    const auto log = sim.log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].fn, 16);
    EXPECT_EQ(log[0].start, kRegForceOn);
    EXPECT_EQ(log[0].result, "ok");
    EXPECT_EQ(releases(), std::vector<std::string>{"ok"});
    if (r.fn != 0) {
      ASSERT_GE(log.size(), 2u);
      EXPECT_EQ(log[1].fn, r.fn);
      EXPECT_EQ(log[1].start, r.start);
    }
    EXPECT_EQ(sim_reg(51), 0);
    EXPECT_EQ(forced_note(), "");
    for (const std::string& m : shown(answers)) EXPECT_NE(m, may_be_forced_text());
    if (r.op == poll) poll_release_port();
    sim.stop();
  }
}

}  // namespace
}  // namespace kvl::test
