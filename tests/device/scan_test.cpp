// Bus scan: the walk over the addresses against a simulated bus (rows, stop, continue, the end
// of the search, a port that does not open) and the scan dialog driven like a user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <functional>
#include <map>

#include "device/bus_scan.h"
#include "device_fixture.h"
#include "texts/text_table.h"
#include "ui/scan_devices.h"

namespace kvl {
namespace {

// Three devices on the bus: a VAQ21, a KYR-DX and a device code the tool does not know.
const std::vector<std::string> kBus = {
    "addr=1,model=VAQ21,serial=SN000001,tag=TAG-A",
    "addr=3,model=KYR-DX,serial=SN000003,tag=TAG-C",
    "addr=5,model=QOR20,code=99,serial=SN000005,tag=TAG-E",
};

class ScanWalk : public test::DeviceSimTest {
 protected:
  void SetUp() override {
    test::DeviceSimTest::SetUp();
    init_texts();
    scan_setup = t_scan_settings{};
    hooks_.captions = [this] { ++captions_; };
    hooks_.add_row = [this](const t_scan_row& r) { rows_.push_back(r); };
    hooks_.port_failed = [this] { ++port_failures_; };
    hooks_.restart = [this] {
      ++restarts_;
      rows_.clear();
    };
    // The pause between two addresses: what the user does while the walk waits.
    hooks_.pause = [this] {
      if (auto it = at_pause_.find(st_.curr_addr); it != at_pause_.end()) it->second();
    };
  }
  void run() { scan_control(st_, modb_serial, kCom, ol_regs, hooks_); }
  // The user presses the start/stop/continue button during the pause after address `addr`.
  void press_at(int addr) {
    at_pause_[addr] = [this] { run(); };
  }
  // Addresses asked for their identification, in order.
  std::vector<int> asked() {
    std::vector<int> a;
    for (const auto& e : requests())
      if (e.fn == 3 && e.start == 0) a.push_back(e.addr);
    return a;
  }

  t_scan_state st_;
  t_scan_hooks hooks_;
  std::map<int, std::function<void()>> at_pause_;
  std::vector<t_scan_row> rows_;
  int captions_ = 0, port_failures_ = 0, restarts_ = 0;
};

TEST_F(ScanWalk, StopAndContinueListsEveryAnsweringDevice) {
  start_sim(kBus);
  press_at(3);
  run();
  EXPECT_EQ(st_.curr_stat, 0);
  EXPECT_EQ(st_.curr_addr, 4);  // the next address to ask
  EXPECT_EQ(scan_caption_of(st_), scan_caption::resume);
  EXPECT_FALSE(scan_status_finished(st_));
  EXPECT_EQ(asked(), (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(rows_.size(), 2u);
  EXPECT_EQ(rows_[0].addr, 1);
  EXPECT_EQ(rows_[0].mode, "VAQ21");
  EXPECT_EQ(rows_[0].ser_num, "SN000001");
  EXPECT_EQ(rows_[0].tag, "TAG-A   ");
  EXPECT_EQ(rows_[1].mode, "KYR-DX");
  EXPECT_FALSE(modb_serial.is_open());

  // Continue: from address 4 on; stop after 6.
  sim_.clear_log();
  at_pause_.clear();
  press_at(6);
  run();
  EXPECT_EQ(asked(), (std::vector<int>{4, 5, 6}));
  ASSERT_EQ(rows_.size(), 3u);
  EXPECT_EQ(rows_[2].addr, 5);
  EXPECT_EQ(rows_[2].mode, "unknown");
  EXPECT_TRUE(rows_[2].ser_num.isEmpty());
  EXPECT_TRUE(rows_[2].tag.isEmpty());
  // Each address: identification, then the identity texts only for those that answered.
  int text_reads = 0;
  for (const auto& e : requests()) {
    if (e.start != kScanTextStart) continue;
    ++text_reads;
    EXPECT_EQ(e.count, kScanTextRegs);
  }
  EXPECT_EQ(text_reads, 1);
  EXPECT_EQ(port_failures_, 0);
}

TEST_F(ScanWalk, StopAtTheFirstAddressShowsStartAndContinuesAtTheSecond) {
  start_sim(kBus);
  press_at(1);
  t_scan_state seen;
  hooks_.captions = [this, &seen] { seen = st_; };
  run();
  // The captions were shown while address 1 was being finished.
  EXPECT_EQ(scan_caption_of(seen), scan_caption::start);
  EXPECT_EQ(seen.curr_addr, 1);
  sim_.clear_log();
  at_pause_.clear();
  press_at(2);
  run();
  EXPECT_EQ(asked(), (std::vector<int>{2}));
}

TEST_F(ScanWalk, TheEndOfTheSearchAndANewSearch) {
  start_sim(kBus);
  // Stopped after 246, the search is not complete: 247 is still to ask.
  st_.curr_addr = 245;
  press_at(246);
  run();
  EXPECT_EQ(st_.curr_addr, 247);
  EXPECT_FALSE(scan_status_finished(st_));
  EXPECT_EQ(scan_caption_of(st_), scan_caption::resume);
  run();
  EXPECT_EQ(asked(), (std::vector<int>{245, 246, 247}));
  EXPECT_TRUE(scan_status_finished(st_));
  EXPECT_EQ(scan_caption_of(st_), scan_caption::start);
  EXPECT_EQ(st_.curr_stat, 0);

  // "Scan starten" after a complete search starts a new one at address 1 with an empty list.
  rows_.push_back(t_scan_row{});
  sim_.clear_log();
  at_pause_.clear();
  press_at(1);
  run();
  EXPECT_EQ(restarts_, 1);
  EXPECT_EQ(asked(), (std::vector<int>{1}));
  ASSERT_EQ(rows_.size(), 1u);
  EXPECT_EQ(rows_[0].addr, 1);
}

TEST_F(ScanWalk, StartWhileAStoppedWalkFinishesItsAddressGoesOnWithoutASecondWalk) {
  start_sim(kBus);
  at_pause_[1] = [this] {
    run();  // stop
    run();  // start again before the walk has left address 1
  };
  press_at(3);
  run();
  EXPECT_EQ(asked(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rows_.size(), 2u);
  EXPECT_FALSE(st_.walking);
}

TEST_F(ScanWalk, PortThatDoesNotOpenEndsTheWalk) {
  // No simulator: COM5 has no device behind it.
  run();
  EXPECT_EQ(port_failures_, 1);
  EXPECT_EQ(st_.curr_stat, 0);
  EXPECT_EQ(st_.curr_addr, 1);
  EXPECT_TRUE(rows_.empty());
}

// A range with a short time-out, on a bus with wire timing whose devices answer late: only
// the range is asked, a device that answers within the time-out is found, one that answers
// after it is not, and the port's own time-out is back afterwards.
TEST_F(ScanWalk, ARangeWithAShortTimeOutAsksOnlyTheRangeAndFindsWhatAnswersInTime) {
  struct scenario {
    int delay_ms;
    int timeout_ms;
    std::vector<int> found;
  };
  for (const scenario& c : {scenario{10, 60, {3, 5}}, scenario{80, 60, {}}}) {
    SCOPED_TRACE(testing::Message() << "device delay " << c.delay_ms << " ms, time-out " << c.timeout_ms << " ms");
    sim_.stop();
    start_sim(kBus, {"--timing", "--delay", std::to_string(c.delay_ms)});
    rows_.clear();
    st_ = scan_state_for(t_scan_settings{2, 6, c.timeout_ms, 0});
    std::vector<int> progress;
    hooks_.captions = [&] { progress.push_back(scan_progress_percent(st_)); };
    run();
    EXPECT_EQ(asked(), (std::vector<int>{2, 3, 4, 5, 6}));
    std::vector<int> found;
    for (const t_scan_row& r : rows_) found.push_back(r.addr);
    EXPECT_EQ(found, c.found);
    EXPECT_TRUE(scan_status_finished(st_));
    EXPECT_EQ(scan_caption_of(st_), scan_caption::start);
    EXPECT_EQ(progress, (std::vector<int>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(modb_serial.answer_timeout_setting(), 0);
  }
}

TEST(ScanSettings, FieldsAndChangesOfAnIdleWalk) {
  // The settings field: empty for the defaults, four numbers otherwise; anything damaged or out
  // of range reads as the defaults.
  EXPECT_EQ(scan_settings_field({}), "");
  EXPECT_EQ(scan_settings_field({10, 20, 60, 20}), "10,20,60,20");
  EXPECT_EQ(scan_settings_of("10,20,60,20"), (t_scan_settings{10, 20, 60, 20}));
  EXPECT_EQ(scan_settings_of(" 1 ,247,0,200"), t_scan_settings{});
  for (const char* bad : {"", "10,20,60", "10,20,60,20,1", "a,20,60,20", "0,20,60,20", "10,248,60,20", "20,10,60,20",
                          "1,2,-1,20", "1,2,10001,20", "1,2,60,10001"})
    EXPECT_EQ(scan_settings_of(QString::fromLatin1(bad)), t_scan_settings{}) << bad;
  EXPECT_FALSE(scan_settings_problem({20, 10, 0, 0}).isEmpty());
  EXPECT_TRUE(scan_settings_problem({10, 10, 0, 0}).isEmpty());

  // A walk stopped at 50 of 1..247 keeps its place when the new range still holds it, and starts
  // over at the new first address otherwise; a complete one always starts over.
  t_scan_state st = scan_state_for({});
  st.curr_addr = 50;
  EXPECT_FALSE(scan_apply_settings(st, {40, 60, 60, 20}));
  EXPECT_EQ(st.curr_addr, 50);
  EXPECT_EQ(st.last_addr, 60);
  EXPECT_EQ(st.timeout_ms, 60);
  EXPECT_EQ(scan_caption_of(st), scan_caption::resume);
  EXPECT_EQ(scan_progress_percent(st), 47);  // 10 of 21 asked
  EXPECT_TRUE(scan_apply_settings(st, {70, 80, 0, 20}));
  EXPECT_EQ(st.curr_addr, 70);
  EXPECT_EQ(scan_caption_of(st), scan_caption::start);
  st.finished = true;
  EXPECT_TRUE(scan_apply_settings(st, {70, 80, 0, 20}));
  EXPECT_FALSE(st.finished);
  EXPECT_EQ(scan_progress_percent(st), 0);
}

TEST(ScanCell, AddressOfAGridCell) {
  EXPECT_EQ(scan_cell_addr("17"), 17);
  EXPECT_EQ(scan_cell_addr(" 247 "), 247);
  EXPECT_EQ(scan_cell_addr("Adresse"), 1);
  EXPECT_EQ(scan_cell_addr(""), 1);
  EXPECT_EQ(scan_cell_addr("0"), 1);
  EXPECT_EQ(scan_cell_addr("300"), 1);
}

// ---------------------------------------------------------------------------------------------
// The dialog

void scan_test_app() { test::ensure_test_app("kvl_test_device"); }

class ScanDialog : public ScanWalk {
 protected:
  void SetUp() override {
    scan_test_app();
    ScanWalk::SetUp();
    dlg_ = &scan_devices();
    dlg_->set_grd_size();
    dlg_->start_over();
    dlg_->set_captions();
    dlg_->pause_ms = 5;
  }
  void TearDown() override {
    dlg_->hide();
    ScanWalk::TearDown();
  }
  // Presses the button like the user once the walk has reached `addr`.
  void click_when_at(int addr) {
    auto* t = new QTimer(dlg_);
    t->setInterval(1);
    QObject::connect(t, &QTimer::timeout, dlg_, [this, t, addr] {
      if (dlg_->curr_addr != addr) return;
      t->stop();
      t->deleteLater();
      dlg_->cmd_control->click();
    });
    t->start();
  }
  QString status() const { return dlg_->stb_panel_0->text(); }

  Tscan_devices* dlg_ = nullptr;
};

TEST_F(ScanDialog, ButtonStartsStopsAndContinues) {
  start_sim(kBus);
  EXPECT_EQ(dlg_->cmd_control->text(), "Scan starten");
  EXPECT_EQ(status(), "Aktuelle Adresse: 1");
  EXPECT_EQ(dlg_->grid_row_count(), 1);
  EXPECT_EQ(dlg_->grid_cell(0, 0), "Adresse");
  EXPECT_EQ(dlg_->grid_cell(3, 0), "Typ");

  click_when_at(3);
  dlg_->cmd_control->click();
  EXPECT_EQ(dlg_->curr_stat, 0);
  EXPECT_EQ(dlg_->cmd_control->text(), "Scan fortsetzen");
  EXPECT_EQ(status(), "Aktuelle Adresse: 3");
  ASSERT_EQ(dlg_->grid_row_count(), 3);
  EXPECT_EQ(dlg_->grid_cell(0, 1), "1");
  EXPECT_EQ(dlg_->grid_cell(1, 1), "SN000001");
  EXPECT_EQ(dlg_->grid_cell(3, 2), "KYR-DX");

  click_when_at(6);
  dlg_->cmd_control->click();
  ASSERT_EQ(dlg_->grid_row_count(), 4);
  EXPECT_EQ(dlg_->grid_cell(0, 3), "5");
  EXPECT_EQ(dlg_->grid_cell(3, 3), "unknown");
  EXPECT_EQ(dlg_->grid_cell(1, 3), "");

  // A double-click on the title row does nothing; one on a device row chooses it.
  dlg_->grd_devices->clearSelection();
  dlg_->grd_devicesDblClick();
  EXPECT_EQ(dlg_->result(), 0);
  dlg_->grd_devices->selectRow(1);
  dlg_->grd_devicesDblClick();
  EXPECT_EQ(dlg_->result(), 1);
  EXPECT_EQ(dlg_->selected_row, 2);
  EXPECT_EQ(dlg_->row_addr(dlg_->selected_row), 3);
}

TEST_F(ScanDialog, TheSettingsFieldsNarrowTheWalkAndAreLockedWhileItRuns) {
  start_sim(kBus);
  EXPECT_EQ(dlg_->edt_scan_timeout->text(), "automatisch");  // 0: the port's own time-out
  EXPECT_EQ(dlg_->edt_scan_pause->value(), 200);
  // The last address set below the first drags the first along: the range stays a range.
  dlg_->edt_scan_from->setValue(4);
  dlg_->edt_scan_to->setValue(2);
  EXPECT_EQ(dlg_->edt_scan_from->value(), 2);
  dlg_->edt_scan_to->setValue(5);
  dlg_->edt_scan_pause->setValue(5);
  EXPECT_EQ(scan_setup, (t_scan_settings{2, 5, 0, 5}));
  EXPECT_EQ(status(), "Aktuelle Adresse: 2");

  bool locked = false;
  auto* t = new QTimer(dlg_);
  t->setInterval(1);
  QObject::connect(t, &QTimer::timeout, dlg_, [&] {
    if (dlg_->curr_stat == 1) locked = !dlg_->edt_scan_from->isEnabled() && !dlg_->edt_scan_pause->isEnabled();
  });
  t->start();
  dlg_->cmd_control->click();
  t->stop();
  EXPECT_TRUE(locked);
  EXPECT_TRUE(dlg_->edt_scan_from->isEnabled());
  EXPECT_EQ(asked(), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_EQ(dlg_->grid_row_count(), 3);
  EXPECT_EQ(dlg_->grid_cell(0, 1), "3");
  EXPECT_EQ(dlg_->grid_cell(0, 2), "5");
  EXPECT_EQ(status(), "Suche abgeschlossen");
  EXPECT_EQ(dlg_->prb_scan->value(), 100);
  EXPECT_EQ(dlg_->cmd_control->text(), "Scan starten");
}

TEST_F(ScanDialog, AbortDuringTheWalkEndsItAfterTheAddress) {
  start_sim(kBus);
  auto* t = new QTimer(dlg_);
  t->setInterval(1);
  QObject::connect(t, &QTimer::timeout, dlg_, [this, t] {
    if (dlg_->curr_addr < 2) return;
    t->stop();
    t->deleteLater();
    dlg_->cmb_abort->click();
  });
  t->start();
  dlg_->show();
  dlg_->cmd_control->click();
  EXPECT_EQ(dlg_->result(), 2);
  EXPECT_FALSE(dlg_->isVisible());
  EXPECT_EQ(dlg_->curr_stat, 0);
  EXPECT_EQ(asked(), (std::vector<int>{1, 2}));
}

TEST_F(ScanDialog, PortThatDoesNotOpenShowsText78AndWhichPort) {
  // COM5 links to an adapter that is not plugged in.
  const QString link = tmp_.path() + "/ports/COM5";
  ASSERT_TRUE(QDir().mkpath(tmp_.path() + "/ports"));
  ASSERT_TRUE(QFile::link(tmp_.path() + "/gone/ttyUSB0", link));
  dlg_->cmd_control->click();
  ASSERT_EQ(msgs_.shown().size(), 1u);
  EXPECT_EQ(msgs_.shown()[0].form, form_error);
  EXPECT_EQ(msgs_.shown()[0].text, u"Serial Port kann nicht geöffnet werden. Funktion abgebrochen.\r\n"_qs + "COM5 (" +
                                       link +
                                       u") ist nicht vorhanden: Adapter nicht eingesteckt oder Gerätedatei fehlt."_qs);
  EXPECT_EQ(dlg_->cmd_control->text(), "Scan starten");
}

}  // namespace
}  // namespace kvl
