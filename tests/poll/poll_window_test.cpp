// Polling and the bus scan end to end: the real main window (offscreen) started as the program
// starts it, the simulator's line linked as COM5 in the work directory's ports folder, the polling
// cycles run by calling the timer's handler.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "device/polling.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"
#include "ui/scan_devices.h"
#include "ui/startup.h"
#include "window_sim_fixture.h"

namespace kvl {
namespace {

void poll_test_app() {
  test::ensure_test_app("kvl_test_poll");
  apply_visual_style(QStringLiteral("Windows"));
}

class PollWindow : public test::MainWindowSimTest {
 protected:
  void SetUp() override {
    poll_test_app();
    MainWindowSimTest::SetUp();
    if (HasFatalFailure()) return;
    form_->Timer1()->stop();  // the cycles are run by the test
  }

  // Starts the simulator on COM5, picks the port and goes on-line.
  void connect_sim(const std::vector<std::string>& devices) {
    ASSERT_TRUE(start_window_sim(devices));
    for (int a = 1; a <= 7; ++a) sim_.command("input " + std::to_string(a) + " 500");  // still values
    common_setup.com_num = kCom;
    form_->cmb_com_numEnter();  // the list is probed again and the port selected
    ASSERT_EQ(combo("cmb_com_num")->currentText(), "COM5");
    go_on_line();
  }
  void go_on_line() {
    off()->setChecked(false);
    form_->chk_off_lineClick();
    form_->Timer1()->stop();
  }
  void cycle() { form_->Timer1Timer(); }

  QCheckBox* off() const { return form_->ctl<QCheckBox>(QStringLiteral("chk_off_line")); }
  bool tab_visible(const char* name) const {
    auto* pg = form_->pg_main();
    return pg->isTabVisible(pg->indexOf(form_->ctl<QWidget>(QString::fromLatin1(name))));
  }
  // (function, start, count) of the requests the simulator saw since the last clear.
  std::vector<test::req_shape> shape() { return test::request_shapes(sim_); }
  static std::vector<std::tuple<int, int, int>> ident_and_params(int n) {
    return {{3, 0, 65}, {3, 1000, 125}, {3, 1125, n - 125}};
  }
};

TEST_F(PollWindow, OffLineSendsNothingAndLeavesThePortAlone) {
  connect_sim({"addr=1,model=VAQ21"});
  off()->setChecked(true);
  form_->chk_off_lineClick();
  form_->Timer1()->stop();
  sim_.clear_log();
  cycle();
  cycle();
  EXPECT_TRUE(sim_.log().empty());
  EXPECT_FALSE(modb_serial.is_open());
  EXPECT_EQ(panel(0), "    Off-Line Modus");
  EXPECT_FALSE(tab_visible("tab_online"));
  EXPECT_FALSE(tab_visible("tab_status"));
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("cmd_read_param"))->isEnabled());
}

TEST_F(PollWindow, FirstPollTakesOverTheDeviceAndShowsLiveValues) {
  connect_sim({"addr=1,model=VAQ21,serial=SN424242,tag=KESSEL-3"});
  EXPECT_TRUE(tab_visible("tab_online"));
  EXPECT_TRUE(form_->Timer1() != nullptr);
  ASSERT_FALSE(common_setup.cfg_loaded);
  sim_.clear_log();

  cycle();
  EXPECT_EQ(shape(), ident_and_params(140));
  EXPECT_EQ(panel(0), "    Verbunden");
  EXPECT_EQ(panel(1), "    ");
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_vaq21));
  EXPECT_TRUE(ol_params_read);
  EXPECT_FALSE(modb_serial.is_open());
  EXPECT_FALSE(poll_busy);
  // No parameter set was present: the device's set became the edited one.
  EXPECT_TRUE(common_setup.cfg_loaded);
  for (int r = 0; r < 140; ++r) ASSERT_EQ(dev_regs[1000 + r], ol_regs[1000 + r]) << r;
  EXPECT_EQ(label("pnl_ser_num"), "SN424242");
  EXPECT_EQ(label("pnl_tag_num"), "KESSEL-3");
  EXPECT_EQ(label("pnl_fw_version"), "4.12");

  // Later cycles read only the measurement block; values show while the online page is shown.
  ASSERT_TRUE(form_->select_page(QStringLiteral("tab_online")));
  sim_.clear_log();
  cycle();
  EXPECT_EQ(shape(), (std::vector<std::tuple<int, int, int>>{{3, 0, 65}}));
  const int meas = sim_.regs(1, kRegMeas)[0];
  EXPECT_EQ(label("pnl_ol_meas"), fmt_fixed(static_cast<std::int16_t>(meas), ol_status.decp_ol));
  const int bar = sim_.regs(1, kRegMeasBar)[0];
  EXPECT_EQ(form_->ctl<QSlider>(QStringLiteral("trk_ol_meas"))->value(), bar_position(bar / 10));
  EXPECT_FALSE(label("pnl_ol_out").isEmpty());
  EXPECT_EQ(label("xlbl_scale_out_10"), "20");
}

TEST_F(PollWindow, WithAConfigurationLoadedTheFirstPollLeavesTheSetAlone) {
  connect_sim({"addr=1,model=QOR21,serial=SN000777"});
  common_setup.cfg_loaded = true;
  dev_regs[1000 + 80] = 4321;
  cycle();
  EXPECT_EQ(panel(0), "    Verbunden");
  EXPECT_EQ(dev_regs[1000 + 80], 4321);
  EXPECT_EQ(label("pnl_ser_num"), "SN000777");
}

TEST_F(PollWindow, AnotherModelOnTheLineSwitchesTheWindow) {
  connect_sim({"addr=1,model=VAQ20"});
  ASSERT_TRUE(form_->select_page(QStringLiteral("tab_online")));
  cycle();
  ASSERT_EQ(common_setup.dev_mode, model_bit(m_vaq20));
  form_->select_page(QStringLiteral("tab_online"));
  cycle();
  EXPECT_FALSE(form_->ctl<QWidget>(QStringLiteral("pnl_ol_al4"))->isHidden());

  ASSERT_TRUE(sim_.ok("remove 1"));
  ASSERT_TRUE(sim_.ok("add addr=1,model=KYR-DX,output=voltage"));
  sim_.clear_log();
  cycle();
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_kyr_dx));
  EXPECT_EQ(common_setup.aout_mode, 1);
  EXPECT_EQ(shape(), ident_and_params(127));  // the new model's block size
  EXPECT_EQ(panel(0), "    Verbunden");
  // The online page is laid out for the new model: two alarms, voltage output.
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("pnl_ol_al4"))->isHidden());
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("pnl_ol_al3"))->isHidden());
  EXPECT_TRUE(form_->ctl<QWidget>(QStringLiteral("pnl_ol_comp"))->isHidden());
  EXPECT_EQ(label("xlbl_ol_bar_out_u"), "[V]");
}

TEST_F(PollWindow, UnpluggedDeviceGoesOffLineAfterFourCycles) {
  connect_sim({"addr=1,model=QOR20"});
  cycle();
  ASSERT_EQ(panel(0), "    Verbunden");
  ASSERT_TRUE(sim_.ok("fault 1 silence"));
  for (int k = 1; k <= 3; ++k) {
    cycle();
    EXPECT_EQ(panel(0), "    Verbindungsaufbau...") << k;
    // The status names the port and the address that do not answer.
    EXPECT_TRUE(panel(1).startsWith("    Keine Verbindung: ")) << k;
    EXPECT_TRUE(panel(1).contains("COM")) << panel(1).toStdString();
    EXPECT_FALSE(off()->isChecked()) << k;
    EXPECT_FALSE(ol_params_read);
  }
  cycle();
  EXPECT_TRUE(off()->isChecked());
  EXPECT_EQ(panel(0), "    Off-Line Modus");
  EXPECT_FALSE(tab_visible("tab_online"));
  EXPECT_EQ(poll_err_cnt, 0);
  EXPECT_FALSE(modb_serial.is_open());
  EXPECT_TRUE(answers_->shown().empty());  // polling never shows a message

  // Back on-line with the device answering again: the block is read anew.
  ASSERT_TRUE(sim_.ok("fault 1 clear"));
  go_on_line();
  sim_.clear_log();
  cycle();
  EXPECT_EQ(panel(0), "    Verbunden");
  EXPECT_EQ(shape(), ident_and_params(127));
}

TEST_F(PollWindow, VanishedPortGoesOffLineAtOnce) {
  connect_sim({"addr=1,model=QOR20"});
  cycle();
  ASSERT_EQ(panel(0), "    Verbunden");
  ASSERT_TRUE(sim_.vanish());
  cycle();
  EXPECT_TRUE(off()->isChecked());
  EXPECT_EQ(panel(0), "    Off-Line Modus");
  EXPECT_TRUE(panel(1).startsWith("    Schnittstelle nicht initialisiert: ")) << panel(1).toStdString();
  EXPECT_FALSE(ol_params_read);
  EXPECT_FALSE(poll_busy);
  EXPECT_FALSE(modb_serial.is_open());
}

// A second program holds the line: the window goes off-line and says why in a message (the
// status bar panel has no room for it), instead of the two programs taking turns on the bus.
TEST_F(PollWindow, PortHeldByAnotherProgramIsRefusedWithAMessage) {
  connect_sim({"addr=1,model=QOR20"});
  TModbSerial other;
  other.set_ports_dir(modb_serial.ports_dir());
  ASSERT_TRUE(other.claim_port(kCom));
  sim_.clear_log();
  cycle();
  EXPECT_TRUE(off()->isChecked());
  ASSERT_EQ(answers_->shown().size(), 1u);
  EXPECT_EQ(answers_->last().form_mode, form_error);
  EXPECT_TRUE(answers_->last().message.startsWith(msg_text(78)));
  EXPECT_TRUE(answers_->last().message.contains(QStringLiteral("anderen Programm")))
      << answers_->last().message.toStdString();
  EXPECT_TRUE(sim_.log().empty());
  // The whole status text is there for the pointer.
  EXPECT_TRUE(form_->status_panel(1)->toolTip().contains(QStringLiteral("anderen Programm")));

  // The other program is gone: on-line works again, and holds the line in its turn.
  other.release_claim();
  go_on_line();
  cycle();
  EXPECT_EQ(panel(0), "    Verbunden");
  EXPECT_FALSE(other.claim_port(kCom));
}

TEST_F(PollWindow, TheTimerRunsTheCycles) {
  connect_sim({"addr=1,model=QOR20"});
  form_->Timer1()->start();
  EXPECT_EQ(form_->Timer1()->interval(), 1000);
  EXPECT_TRUE(QTest::qWaitFor([this] { return panel(0) == "    Verbunden"; }, 3000));
  form_->Timer1()->stop();
  EXPECT_FALSE(poll_busy);
}

TEST_F(PollWindow, UnknownDeviceCountsAsFailureAndKeepsItsText) {
  connect_sim({"addr=1,model=QOR20,code=99"});
  cycle();
  EXPECT_EQ(panel(0), "    Keine Verbindung");
  EXPECT_EQ(panel(1), "    Gerät nicht kompatibel mit Korvalis 8");
  EXPECT_EQ(poll_err_cnt, 1);
}

TEST_F(PollWindow, ErrorMemoryResetWritesTheCurrentFlags) {
  connect_sim({"addr=1,model=QOR20"});
  ASSERT_TRUE(sim_.ok("errors 1 40"));  // bits 3 and 5
  ASSERT_TRUE(sim_.ok("errmem 1 1056"));  // bits 5 and 10
  cycle();  // the model change selects the first page
  ASSERT_TRUE(form_->select_page(QStringLiteral("tab_status")));
  cycle();
  auto checked = [this](const char* n) { return form_->ctl<QCheckBox>(QString::fromLatin1(n))->isChecked(); };
  EXPECT_TRUE(checked("chk_dev_err_1_a"));  // bit 3
  EXPECT_TRUE(checked("chk_dev_err_3_a"));  // bit 5
  EXPECT_FALSE(checked("chk_dev_err_2_a"));
  EXPECT_TRUE(checked("chk_dev_err_5_m"));  // bit 10
  EXPECT_TRUE(checked("chk_dev_err_1_m"));  // the memory collects the current flags
  EXPECT_FALSE(checked("chk_dev_err_2_m"));

  form_->ctl<QPushButton>(QStringLiteral("cmd_reset_errmem"))->click();
  form_->cmd_reset_errmemClick();  // the button may be locked by the access level
  EXPECT_TRUE(ol_status.reset_err_mem);
  sim_.clear_log();
  cycle();
  const auto log = sim_.log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].fn, 16);
  EXPECT_EQ(log[0].start, 6);
  EXPECT_EQ(log[0].values, std::vector<int>{40});
  EXPECT_EQ(log[1].start, 0);
  EXPECT_FALSE(ol_status.reset_err_mem);
  EXPECT_EQ(panel(0), "    Verbunden");
}

TEST_F(PollWindow, BusScanFindsStopsContinuesAndReadsTheChosenDevice) {
  connect_sim({"addr=1,model=QOR20,serial=SN000001", "addr=3,model=QOR21,serial=SN000003,tag=PUMPE-03",
               "addr=4,model=QOR20,code=99"});
  cycle();
  ASSERT_EQ(panel(0), "    Verbunden");
  ASSERT_TRUE(ol_params_read);
  Tscan_devices& dlg = scan_devices();
  // The pause between two addresses is where the user's clicks land; long enough that the
  // user's timer below gets its turn even on a busy machine.
  dlg.pause_ms = 40;

  // The user: start, stop once address 3 is done, continue, stop at 5, then double-click the
  // row of address 3.
  int step = 0;
  QStringList captions;
  QTimer user;
  user.setInterval(2);
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (!dlg.isVisible()) return;
    switch (step) {
      case 0:
        EXPECT_FALSE(form_->Timer1()->isActive());  // no polling while the dialog is open
        captions << dlg.cmd_control->text();
        step = 1;
        // The walk runs inside the click; a timer does not fire again inside its own handler,
        // so the click comes from a timer of its own.
        QTimer::singleShot(0, dlg.cmd_control, &QPushButton::click);
        return;
      case 1:
        if (dlg.curr_addr != 3) return;
        dlg.cmd_control->click();
        captions << dlg.cmd_control->text();
        step = 2;
        return;
      case 2:
        if (dlg.scan.walking) return;
        step = 3;
        QTimer::singleShot(0, dlg.cmd_control, &QPushButton::click);
        return;
      case 3:
        if (dlg.curr_addr != 5) return;
        dlg.cmd_control->click();
        step = 4;
        return;
      case 4: {
        if (dlg.scan.walking) return;
        captions << dlg.cmd_control->text() << dlg.stb_panel_0->text();
        user.stop();
        QTableWidget* grid = dlg.grd_devices;
        const QRect cell = grid->visualRect(grid->model()->index(1, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return;
      }
    }
  });
  user.start();
  // Whatever goes wrong, the dialog does not stay open for ever.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&dlg] {
    ADD_FAILURE() << "the scan dialog was still open; aborted";
    dlg.cmb_abort->click();
  });
  guard.start(30000);
  sim_.clear_log();
  form_->menm_connectedClick();
  user.stop();
  guard.stop();

  EXPECT_EQ(captions, (QStringList{"Scan starten", "Scan fortsetzen", "Scan fortsetzen", "Aktuelle Adresse: 5"}));
  ASSERT_EQ(dlg.grid_row_count(), 4);
  EXPECT_EQ(dlg.grid_cell(0, 2), "3");
  EXPECT_EQ(dlg.grid_cell(1, 2), "SN000003");
  EXPECT_EQ(dlg.grid_cell(2, 2), "PUMPE-03");
  EXPECT_EQ(dlg.grid_cell(3, 2), "QOR21");
  EXPECT_EQ(dlg.grid_cell(3, 3), "unknown");
  EXPECT_EQ(dlg.selected_row, 2);

  // The chosen device was read: address taken over, its set in dev_regs, message 74 shown.
  EXPECT_EQ(common_setup.mod_addr, 3);
  EXPECT_EQ(combo("cmb_mod_addr")->currentIndex(), 2);
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_qor21));
  EXPECT_EQ(unpack_text(dev_regs, 1123, 8), "SN000003");
  EXPECT_EQ(answers_->last().message, "Parameter ausgelesen");
  std::vector<int> asked;
  for (const auto& e : sim_.log())
    if (e.fn == 3 && e.start == 0 && e.count == 3) asked.push_back(e.addr);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5}));
  // Polling runs again and re-reads the parameter block.
  EXPECT_TRUE(form_->Timer1()->isActive());
  EXPECT_FALSE(ol_params_read);
}

TEST_F(PollWindow, BusScanAbortChoosesNothing) {
  connect_sim({"addr=1,model=QOR20"});
  Tscan_devices& dlg = scan_devices();
  dlg.pause_ms = 5;
  const int addr_before = common_setup.mod_addr;
  QTimer::singleShot(20, &dlg, [&dlg] { dlg.cmb_abort->click(); });
  sim_.clear_log();
  form_->menm_connectedClick();
  EXPECT_EQ(dlg.result(), 2);
  EXPECT_EQ(common_setup.mod_addr, addr_before);
  EXPECT_TRUE(sim_.log().empty());
  EXPECT_TRUE(form_->Timer1()->isActive());
}

}  // namespace
}  // namespace kvl
