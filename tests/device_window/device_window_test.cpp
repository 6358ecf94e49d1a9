// Reading and programming through the real main window (offscreen), started as the program
// starts it, with the simulator's line linked as COM5 in the work directory's ports folder: the
// buttons and menu items, the identity and status panels, the controls and the memo, the
// messages, and the port and address selectors.
#include <gtest/gtest.h>

#include "../device/device_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "device/read_device.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/main_form.h"

namespace kvl {
namespace {

using shape = test::req_shape;

class DeviceWindow : public test::DeviceWindowTest {
 protected:
  static void pick(QComboBox* c, const QString& text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
  }
  QPlainTextEdit* memo() const { return form_->ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo")); }
  void trigger(const char* action) {
    auto* a = form_->ctl<QAction>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->setEnabled(true);  // the access level is not the point here
    a->trigger();
  }
  void click(const char* button) {
    auto* b = form_->ctl<QPushButton>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->setEnabled(true);
    b->click();
  }
  std::vector<shape> writes() { return test::request_shapes(sim_, 16); }
};

TEST_F(DeviceWindow, ReadButtonShowsTheDeviceInTheWindow) {
  start_sim({"addr=1,model=VAQ21,serial=SN424242,tag=KESSEL-3,text=Kessel%203%0D%0AHalle%20B,fw=413"});
  ASSERT_NE(common_setup.dev_mode, model_bit(m_vaq21));

  click("cmd_read_param");

  EXPECT_EQ(shown(), QStringList{msg_text(74)});
  EXPECT_EQ(answers_->last().form_mode, form_info);
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_vaq21));
  EXPECT_EQ(label("pnl_dev_type"), "VAQ21");  // the window switched to the device's model
  EXPECT_EQ(label("pnl_ser_num"), "SN424242");
  EXPECT_EQ(label("pnl_tag_num"), "KESSEL-3");
  EXPECT_EQ(label("pnl_fw_version"), "4.13");
  EXPECT_EQ(label("pnl_param_crc"), QString::number(common_setup.param_crc));
  EXPECT_EQ(common_setup.param_crc, param_crc_of(dev_regs, 140));
  EXPECT_EQ(panel(1), "    ");
  // The bound controls and the memo show the set just read.
  EXPECT_EQ(edit("txt_dev_sernum"), "SN424242");
  EXPECT_EQ(edit("txt_dev_tag"), "KESSEL-3");
  EXPECT_EQ(memo()->toPlainText().replace("\r\n", "\n"), "Kessel 3\nHalle B");
  EXPECT_EQ(memo()->document()->blockCount(), 2);
  EXPECT_FALSE(common_setup.comment_chg);
  // The polling runs again, the port is closed, the cursor is normal.
  EXPECT_TRUE(form_->Timer1()->isActive());
  EXPECT_FALSE(modb_serial.is_open());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // The restore point of this device was written.
  EXPECT_TRUE(work_file_exists("\\VAQ21_SN424242"));
}

TEST_F(DeviceWindow, MenuReadOfAnUnknownDeviceOrFirmwareOnlyTellsTheStatusBar) {
  struct row {
    const char* spec;
    int text;
    const char* fw;
  };
  for (const row& r : {row{"addr=1,model=QOR21,code=115", 17, nullptr}, row{"addr=1,model=QOR20,fw=399", 18, "3.99"}}) {
    SCOPED_TRACE(r.spec);
    sim_.stop();
    start_sim({r.spec});
    answers_->clear();
    const int model = common_setup.dev_mode;
    trigger("menm_dev_read");
    EXPECT_TRUE(shown().isEmpty()) << shown().join('/').toStdString();
    EXPECT_EQ(panel(1), "    " + msg_text(r.text));
    if (r.fw) {
      EXPECT_EQ(label("pnl_fw_version"), r.fw);
    }
    EXPECT_EQ(common_setup.dev_mode, model);
    EXPECT_FALSE(common_setup.cfg_loaded);
    EXPECT_TRUE(form_->Timer1()->isActive());
  }
}

TEST_F(DeviceWindow, ReadFailuresAreReported) {
  start_sim({"addr=1,model=QOR21"});
  ASSERT_TRUE(sim_.ok("fault 1 silence count=1"));
  click("cmd_read_param");
  // The message of the device layer first, then which port and address did not answer.
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown()[0].startsWith(msg_text(73))) << shown()[0].toStdString();
  EXPECT_TRUE(shown()[0].contains(QStringLiteral("COM5"))) << shown()[0].toStdString();
  EXPECT_TRUE(shown()[0].contains(QStringLiteral("Adresse 1"))) << shown()[0].toStdString();
  EXPECT_EQ(answers_->last().form_mode, form_error);

  answers_->clear();
  ASSERT_TRUE(sim_.vanish());
  click("cmd_read_param");
  ASSERT_EQ(shown().size(), 1);
  EXPECT_TRUE(shown()[0].startsWith(msg_text(78))) << shown()[0].toStdString();
  EXPECT_TRUE(shown()[0].contains(QStringLiteral("COM5"))) << shown()[0].toStdString();
  EXPECT_TRUE(form_->Timer1()->isActive());
}

TEST_F(DeviceWindow, ProgrammingSendsTheMemoAndTheEdits) {
  start_sim({"addr=1,model=KYR-DX,serial=ABCD0001,text=alt"});
  click("cmd_read_param");
  ASSERT_EQ(shown(), QStringList{msg_text(74)});
  ASSERT_EQ(common_setup.dev_mode, model_bit(m_kyr_dx));
  answers_->clear();
  sim_.clear_log();

  // The user edits the description and a parameter.
  memo()->setFocus();
  memo()->setPlainText(u"Schaltschrank 4\nFeld 2"_qs);
  common_setup.comment_chg = true;
  dev_regs[kParamBase + 97] = 1234;

  click("cmd_save_prog");

  EXPECT_EQ(shown(), (QStringList{msg_text(24), msg_text(29)}));
  EXPECT_EQ(writes(), (std::vector<shape>{{16, 1070, 53}, {16, 56, 1}, {16, 2000, 12}}));
  EXPECT_EQ(sim_.regs(1, kParamBase + 97)[0], 1234);
  EXPECT_FALSE(common_setup.comment_chg);
  EXPECT_TRUE(form_->Timer1()->isActive());
  EXPECT_FALSE(ol_params_read);

  // Read back, the device tells the same description.
  answers_->clear();
  click("cmd_read_param");
  EXPECT_EQ(memo()->toPlainText().replace("\r\n", "\n"), u"Schaltschrank 4\nFeld 2"_qs);

  // With calibration, from the menu.
  answers_->clear();
  sim_.clear_log();
  trigger("menm_prog_cal");
  EXPECT_EQ(writes(), (std::vector<shape>{{16, 1000, 123}, {16, 56, 1}}));
  answers_->clear();
  sim_.clear_log();
  trigger("menm_prog_param");
  EXPECT_EQ(writes(), (std::vector<shape>{{16, 1070, 53}, {16, 56, 1}}));
}

TEST_F(DeviceWindow, SerialNumberSwitchOfTheRun) {
  start_sim({"addr=1,model=QOR21,serial=12345678"});
  click("cmd_read_param");
  pack_text(kParamBase + 123, 8, "87654321");
  form_->sn_editable = true;
  answers_->clear();
  sim_.clear_log();
  {
    dlg_auto_answer yes({kDlgConfirm, kDlgConfirm});
    click("cmd_save_prog");
    ASSERT_EQ(yes.shown().size(), 3u);
    EXPECT_TRUE(yes.shown()[1].message.contains("12345678"));
    EXPECT_TRUE(yes.shown()[1].message.contains("87654321"));
  }
  EXPECT_EQ(writes(), (std::vector<shape>{{16, 1070, 53}, {16, 1123, 4}, {16, 56, 1}}));
}

TEST_F(DeviceWindow, JumperMismatchIsRefused) {
  start_sim({"addr=1,model=QOR21,output=current"});
  click("cmd_read_param");
  ASSERT_EQ(common_setup.aout_mode, 0);
  ASSERT_TRUE(sim_.ok("jumper 1 voltage"));
  answers_->clear();
  sim_.clear_log();
  click("cmd_save_prog");
  EXPECT_EQ(shown(), (QStringList{msg_text(24), msg_text(25)}));
  EXPECT_TRUE(writes().empty());
}

TEST_F(DeviceWindow, PortAndAddressSelectors) {
  start_sim({"addr=1,model=QOR21"});
  QComboBox* com = combo("cmb_com_num");
  EXPECT_EQ(com->currentText(), "COM5");
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("cmd_read_param"))->isEnabled());

  // A configured port that is not in the list: no selection, no read command.
  common_setup.com_num = 77;
  form_->fill_com_list();
  EXPECT_EQ(com->currentIndex(), -1);
  EXPECT_EQ(form_->com_num_from_list(), 0);
  form_->cmb_com_numClick();
  EXPECT_EQ(common_setup.com_num, 0);
  EXPECT_FALSE(form_->ctl<QWidget>(QStringLiteral("cmd_read_param"))->isEnabled());

  // The list is rebuilt when the user enters the box with the keyboard: a vanished line drops
  // out, and read and program are off while the box shows no port.
  pick(com, "COM5");
  form_->cmb_com_numClick();
  EXPECT_EQ(common_setup.com_num, kCom);
  ASSERT_TRUE(sim_.vanish());
  QFocusEvent tab_in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(com, &tab_in);
  EXPECT_EQ(com->findText("COM5"), -1);
  EXPECT_EQ(com->currentIndex(), -1);
  EXPECT_EQ(common_setup.com_num, kCom);  // the setting stays until the user picks another
  EXPECT_FALSE(form_->ctl<QWidget>(QStringLiteral("cmd_read_param"))->isEnabled());
  EXPECT_FALSE(form_->ctl<QWidget>(QStringLiteral("cmd_save_prog"))->isEnabled());

  // The line is back. Focus returning when a list closes or the window is activated rebuilds
  // nothing (that rebuild used to throw away the port just picked); opening the list does, and
  // the configured port is chosen again.
  ASSERT_TRUE(sim_.ok("reopen"));
  for (Qt::FocusReason r : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
    QFocusEvent in(QEvent::FocusIn, r);
    QApplication::sendEvent(com, &in);
    EXPECT_EQ(com->findText("COM5"), -1) << r;
  }
  com->showPopup();
  com->hidePopup();
  EXPECT_EQ(com->currentText(), "COM5");
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("cmd_read_param"))->isEnabled());

  // The address list: item index + 1.
  QComboBox* addr = combo("cmb_mod_addr");
  ASSERT_EQ(addr->count(), 247);
  addr->setCurrentIndex(46);
  form_->cmb_mod_addrClick();
  EXPECT_EQ(common_setup.mod_addr, 47);
  addr->setCurrentIndex(246);
  form_->cmb_mod_addrClick();
  EXPECT_EQ(common_setup.mod_addr, 247);
}

TEST_F(DeviceWindow, SelectComItemRules) {
  QComboBox c;
  TMain_Form::select_com_item(&c, 3);  // empty list: unchanged
  EXPECT_EQ(c.currentIndex(), -1);
  c.addItems({"COM1", "COM3", "COM12"});
  TMain_Form::select_com_item(&c, 12);
  EXPECT_EQ(c.currentText(), "COM12");
  TMain_Form::select_com_item(&c, 2);
  EXPECT_EQ(c.currentIndex(), -1);
  TMain_Form::select_com_item(&c, 1);
  EXPECT_EQ(c.currentIndex(), 0);
}

}  // namespace
}  // namespace kvl
