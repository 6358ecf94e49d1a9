// Access levels: the level decisions as tables, the walk over a window by object name, the
// refresh of the program commands, and the password check.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <memory>

#include "core/common_data.h"
#include "core/param_tab.h"
#include "storage/config_file.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/dlg_box.h"
#include "ui/file_dialogs.h"
#include "ui/main_form.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"

namespace kvl {

// The application object of the dialog tests (dialogs_test.cpp).
void ensure_test_app();

namespace {

// Puts common_setup back after each test.
class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_test_app();
    init_texts();
    saved_ = common_setup;
  }
  void TearDown() override {
    common_setup = saved_;
    set_access_status_sink({});
  }
  t_common_setup saved_;
};

TEST_F(AccessTest, LevelFromPasswords) {
  struct Case {
    const char* current;
    const char* p1;
    const char* p2;
    int level;
  };
  const Case cases[] = {
      {"", "", "9387", 1},  // start: nothing entered, no level-1 password
      {"", "geheim", "9387", 0},  // a level-1 password is set
      {"9387", "", "9387", 2},
      {"geheim", "geheim", "9387", 1},
      {"Geheim", "geheim", "9387", 0},  // case-sensitive
      {"geheim ", "geheim", "9387", 0},  // whole strings
      {"938", "", "9387", 0},
      {"x", "x", "x", 2},  // one password for both levels: level 2 wins
      {"", "", "", 2},  // pass_2 emptied during the run
      {"abc", "", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(derive_access_level(QString::fromUtf8(c.current), QString::fromUtf8(c.p1), QString::fromUtf8(c.p2)),
              c.level)
        << c.current << " / " << c.p1 << " / " << c.p2;
}

TEST_F(AccessTest, EnabledByLevelRequiredAndConfiguration) {
  // expected[level][required] with a configuration loaded
  const bool expected[3][4] = {
      {true, true, false, false},
      {true, true, true, false},
      {true, true, true, true},
  };
  for (int level = 0; level < 3; ++level) {
    for (int req = 0; req < 4; ++req) {
      EXPECT_EQ(access_enabled(req, level, true), expected[level][req]) << level << "/" << req;
      EXPECT_FALSE(access_enabled(req, level, false)) << level << "/" << req;
      // the form used by the binding code reads the same rule from common_setup
      common_setup.acc_level = level;
      common_setup.cfg_loaded = true;
      EXPECT_EQ(access_enabled(req), expected[level][req]);
      common_setup.cfg_loaded = false;
      EXPECT_FALSE(access_enabled(req));
    }
  }
}

TEST_F(AccessTest, StatusTextAndProgramCommands) {
  EXPECT_EQ(access_status_msg(false, 2), 40);
  EXPECT_EQ(access_status_msg(true, 0), 41);
  EXPECT_EQ(access_status_msg(true, 1), 42);
  EXPECT_EQ(access_status_msg(true, 2), 43);
  common_setup.cfg_loaded = true;
  common_setup.acc_level = 1;
  EXPECT_EQ(access_status_text(), QStringLiteral("Zugriffsebene: Parametrieren"));
  common_setup.cfg_loaded = false;
  EXPECT_EQ(access_status_text(), QStringLiteral("Keine Konfiguration geladen. Editieren nicht möglich."));

  struct Case {
    int level;
    bool cfg;
    bool port;
    t_program_cmds cmds;
  };
  const Case cases[] = {
      {0, true, true, {false, false, false}},
      {1, true, true, {true, true, false}},
      {2, true, true, {true, true, true}},
      {2, false, true, {false, false, false}},
      {1, false, true, {false, false, false}},
      {2, true, false, {false, false, false}},  // no port: nothing at any level
      {1, true, false, {false, false, false}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(program_cmd_state(c.level, c.cfg, c.port), c.cmds) << c.level << " " << c.cfg << " " << c.port;
}

TEST_F(AccessTest, RequiredLevelsComeFromTheTwoTables) {
  EXPECT_EQ(text_access_level(QStringLiteral("cmd_cal1_pt100")), 3);
  EXPECT_EQ(text_access_level(QStringLiteral("cmd_calout_20")), 3);
  EXPECT_EQ(text_access_level(QStringLiteral("cmd_save_prog")), 0);
  EXPECT_EQ(text_access_level(QStringLiteral("no_such_control")), 0);
  EXPECT_EQ(param_access_level(u"txt_cal1_pt100"), 3);
  EXPECT_EQ(param_access_level(u"scr_cal_4ma"), 3);
  EXPECT_EQ(param_access_level(u"txt_qor_meas_beg"), 2);

  QWidget root;
  auto* edit = new QLineEdit(&root);
  edit->setObjectName(QStringLiteral("txt_cal1_pt100"));
  auto* btn = new QPushButton(&root);
  btn->setObjectName(QStringLiteral("txt_cal1_pt100"));  // a button asks the text table
  auto* gauge = new QProgressBar(&root);
  gauge->setObjectName(QStringLiteral("gag_cal1_pt100"));
  EXPECT_EQ(required_level(edit), 3);
  EXPECT_EQ(required_level(btn), 0);
  EXPECT_EQ(required_level(gauge), 0);  // gauges are not governed
  EXPECT_EQ(access_kind_of(gauge), access_kind::container);
}

// A small main window with one control of each governed kind, inside the containers the real
// window uses.
struct TestWindow {
  QMainWindow win;
  QLineEdit* param_edit;  // required 2
  QLineEdit* cal_edit;  // required 3
  QComboBox* param_combo;  // required 2
  QCheckBox* param_check;  // required 2
  QScrollBar* cal_scroll;  // required 3, on a tab page
  QPushButton* cal_button;  // required 3 (text table)
  QPushButton* plain_button;  // required 0
  QLabel* plain_label;  // required 0
  QLineEdit* exempt_edit;  // governed name inside an "x" panel
  QProgressBar* gauge;  // never touched
  QPushButton* save_prog;
  QComboBox* com;
  QAction* save;
  QAction* exp;
  QAction* prog_param;
  QAction* prog_cal;

  template <typename T>
  T* add(QWidget* parent, const char* name) {
    auto* w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (parent->layout()) parent->layout()->addWidget(w);
    return w;
  }

  TestWindow() {
    auto* central = new QWidget(&win);
    central->setObjectName(QStringLiteral("pnl_main"));
    new QVBoxLayout(central);
    win.setCentralWidget(central);
    auto* tabs = add<QTabWidget>(central, "pg_main");
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab_calib"));
    new QVBoxLayout(page);
    tabs->addTab(page, QStringLiteral("page"));
    auto* grp = add<QGroupBox>(page, "grp_qor_meas_rng");
    new QVBoxLayout(grp);
    param_edit = add<QLineEdit>(grp, "txt_qor_meas_beg");
    param_combo = add<QComboBox>(grp, "cmb_qor_phys_decp");
    param_check = add<QCheckBox>(grp, "chk_qor_meas_sqr");
    cal_edit = add<QLineEdit>(page, "txt_cal1_pt100");
    cal_scroll = add<QScrollBar>(page, "scr_cal_4ma");
    cal_button = add<QPushButton>(page, "cmd_cal1_pt100");
    gauge = add<QProgressBar>(page, "gag_cal1_pt100");
    plain_button = add<QPushButton>(central, "cmd_read_param");
    plain_label = add<QLabel>(central, "lbl_qor_meas_beg");
    auto* xpanel = add<QFrame>(central, "xpnl_scale");
    exempt_edit = add<QLineEdit>(xpanel, "txt_cal2_pt100");
    save_prog = add<QPushButton>(central, "cmd_save_prog");
    com = add<QComboBox>(central, "cmb_com_num");
    auto* file = win.menuBar()->addMenu(QStringLiteral("Datei"));
    save = file->addAction(QStringLiteral("save"));
    save->setObjectName(QStringLiteral("menm_save"));
    exp = file->addAction(QStringLiteral("export"));
    exp->setObjectName(QStringLiteral("menm_export"));
    auto* comm = win.menuBar()->addMenu(QStringLiteral("Kommunikation"));
    prog_param = comm->addAction(QStringLiteral("prog"));
    prog_param->setObjectName(QStringLiteral("menm_prog_param"));
    prog_cal = comm->addAction(QStringLiteral("prog cal"));
    prog_cal->setObjectName(QStringLiteral("menm_prog_cal"));
  }
};

TEST_F(AccessTest, WalkSetsGovernedControlsOnly) {
  TestWindow t;
  t.plain_button->setEnabled(false);  // required 0: the walk leaves it as it is
  t.gauge->setEnabled(false);
  t.exempt_edit->setEnabled(false);

  // level 1: parameters on, calibration off
  apply_access_levels(&t.win, [](int req) { return access_enabled(req, 1, true); });
  EXPECT_TRUE(t.param_edit->isEnabled());
  EXPECT_TRUE(t.param_combo->isEnabled());
  EXPECT_TRUE(t.param_check->isEnabled());
  EXPECT_FALSE(t.cal_edit->isEnabled());
  EXPECT_FALSE(t.cal_scroll->isEnabled());
  EXPECT_FALSE(t.cal_button->isEnabled());
  EXPECT_FALSE(t.plain_button->isEnabled());
  EXPECT_TRUE(t.plain_label->isEnabled());
  EXPECT_FALSE(t.gauge->isEnabled());
  EXPECT_FALSE(t.exempt_edit->isEnabled());

  // level 2: everything governed on; the exempt and ungoverned controls still untouched
  apply_access_levels(&t.win, [](int req) { return access_enabled(req, 2, true); });
  EXPECT_TRUE(t.cal_edit->isEnabled());
  EXPECT_TRUE(t.cal_scroll->isEnabled());
  EXPECT_TRUE(t.cal_button->isEnabled());
  EXPECT_FALSE(t.plain_button->isEnabled());
  EXPECT_FALSE(t.gauge->isEnabled());
  EXPECT_FALSE(t.exempt_edit->isEnabled());

  // no configuration: every governed control off
  apply_access_levels(&t.win, [](int req) { return access_enabled(req, 2, false); });
  for (QWidget* w : std::initializer_list<QWidget*>{t.param_edit, t.param_combo, t.param_check, t.cal_edit,
                                                    t.cal_scroll, t.cal_button})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(t.plain_label->isEnabled());
}

TEST_F(AccessTest, UpdateAccessStateFollowsPasswordsConfigurationAndPort) {
  TestWindow t;
  QString sink_text;
  set_access_status_sink([&](const QString& s) { sink_text = s; });
  common_setup.pass_1.clear();
  common_setup.pass_2 = QStringLiteral("9387");
  common_setup.current_pass.clear();
  common_setup.cfg_loaded = false;
  t.com->addItem(QStringLiteral("COM1"));
  t.com->setCurrentIndex(0);

  struct Step {
    bool cfg;
    const char* entered;
    int level;
    int status_msg;
    bool params;
    bool calib;
    t_program_cmds cmds;
  };
  const Step steps[] = {
      {false, "", 1, 40, false, false, {false, false, false}},  // fresh start, no file
      {true, "", 1, 42, true, false, {true, true, false}},  // configuration read
      {true, "9387", 2, 43, true, true, {true, true, true}},
      {true, "falsch", 0, 41, false, false, {false, false, false}},
      {true, "", 1, 42, true, false, {true, true, false}},
  };
  for (const Step& s : steps) {
    common_setup.cfg_loaded = s.cfg;
    common_setup.current_pass = QString::fromUtf8(s.entered);
    const QString status = update_access_state(&t.win);
    SCOPED_TRACE(s.entered);
    EXPECT_EQ(common_setup.acc_level, s.level);
    EXPECT_EQ(status, msg_text(s.status_msg));
    EXPECT_EQ(sink_text, status);
    EXPECT_EQ(t.save->isEnabled(), s.cfg);
    EXPECT_EQ(t.exp->isEnabled(), s.cfg);
    EXPECT_EQ(t.param_edit->isEnabled(), s.params);
    EXPECT_EQ(t.cal_button->isEnabled(), s.calib);
    EXPECT_EQ(t.cal_scroll->isEnabled(), s.calib);
    EXPECT_EQ((t_program_cmds{t.save_prog->isEnabled(), t.prog_param->isEnabled(), t.prog_cal->isEnabled()}), s.cmds);
  }

  // no port selected: no program command at any level, the rest as before
  t.com->setCurrentIndex(-1);
  common_setup.current_pass = QStringLiteral("9387");
  update_access_state(&t.win);
  EXPECT_EQ(common_setup.acc_level, 2);
  EXPECT_FALSE(t.save_prog->isEnabled());
  EXPECT_FALSE(t.prog_param->isEnabled());
  EXPECT_FALSE(t.prog_cal->isEnabled());
  EXPECT_TRUE(t.cal_edit->isEnabled());

  // changing pass_2 while working with the old one drops the level at once
  common_setup.pass_2 = QStringLiteral("neu");
  update_access_state(&t.win);
  EXPECT_EQ(common_setup.acc_level, 0);
  common_setup.pass_1 = QStringLiteral("9387");
  update_access_state(&t.win);
  EXPECT_EQ(common_setup.acc_level, 1);
}

TEST_F(AccessTest, UpdateWithoutWindowStillDerivesTheLevel) {
  set_main_window(nullptr);
  common_setup.cfg_loaded = true;
  common_setup.pass_2 = QStringLiteral("9387");
  common_setup.current_pass = QStringLiteral("9387");
  EXPECT_EQ(update_access_state(), msg_text(43));
  EXPECT_EQ(common_setup.acc_level, 2);
}

TEST_F(AccessTest, CheckNewPassword) {
  struct Case {
    const char* stored;
    const char* current;
    const char* fresh;
    const char* repeat;
    bool ok;
    int error_msg;  // -1: no message
  };
  const Case cases[] = {
      {"9387", "9387", "neu", "neu", true, -1},
      {"9387", "9388", "neu", "neu", false, 91},
      {"9387", "9387", "neu", "Neu", false, 90},
      {"9387", "falsch", "a", "b", false, 91},  // the stored password is checked first
      {"", "", "", "", true, -1},  // empty passwords are allowed
      {"", "", "x", "", false, 90},
      {"9387", "", "neu", "neu", false, 91},
  };
  for (const Case& c : cases) {
    dlg_auto_answer answers;
    const bool ok = check_new_password(QString::fromUtf8(c.stored), QString::fromUtf8(c.current),
                                       QString::fromUtf8(c.fresh), QString::fromUtf8(c.repeat));
    SCOPED_TRACE(std::string(c.stored) + "/" + c.current + "/" + c.fresh + "/" + c.repeat);
    EXPECT_EQ(ok, c.ok);
    if (c.error_msg < 0) {
      EXPECT_TRUE(answers.shown().empty());
    } else {
      ASSERT_EQ(answers.shown().size(), 1u);
      EXPECT_EQ(answers.last().form_mode, form_error);
      EXPECT_EQ(answers.last().message, msg_text(c.error_msg));
      EXPECT_EQ(answers.last().caption, QStringLiteral("Fehler"));
    }
  }
}

// --- The real main window ---------------------------------------------------------------------

}  // namespace

void mainwin_test_app();

namespace {

// The main window started as the program starts it, in a private work directory, a configuration
// loaded through the file menu, passwords typed into the real password dialog; the window is
// rendered at each level into the build folder (screenshots/access_level_<n>.png).
class RealWindowAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainwin_test_app();
    ASSERT_TRUE(tmp_.isValid());
    saved_ = common_setup;
    home_ = std::make_unique<test::config_home_scope>(tmp_.path() + "/config");
    work_dir.clear();
    answers_ = std::make_unique<dlg_auto_answer>(std::vector<int>{}, kDlgConfirm);
    form_ = std::make_unique<TMain_Form>();
    form_->FormCreate();
    ASSERT_FALSE(form_->startup_failed);
    form_->Timer1()->stop();  // off-line work: no polling in between
    form_->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    set_pick_hook({});
    if (form_) form_->Timer1()->stop();
    form_.reset();
    answers_.reset();
    work_dir.clear();
    home_.reset();
    common_setup = saved_;
    set_access_status_sink({});
  }

  // "Datei" -> "Laden" with the file dialog answered by `path`.
  void load_configuration(const QString& path) {
    set_pick_hook([path](const t_pick_request&) { return path; });
    form_->ctl<QAction>(QStringLiteral("menm_load"))->trigger();
    set_pick_hook({});
  }

  // "Zugriffsrechte" -> "Passwort eingeben", typed by the user and confirmed with Enter.
  void enter_password(const QString& text) {
    QTimer::singleShot(0, [text] {
      Tpass_enter& d = pass_enter();
      QTest::keyClicks(d.txt_pass, text);
      QTest::keyClick(d.txt_pass, Qt::Key_Return);
    });
    form_->ctl<QAction>(QStringLiteral("menm_enter_pass"))->trigger();
  }

  // Every governed control of the window (a binding-table or calibration-button name) whose
  // enabled state differs from the rule for `level`.
  QStringList wrongly_enabled(int level, bool cfg_loaded) const {
    QStringList wrong;
    for (QWidget* w : form_->findChildren<QWidget*>()) {
      const QString n = w->objectName();
      if (n.isEmpty() || n.startsWith(QLatin1Char('x'))) continue;
      if (access_kind_of(w) == access_kind::container) continue;
      const int req = required_level(w);
      if (req <= 0) continue;
      if (w->isEnabled() != access_enabled(req, level, cfg_loaded))
        wrong << QStringLiteral("%1(req %2, %3)").arg(n).arg(req).arg(w->isEnabled() ? "on" : "off");
    }
    return wrong;
  }

  void render(int level) {
    const QString dir = QStringLiteral(KVL_BUILD_DIR) + QStringLiteral("/screenshots");
    ASSERT_TRUE(QDir().mkpath(dir));
    QTabWidget* pm = form_->pg_main();
    for (int i = 0; i < pm->count(); ++i) {
      const QString page = pm->widget(i)->objectName();
      if (!pm->isTabVisible(i) || (!page.startsWith(QLatin1String("tab_inp_")) && page != QLatin1String("tab_calib")))
        continue;
      pm->setCurrentIndex(i);
      QCoreApplication::processEvents();
      const QString path = QStringLiteral("%1/access_level_%2_%3.png").arg(dir).arg(level).arg(page);
      EXPECT_TRUE(form_->grab().save(path)) << path.toStdString();
    }
  }

  QTemporaryDir tmp_;
  t_common_setup saved_;
  std::unique_ptr<test::config_home_scope> home_;
  std::unique_ptr<dlg_auto_answer> answers_;
  std::unique_ptr<TMain_Form> form_;
};

TEST_F(RealWindowAccessTest, LevelsOnTheRealWindowThroughMenusAndPasswordDialog) {
  // Fresh start without a settings file: nothing to edit yet.
  EXPECT_EQ(form_->status_panel(2)->text(), msg_text(40));
  EXPECT_EQ(common_setup.acc_level, 1);
  EXPECT_TRUE(wrongly_enabled(1, false).isEmpty()) << wrongly_enabled(1, false).join(' ').toStdString();
  EXPECT_FALSE(form_->ctl<QLineEdit>(QStringLiteral("txt_dev_tag"))->isEnabled());
  EXPECT_FALSE(form_->ctl<QAction>(QStringLiteral("menm_save"))->isEnabled());
  EXPECT_FALSE(form_->ctl<QAction>(QStringLiteral("menm_report"))->isEnabled());

  // A configuration file of the current set, loaded through the file menu.
  const QString file = tmp_.path() + QStringLiteral("/anlage.vaq");
  ASSERT_TRUE(save_config_file(file));
  load_configuration(file);
  ASSERT_TRUE(common_setup.cfg_loaded);
  EXPECT_TRUE(form_->ctl<QAction>(QStringLiteral("menm_save"))->isEnabled());
  EXPECT_TRUE(form_->ctl<QAction>(QStringLiteral("menm_export"))->isEnabled());
  EXPECT_TRUE(form_->ctl<QAction>(QStringLiteral("menm_report"))->isEnabled());

  struct Step {
    const char* typed;
    int level;
    int status_msg;
  };
  for (const Step& s : {Step{"", 1, 42}, Step{"9387", 2, 43}, Step{"falsch", 0, 41}}) {
    SCOPED_TRACE(s.typed);
    enter_password(QString::fromUtf8(s.typed));
    EXPECT_EQ(common_setup.current_pass, QString::fromUtf8(s.typed));
    EXPECT_EQ(common_setup.acc_level, s.level);
    EXPECT_EQ(form_->status_panel(2)->text(), msg_text(s.status_msg));
    const QStringList wrong = wrongly_enabled(s.level, true);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(' ').toStdString();
    EXPECT_EQ(form_->ctl<QLineEdit>(QStringLiteral("txt_dev_tag"))->isEnabled(), s.level >= 1);
    EXPECT_EQ(form_->ctl<QPushButton>(QStringLiteral("cmd_cal1_pt100"))->isEnabled(), s.level == 2);
    EXPECT_EQ(form_->ctl<QScrollBar>(QStringLiteral("scr_cal_4ma"))->isEnabled(), s.level == 2);
    // The scale labels of the online page are never governed.
    for (QLabel* l : form_->findChildren<QLabel*>())
      if (l->objectName().startsWith(QLatin1String("xlbl_"))) {
        EXPECT_TRUE(l->isEnabled()) << l->objectName().toStdString();
      }
    render(s.level);
  }
}

// "Passwort ändern" through the menu and the real dialog: the level follows the changed password
// at once, a cancelled or refused change leaves everything as it was.
TEST_F(RealWindowAccessTest, PasswordChangeThroughTheMenuRederivesTheLevelAtOnce) {
  const QString file = tmp_.path() + QStringLiteral("/anlage.qor");
  ASSERT_TRUE(save_config_file(file));
  load_configuration(file);
  ASSERT_TRUE(common_setup.cfg_loaded);
  enter_password(QStringLiteral("9387"));
  ASSERT_EQ(common_setup.acc_level, 2);

  // Fills the change dialog like a user and ends it with `button`.
  const auto change = [&](const char* menu_item, const QString& current, const QString& neu, const QString& repeat,
                          bool confirm) {
    QTimer::singleShot(0, [=] {
      Tpass_chg& d = pass_chg();
      QTest::keyClicks(d.txt_curr_pass, current);
      QTest::keyClicks(d.txt_pass_1, neu);
      QTest::keyClicks(d.txt_pass_2, repeat);
      QTest::mouseClick(confirm ? d.cmd_ok : d.cmd_abort, Qt::LeftButton);
    });
    form_->ctl<QAction>(QString::fromLatin1(menu_item))->trigger();
  };
  auto* tag_field = form_->ctl<QLineEdit>(QStringLiteral("txt_dev_tag"));

  change("menm_set_pass_2", QStringLiteral("9387"), QStringLiteral("neu"), QStringLiteral("neu"), false);
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("9387"));  // cancelled
  EXPECT_EQ(common_setup.acc_level, 2);

  change("menm_set_pass_2", QStringLiteral("falsch"), QStringLiteral("neu"), QStringLiteral("neu"), true);
  EXPECT_EQ(answers_->last().message, msg_text(91));
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("9387"));
  EXPECT_EQ(common_setup.acc_level, 2);

  change("menm_set_pass_2", QStringLiteral("9387"), QStringLiteral("neu"), QStringLiteral("neu"), true);
  EXPECT_EQ(answers_->last().message, msg_text(89));
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("neu"));
  EXPECT_EQ(common_setup.current_pass, QStringLiteral("9387"));  // not changed by the change
  EXPECT_EQ(common_setup.acc_level, 0);  // dropped at once
  EXPECT_EQ(form_->status_panel(2)->text(), msg_text(41));
  EXPECT_FALSE(tag_field->isEnabled());

  // The old password now made the level-1 password: level 1 again without a new entry.
  change("menm_set_pass_1", QString(), QStringLiteral("9387"), QStringLiteral("9387"), true);
  EXPECT_EQ(common_setup.pass_1, QStringLiteral("9387"));
  EXPECT_EQ(common_setup.acc_level, 1);
  EXPECT_TRUE(tag_field->isEnabled());
  EXPECT_FALSE(form_->ctl<QPushButton>(QStringLiteral("cmd_cal1_qor"))->isEnabled());

  enter_password(QStringLiteral("neu"));
  EXPECT_EQ(common_setup.acc_level, 2);
  EXPECT_TRUE(form_->ctl<QPushButton>(QStringLiteral("cmd_cal1_qor"))->isEnabled());
}

}  // namespace
}  // namespace kvl
