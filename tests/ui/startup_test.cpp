// Start-up of the real main window: the state the user first sees, the start-up log, the
// optional files of the current directory and of the work directory, the work-directory failure.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell_fixture.h"
#include "sim_process.h"
#include "storage/settings.h"
#include "texts/lang_pack.h"

namespace kvl::shell_test {
namespace {

using StartupTest = ShellTest;

QString trimmed_panel(TMain_Form& f, int i) { return f.status_panel(i)->text().trimmed(); }

TEST_F(StartupTest, FreshStartIsOffLineWithNothingLoadedAndLogsThreeLines) {
  TMain_Form& f = start();
  EXPECT_TRUE(f.init_complete);
  EXPECT_FALSE(f.startup_failed);
  EXPECT_TRUE(startup_messages_.empty());
  EXPECT_TRUE(critical_.isEmpty());

  // Off-line, polling timer on, nothing loaded, no configuration to edit.
  EXPECT_TRUE(f.ctl<QCheckBox>("chk_off_line")->isChecked());
  EXPECT_TRUE(f.Timer1()->isActive());
  EXPECT_EQ(trimmed_panel(f, 0), QStringLiteral("Off-Line Modus"));
  EXPECT_EQ(trimmed_panel(f, 2), msg_text(40).trimmed());
  EXPECT_FALSE(common_setup.cfg_loaded);
  EXPECT_TRUE(common_setup.compare_str.isEmpty());
  EXPECT_TRUE(common_setup.current_pass.isEmpty());
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("9387"));
  EXPECT_EQ(common_setup.acc_level, 1);  // empty entry == empty level-1 password

  // The first pages of both page controls that the model (8, current loop) shows.
  for (QTabWidget* pc : {f.pg_main(), f.pg_calib()}) {
    const int cur = pc->currentIndex();
    ASSERT_GE(cur, 0);
    EXPECT_TRUE(pc->isTabVisible(cur)) << pc->objectName().toStdString();
    for (int i = 0; i < cur; ++i) EXPECT_FALSE(pc->isTabVisible(i)) << pc->objectName().toStdString();
  }
  EXPECT_EQ(f.pg_main()->currentWidget()->objectName(), QStringLiteral("tab_inp_qor"));
  EXPECT_EQ(f.pg_calib()->currentWidget()->objectName(), QStringLiteral("tab_cal_qor"));

  // Address lists: 247 entries, "1" first, the saved address (default 1) selected.
  for (const char* n : {"cmb_mod_addr", "cmb_dev_addr"}) {
    auto* c = f.ctl<QComboBox>(QString::fromLatin1(n));
    ASSERT_EQ(c->count(), 247) << n;
    EXPECT_EQ(c->itemText(0), QStringLiteral("1")) << n;
    EXPECT_EQ(c->itemText(246), QStringLiteral("247")) << n;
  }
  EXPECT_EQ(f.ctl<QComboBox>("cmb_mod_addr")->currentIndex(), 0);

  // Output pop-up entries, serial number read-only without the service switch.
  EXPECT_EQ(f.ctl<QAction>("menp_curr")->text(), QStringLiteral("Strom"));
  EXPECT_EQ(f.ctl<QAction>("menp_voltage")->text(), QStringLiteral("Spannung"));
  EXPECT_TRUE(f.ctl<QLineEdit>("txt_dev_sernum")->isReadOnly());
  EXPECT_FALSE(f.sn_editable);

  // No pack, no logo, no icon: three lines, written to the work directory.
  const QString expected = QStringLiteral("language pack file not found\r\nno custom logo\r\nno custom icon\r\n");
  EXPECT_EQ(startup_log, expected);
  EXPECT_EQ(read_work_file(kStartupLogFile), expected);
  // The settings are not written by the start-up; the ports folder is there for links.
  EXPECT_FALSE(QFile::exists(work_path(QStringLiteral("Korvalis_8.cfg"))));
  EXPECT_TRUE(QFileInfo(work_path(QStringLiteral("ports"))).isDir());
}

TEST_F(StartupTest, SavedSettingsSelectAddressAndModel) {
  // Port 0, address 17, model 0 (VAQ), voltage output, level-1 password "abc".
  t_common_setup s;
  s.com_num = 0;
  s.mod_addr = 17;
  s.dev_mode = 1;
  s.aout_mode = 1;
  s.pass_1 = QStringLiteral("abc");
  s.pass_2 = QStringLiteral("9387");
  ASSERT_TRUE(write_work(QStringLiteral("Korvalis_8.cfg"), settings_payload(s)));
  TMain_Form& f = start();
  EXPECT_EQ(common_setup.mod_addr, 17);
  EXPECT_EQ(common_setup.dev_mode, 1);
  EXPECT_EQ(f.ctl<QComboBox>("cmb_mod_addr")->currentText(), QStringLiteral("17"));
  // A level-1 password is set and nothing was entered: read only; without a configuration every
  // governed control is disabled.
  EXPECT_EQ(common_setup.acc_level, 0);
  for (const char* n : {"txt_vaq_meas_beg", "txt_vaq_phys_unit", "cmb_sens_type", "txt_dev_tag"})
    EXPECT_FALSE(f.ctl<QWidget>(QString::fromLatin1(n))->isEnabled()) << n;
  // The first page shown for a VAQ model is its own input page.
  EXPECT_EQ(f.pg_main()->currentWidget()->objectName(), QStringLiteral("tab_inp_vaq"));
  EXPECT_TRUE(f.pg_main()->isTabVisible(f.pg_main()->currentIndex()));
  EXPECT_TRUE(f.pg_calib()->isTabVisible(f.pg_calib()->currentIndex()));
}

// The service switch: only a valid container with at least one character opens the field.
TEST_F(StartupTest, SerialNumberSwitch) {
  struct t_case {
    const char* what;
    QByteArray bytes;  // empty: no file
    bool editable;
  };
  const QByteArray valid_x = QByteArray("x\x1a") + QByteArray::number(int('x') ^ 0x5555);
  const std::vector<t_case> cases = {
      {"no file", {}, false},
      {"empty payload",
       QByteArray("\x1a"
                  "0"),
       false},
      {"empty file", QByteArray(""), false},
      {"damaged checksum",
       QByteArray("on\x1a"
                  "123"),
       false},
      {"checksum with a line break after it", valid_x + "\n", false},
      {"valid content", valid_x, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir().mkpath(cfg() + QStringLiteral("/Halvorn/Korvalis8"));
    QFile::remove(work_path(QStringLiteral("sn_chg.cfg")));
    if (!c.bytes.isEmpty() || QByteArray(c.what) == "empty file") {
      ASSERT_TRUE(write_bytes(work_path(QStringLiteral("sn_chg.cfg")), c.bytes));
    }
    TMain_Form& f = start();
    EXPECT_EQ(f.sn_editable, c.editable);
    EXPECT_EQ(f.ctl<QLineEdit>("txt_dev_sernum")->isReadOnly(), !c.editable);
    EXPECT_TRUE(startup_messages_.empty());
    form_.reset();
  }
}

// Two packs: the first by file name is used, whatever order the folder lists them in.
TEST_F(StartupTest, FirstLanguagePackByNameIsUsed) {
  init_texts();
  const int row = find_text_row(QStringLiteral("mesage_text_16"));
  ASSERT_GE(row, 0);
  auto pack = [&](const QString& off_line) {
    QStringList texts;
    for (const QString& t : lbl_txt) texts.append(t);
    texts[row] = off_line;
    return pack_file_bytes(texts, format_pack_checksum(pack_checksum(texts)));
  };
  ASSERT_TRUE(write_bytes(cwd() + QStringLiteral("/zz.lngpack"), pack(QStringLiteral("Offline Z"))));
  ASSERT_TRUE(write_bytes(cwd() + QStringLiteral("/aa.lngpack"), pack(QStringLiteral("Offline A"))));
  TMain_Form& f = start();
  EXPECT_EQ(trimmed_panel(f, 0), QStringLiteral("Offline A"));
  EXPECT_EQ(startup_log, QStringLiteral("no custom logo\r\nno custom icon\r\n"));
}

// A pack that names another work directory moves every work file there.
TEST_F(StartupTest, LanguagePackMovesWorkDirectory) {
  init_texts();
  const int row = find_text_row(QStringLiteral("app_data_path"));
  ASSERT_GE(row, 0);
  QStringList texts;
  for (const QString& t : lbl_txt) texts.append(t);
  texts[row] = QStringLiteral("\\Firma\\Werkzeug\\");
  ASSERT_TRUE(write_bytes(cwd() + QStringLiteral("/de.lngpack"),
                          pack_file_bytes(texts, format_pack_checksum(pack_checksum(texts)))));
  start();
  EXPECT_EQ(work_dir, QStringLiteral("\\Firma\\Werkzeug"));
  EXPECT_TRUE(QFile::exists(cfg() + QStringLiteral("/Firma/Werkzeug/Korvalis_init.log")));
}

TEST_F(StartupTest, LogoLoadsAndDamagedIconIsLogged) {
  QImage logo(40, 20, QImage::Format_RGB32);
  logo.fill(Qt::darkCyan);
  ASSERT_TRUE(logo.save(cwd() + QStringLiteral("/kvl_logo.png")));
  ASSERT_TRUE(write_bytes(cwd() + QStringLiteral("/main_f.ico"), QByteArray("this is no icon")));
  TMain_Form& f = start();
  EXPECT_TRUE(f.init_complete);
  const QStringList lines = startup_log.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << startup_log.toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("language pack file not found"));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(". Icon file load failed!"))) << lines[1].toStdString();
  EXPECT_GT(lines[1].size(), int(qstrlen(". Icon file load failed!")));  // the reader's own text first
  // The logo sits in Image1, scaled proportionally (2:1) into the space it has.
  f.show();
  QCoreApplication::processEvents();
  const QPixmap shown = f.ctl<QLabel>("Image1")->pixmap();
  ASSERT_FALSE(shown.isNull());
  EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.1);
  EXPECT_LE(shown.width(), f.ctl<QLabel>("Image1")->width());
}

TEST_F(StartupTest, ValidIconBecomesWindowIcon) {
  QImage icon(32, 32, QImage::Format_ARGB32);
  icon.fill(Qt::red);
  if (!icon.save(cwd() + QStringLiteral("/main_f.ico"), "ICO")) GTEST_SKIP() << "no ICO writer";
  TMain_Form& f = start();
  EXPECT_FALSE(f.windowIcon().isNull());
  EXPECT_EQ(startup_log, QStringLiteral("language pack file not found\r\nno custom logo\r\n"));
}

// The work directory cannot be created: the critical message, the program ends, nothing written.
TEST_F(StartupTest, WorkDirectoryFailureEndsWithoutWritingSettings) {
  ASSERT_TRUE(write_bytes(cfg() + QStringLiteral("/Halvorn"), QByteArray("a file in the way")));
  TMain_Form& f = start();
  EXPECT_TRUE(f.startup_failed);
  EXPECT_FALSE(f.init_complete);
  ASSERT_EQ(startup_messages_.size(), 1u);
  EXPECT_EQ(startup_messages_[0].form_mode, form_error);
  EXPECT_EQ(startup_messages_[0].message,
            QStringLiteral("Critical error! Cannot create work directory. Check your access rights. Must close."));
  EXPECT_FALSE(f.Timer1()->isActive());
  // Closing now asks nothing and writes nothing.
  dlg_auto_answer none;
  EXPECT_TRUE(f.FormClose());
  EXPECT_TRUE(none.shown().empty());
  QStringList files;
  for (const QFileInfo& fi : QDir(cfg()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) files << fi.fileName();
  EXPECT_EQ(files, QStringList{QStringLiteral("Halvorn")});
  EXPECT_TRUE(QFileInfo(cfg() + QStringLiteral("/Halvorn")).isFile());
}

// File-layer errors after start-up go to the plain message box with the system's error text.
TEST_F(StartupTest, FileErrorsShowThePlainMessageBox) {
  start();
  ASSERT_TRUE(QDir().mkpath(cfg() + QStringLiteral("/Halvorn/Korvalis8/Korvalis_8.cfg")));  // a folder in the way
  EXPECT_FALSE(save_settings());
  ASSERT_EQ(critical_.size(), 1);
  EXPECT_TRUE(critical_[0].contains(QStringLiteral("Korvalis_8.cfg"))) << critical_[0].toStdString();
}

// The whole way a technician goes: start with saved settings, the simulated transmitter on COM5,
// password, read the device, go on-line. The pages are saved as pictures on the way (for the
// README: KVL_SCREENSHOT_DIR=docs/screenshots; otherwise into the build folder).
TEST_F(StartupTest, ReadAndGoOnLineWithTheSimulator) {
  const QString wd = cfg() + QStringLiteral("/Halvorn/Korvalis8");
  QDir().mkpath(wd);
  test::SimProcess sim;
  std::string why;
  ASSERT_TRUE(
      sim.start({"--workdir", wd.toStdString(), "--com", "5", "--device",
                 "addr=1,model=VAQ21,serial=20731402,tag=TT-104,text=Kessel%203%20Vorlauf%0D%0AMontage%2003%2F2026",
                 "--exec", "input 1 620"},
                &why))
      << why;
  t_common_setup s;
  s.com_num = 5;
  s.mod_addr = 1;
  s.dev_mode = model_bit(m_vaq21);
  s.pass_2 = QStringLiteral("9387");
  ASSERT_TRUE(write_work(QStringLiteral("Korvalis_8.cfg"), settings_payload(s)));

  ASSERT_TRUE(sim.ok("set 1 1115 25197 29281 8224 8224"));  // unit text "mbar    "
  ASSERT_TRUE(apply_visual_style(QStringLiteral("Aqua Light Slate")));  // the program's look
  struct restore_style {
    ~restore_style() { apply_visual_style(QStringLiteral("Windows")); }
  } restore_look;

  TMain_Form& f = start();
  f.resize(1109, 629 + 60);
  f.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(f.ctl<QComboBox>("cmb_com_num")->currentText(), QStringLiteral("COM5"));

  QString dir = qEnvironmentVariable("KVL_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QStringLiteral(KVL_BUILD_DIR "/screenshots/readme");
  if (QDir::isRelativePath(dir)) dir = old_cwd_ + QLatin1Char('/') + dir;
  ASSERT_TRUE(QDir().mkpath(dir));
  auto shot = [&](const char* page, const char* file) {
    if (page) {
      EXPECT_TRUE(f.select_page(QString::fromLatin1(page))) << page;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(file))) << file;
  };
  shot(nullptr, "start_off_line.png");

  // Level 2, then the device is read.
  common_setup.current_pass = QStringLiteral("9387");
  {
    dlg_auto_answer answers({kDlgConfirm});
    f.ctl<QPushButton>("cmd_read_param")->click();
    EXPECT_EQ(answers.last().message, msg_text(74));
  }
  EXPECT_TRUE(common_setup.cfg_loaded);
  EXPECT_EQ(common_setup.acc_level, 2);
  EXPECT_EQ(f.ctl<QLineEdit>("txt_dev_sernum")->text(), QStringLiteral("20731402"));
  shot("tab_inp_vaq", "page_input.png");
  shot("tab_alarms", "page_alarms.png");
  shot("tab_monitoring", "page_monitoring.png");
  EXPECT_TRUE(f.select_page(QStringLiteral("tab_kennung")));
  EXPECT_TRUE(f.ctl<QPlainTextEdit>("mem_dev_memo")->toPlainText().startsWith(QStringLiteral("Kessel 3 Vorlauf")));
  f.select_page(QStringLiteral("tab_calib"));
  shot("tab_cal_pt100", "page_calibration.png");

  // On-line: the polling fills the page shown (measurement, then status).
  auto run_for = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(20);
    }
  };
  f.ctl<QCheckBox>("chk_off_line")->click();
  run_for(300);
  EXPECT_TRUE(f.select_page(QStringLiteral("tab_online")));
  run_for(3200);
  EXPECT_FALSE(f.ctl<QCheckBox>("chk_off_line")->isChecked());
  EXPECT_EQ(f.status_panel(0)->text().trimmed(), msg_text(21).trimmed());
  EXPECT_FALSE(f.ctl<QLabel>("pnl_ol_meas")->text().isEmpty());
  shot(nullptr, "page_measurement.png");
  EXPECT_TRUE(f.select_page(QStringLiteral("tab_status")));
  run_for(1500);
  shot(nullptr, "page_status.png");

  // The end: one question, settings saved, port given back.
  dlg_auto_answer yes({kDlgConfirm});
  f.close();
  EXPECT_EQ(questions(yes.shown(), msg_text(50)), 1);
  EXPECT_FALSE(f.Timer1()->isActive());
}

}  // namespace
}  // namespace kvl::shell_test
