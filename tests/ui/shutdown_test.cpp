// The end of the program (closing the window, "Exit") with its questions, and the shell's menu
// commands: passwords, the basic-language export.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "shell_fixture.h"
#include "storage/config_file.h"
#include "storage/settings.h"
#include "texts/lang_pack.h"
#include "ui/about_box.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"

namespace kvl::shell_test {
namespace {

const QString kEnd = QStringLiteral("Programm beenden?");

class ShutdownTest : public ShellTest {
 protected:
  QString settings_path() const { return work_path(QStringLiteral("Korvalis_8.cfg")); }
  // Sends the window a close request (close box, Alt+F4); true when it was accepted.
  static bool request_close(TMain_Form& f) {
    QCloseEvent e;
    QApplication::sendEvent(&f, &e);
    return e.isAccepted();
  }
  // A device was read (compare_str is the block read) and then a parameter was edited.
  static void read_then_edit() {
    common_setup.cfg_loaded = true;
    common_setup.compare_str = param_block_text();
    dev_regs[kParamBase + 3] += 1;
  }
};

TEST_F(ShutdownTest, CloseWithNothingReadAsksOnlyTheEndQuestion) {
  TMain_Form& f = start();
  {
    // Refused: the window stays, polling goes on, nothing is saved.
    dlg_auto_answer cancel({kDlgCancel});
    EXPECT_FALSE(request_close(f));
    ASSERT_EQ(cancel.shown().size(), 1u);
    EXPECT_EQ(questions(cancel.shown(), kEnd), 1);
    EXPECT_TRUE(f.Timer1()->isActive());
    EXPECT_FALSE(QFile::exists(settings_path()));
  }
  {
    common_setup.mod_addr = 42;
    dlg_auto_answer yes({kDlgConfirm});
    EXPECT_TRUE(request_close(f));
    ASSERT_EQ(yes.shown().size(), 1u);
    EXPECT_EQ(questions(yes.shown(), kEnd), 1);
    EXPECT_FALSE(f.Timer1()->isActive());
    // The settings of this run are saved.
    t_common_setup back;
    apply_settings_payload(read_work_file(kSettingsFile), back);
    EXPECT_EQ(back.mod_addr, 42);
  }
}

TEST_F(ShutdownTest, UnsavedEditIsAskedFirstAndCancellingKeepsTheWindow) {
  TMain_Form& f = start();
  read_then_edit();
  {
    dlg_auto_answer cancel({kDlgCancel});
    EXPECT_FALSE(request_close(f));
    ASSERT_EQ(cancel.shown().size(), 1u);  // text 76 only, no end question
    EXPECT_EQ(cancel.shown()[0].message, msg_text(76));
    EXPECT_TRUE(f.Timer1()->isActive());
  }
  {
    dlg_auto_answer yes_then_no({kDlgConfirm, kDlgCancel});
    EXPECT_FALSE(request_close(f));
    ASSERT_EQ(yes_then_no.shown().size(), 2u);
    EXPECT_EQ(yes_then_no.shown()[0].message, msg_text(76));
    EXPECT_EQ(yes_then_no.shown()[1].message, kEnd);
    EXPECT_TRUE(f.Timer1()->isActive());
    EXPECT_FALSE(QFile::exists(settings_path()));
  }
  {
    dlg_auto_answer both({kDlgConfirm, kDlgConfirm});
    EXPECT_TRUE(request_close(f));
    EXPECT_EQ(both.shown().size(), 2u);
    EXPECT_TRUE(QFile::exists(settings_path()));
  }
}

TEST_F(ShutdownTest, ExitAsksTheEndQuestionOnce) {
  TMain_Form& f = start();
  QAction* exit = f.ctl<QAction>("menm_exit");
  ASSERT_NE(exit, nullptr);
  {
    dlg_auto_answer no({kDlgCancel});
    exit->trigger();
    EXPECT_EQ(no.shown().size(), 1u);
    EXPECT_FALSE(f.exit_confirmed);
    EXPECT_TRUE(f.Timer1()->isActive());
    EXPECT_FALSE(QFile::exists(settings_path()));
  }
  dlg_auto_answer yes({kDlgConfirm});
  exit->trigger();
  EXPECT_TRUE(f.exit_confirmed);
  EXPECT_FALSE(f.Timer1()->isActive());
  EXPECT_TRUE(QFile::exists(settings_path()));
  // The window closing afterwards does not ask a second time.
  EXPECT_TRUE(request_close(f));
  EXPECT_EQ(questions(yes.shown(), kEnd), 1);
  EXPECT_EQ(yes.shown().size(), 1u);
}

// "Exit" from the running program: the event loop ends right after the one question.
TEST_F(ShutdownTest, ConfirmedExitEndsTheEventLoop) {
  TMain_Form& f = start();
  f.show();
  dlg_auto_answer yes({kDlgConfirm});
  QTimer::singleShot(0, f.ctl<QAction>("menm_exit"), &QAction::trigger);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
  guard.start(5000);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(yes.shown().size(), 1u);
  EXPECT_TRUE(f.exit_confirmed);
  EXPECT_TRUE(QFile::exists(settings_path()));
}

// Runs a menu item whose handler shows a modal dialog; `act` works in the open dialog.
template <class Dialog>
void with_dialog(QAction* item, std::function<void(Dialog&)> act) {
  bool acted = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (d) {
      acted = true;
      act(*d);
    } else if (QWidget* m = QApplication::activeModalWidget()) {
      m->close();
    }
  });
  item->trigger();
  EXPECT_TRUE(acted);
}

TEST_F(ShutdownTest, PasswordEntryAndChangeUpdateTheAccessState) {
  TMain_Form& f = start();
  common_setup.cfg_loaded = true;  // a configuration is present
  auto enter = [&](const QString& pass) {
    with_dialog<Tpass_enter>(f.ctl<QAction>("menm_enter_pass"), [&](Tpass_enter& d) {
      d.txt_pass->setText(pass);
      d.cmd_ok->click();
    });
  };
  enter(QStringLiteral("9387"));
  EXPECT_EQ(common_setup.acc_level, 2);
  EXPECT_EQ(f.status_panel(2)->text().trimmed(), msg_text(43).trimmed());
  enter(QStringLiteral("wrong"));
  EXPECT_EQ(common_setup.acc_level, 0);
  EXPECT_EQ(f.status_panel(2)->text().trimmed(), msg_text(41).trimmed());

  // Level 2 password changed to "neu": the entry "wrong" stays level 0, the new one gives 2.
  dlg_auto_answer record;
  with_dialog<Tpass_chg>(f.ctl<QAction>("menm_set_pass_2"), [&](Tpass_chg& d) {
    d.txt_curr_pass->setText(QStringLiteral("9387"));
    d.txt_pass_1->setText(QStringLiteral("neu"));
    d.txt_pass_2->setText(QStringLiteral("neu"));
    d.cmd_ok->click();
  });
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("neu"));
  EXPECT_EQ(record.last().message, msg_text(89));
  t_common_setup saved;
  apply_settings_payload(read_work_file(kSettingsFile), saved);
  EXPECT_EQ(saved.pass_2, QStringLiteral("neu"));
  enter(QStringLiteral("neu"));
  EXPECT_EQ(common_setup.acc_level, 2);
}

TEST_F(ShutdownTest, AboutBoxOpensWithItsTexts) {
  TMain_Form& f = start();
  QString caption, product;
  with_dialog<TAboutBox>(f.ctl<QAction>("menm_about"), [&](TAboutBox& d) {
    caption = d.windowTitle();
    product = d.lbl_prod_name->text();
    d.xOKButton->click();
  });
  EXPECT_EQ(caption, QStringLiteral("About..."));
  EXPECT_EQ(product, QStringLiteral("Korvalis 8"));
}

TEST_F(ShutdownTest, BasicLanguageExportWritesFileOrReportsTheError) {
  TMain_Form& f = start();
  auto* button = f.ctl<QPushButton>("cmd_basic_lng");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isVisible());
  f.cmd_basic_lngClick();
  const QString path = cwd() + QStringLiteral("/kvl_basic_lng.txt");
  ASSERT_TRUE(QFileInfo(path).isFile());
  EXPECT_GT(QFileInfo(path).size(), 640 * 2);
  EXPECT_TRUE(critical_.isEmpty());
  // A folder where the file should go: the system's error in the plain message box.
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkpath(path));
  f.cmd_basic_lngClick();
  EXPECT_EQ(critical_.size(), 1);
}

}  // namespace
}  // namespace kvl::shell_test
