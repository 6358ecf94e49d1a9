// The polling cycle against the simulator: the claim on the port while on-line (another program
// or a second instance of this one is refused between two cycles, and said so), giving the claim
// up when going off-line, on another port and on a vanished port, the port and address in the
// status texts, and taking the device's set over with the port closed.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "core/conversions.h"
#include "device/device_access.h"
#include "device/polling.h"
#include "device/read_device.h"
#include "device_fixture.h"
#include "texts/text_table.h"

namespace kvl::test {
namespace {

const QString kBusy =
    u") wird bereits von einem anderen Programm benutzt, vielleicht von einer zweiten Instanz dieses Programms."_qs;

class PollCycle : public DeviceSimTest {
 protected:
  void SetUp() override {
    DeviceSimTest::SetUp();
    common_setup.cfg_loaded = true;  // a set is loaded: the cycle leaves dev_regs alone
    ol_params_read = false;
    poll_err_cnt = 0;
    view_.apply = [this](const t_ui_update&) { ++applied_; };
    view_.online_page_shown = [] { return true; };
    other_.set_ports_dir(modb_serial.ports_dir());
  }
  void TearDown() override {
    other_.close_com();
    other_.release_claim();
    poll_release_port();
    DeviceSimTest::TearDown();
  }
  t_poll_cycle cycle() { return poll_cycle(false, view_); }
  QString com5() const { return "COM5 (" + QString::fromStdString(sim_.pty_path()); }

  t_poll_view view_;
  int applied_ = 0;
  TModbSerial other_;  // another program on the same machine
};

// Fault caught: the port given back after every cycle, so another program (or a second
// instance of this one) slips in between two cycles and the two take turns on the line.
TEST_F(PollCycle, OnLineTheClaimKeepsOtherProgramsOutBetweenCycles) {
  start_sim({"addr=1,model=QOR21"});
  ASSERT_EQ(cycle().outcome, poll_outcome::connected);
  EXPECT_FALSE(modb_serial.is_open());  // the line is closed between cycles ...
  EXPECT_EQ(modb_serial.claimed_port(), kCom);
  EXPECT_FALSE(other_.setup_port(kCom, 2, parity_even));  // ... but nobody else gets it
  EXPECT_EQ(other_.last_port_fault(), port_fault::busy);
  EXPECT_FALSE(other_.claim_port(kCom));

  const t_poll_cycle second = cycle();
  EXPECT_EQ(second.outcome, poll_outcome::connected);
  EXPECT_EQ(status_[0], msg_text(21));
  EXPECT_GT(applied_, 0);

  // The program's own operations still open the port under the claim.
  EXPECT_EQ(read_device(), read_outcome::ok);
  EXPECT_EQ(modb_serial.claimed_port(), kCom);
  EXPECT_EQ(cycle().outcome, poll_outcome::connected);

  // Going off-line gives the port back.
  EXPECT_FALSE(poll_cycle(true, view_).ran);
  EXPECT_EQ(modb_serial.claimed_port(), 0);
  EXPECT_TRUE(other_.setup_port(kCom, 2, parity_even));
}

// Fault caught: a port held by another program reported only as "Schnittstelle nicht
// initialisiert", without saying that another program has it.
TEST_F(PollCycle, PortHeldElsewhereIsRefusedWithAMessageThatSaysSo) {
  start_sim({"addr=1,model=QOR21"});
  ASSERT_TRUE(other_.claim_port(kCom));
  const t_poll_cycle c = cycle();
  EXPECT_EQ(c.outcome, poll_outcome::no_port);
  EXPECT_TRUE(c.report.off_line);
  EXPECT_EQ(status_[0], msg_text(16));
  EXPECT_EQ(status_[1], msg_text(20) + ": " + com5() + kBusy);
  // The status bar cuts that short: the window is also given the whole refusal to show.
  EXPECT_TRUE(c.message.startsWith(msg_text(78))) << c.message.toStdString();
  EXPECT_TRUE(c.message.contains(com5() + kBusy)) << c.message.toStdString();
  EXPECT_EQ(modb_serial.claimed_port(), 0);
  EXPECT_TRUE(requests().empty());

  // Once the other program is gone, going on-line works again.
  other_.release_claim();
  EXPECT_EQ(cycle().outcome, poll_outcome::connected);
}

// Fault caught: the claim kept on a port the program no longer uses (another port chosen, or
// the adapter pulled out), which would lock it for every other program until the program ends.
TEST_F(PollCycle, ClaimIsGivenUpOnAnotherPortAndOnAVanishedPort) {
  start_sim({"addr=1,model=QOR21"});
  ASSERT_EQ(cycle().outcome, poll_outcome::connected);
  common_setup.com_num = 200;  // the user picks a port without a device
  EXPECT_EQ(cycle().outcome, poll_outcome::no_port);
  EXPECT_EQ(modb_serial.claimed_port(), 0);
  EXPECT_TRUE(other_.setup_port(kCom, 2, parity_even));
  other_.close_com();

  common_setup.com_num = kCom;
  ASSERT_EQ(cycle().outcome, poll_outcome::connected);
  ASSERT_TRUE(sim_.vanish());
  bool off_line = false;
  for (int i = 0; i < kPollFailLimit && !off_line; ++i) off_line = cycle().report.off_line;
  EXPECT_TRUE(off_line);
  EXPECT_EQ(modb_serial.claimed_port(), 0);
  EXPECT_TRUE(first_line(status_[1]).startsWith(msg_text(20) + ": COM5")) << status_[1].toStdString();
}

// Fault caught: the status bar saying "Keine Verbindung" without the port and address asked.
TEST_F(PollCycle, NoAnswerNamesPortAndAddress) {
  start_sim({"addr=1,model=QOR21"});
  common_setup.mod_addr = 7;
  const t_poll_cycle c = cycle();
  EXPECT_EQ(c.outcome, poll_outcome::no_answer);
  EXPECT_EQ(status_[0], msg_text(22));
  EXPECT_EQ(status_[1], msg_text(19) + u": Keine Antwort vom Gerät mit Adresse 7 an "_qs + com5() + ").");
  EXPECT_EQ(modb_serial.claimed_port(), kCom);  // still on-line: the claim stays
}

// Fault caught: the window taking the device's set over (its refresh, a restore point that may
// show a file error) while the port is still open.
TEST_F(PollCycle, TakingTheDevicesSetOverHappensWithThePortReleased) {
  start_sim({"addr=1,model=QOR21,serial=ONLINE01"});
  common_setup.cfg_loaded = false;
  bool free_during_refresh = false;
  refresh_effect_ = [&] { free_during_refresh = !modb_serial.is_open(); };
  ASSERT_EQ(cycle().outcome, poll_outcome::connected);
  EXPECT_EQ(read_refreshes_, 1);
  EXPECT_TRUE(free_during_refresh);
  EXPECT_TRUE(common_setup.cfg_loaded);
  EXPECT_EQ(unpack_text(dev_regs, kParamBase + 123, 8), "ONLINE01");
}

// ---------------------------------------------------------------------------------------------
// A second instance of the program: this test program started once more, polling the same port

constexpr const char* kInstanceEnv = "KVL_POLL_SECOND_INSTANCE_PORTS";

// Runs only as the second instance that SecondInstanceIsRefusedAndTheFirstStaysOnLine starts;
// prints one line per polling cycle.
TEST(PollSecondInstance, Run) {
  const char* ports = ::getenv(kInstanceEnv);
  if (!ports) GTEST_SKIP() << "runs as the second instance started by PollCycle.SecondInstance...";
  modb_serial.set_ports_dir(ports);
  common_setup.com_num = 5;
  common_setup.mod_addr = 1;
  common_setup.dev_mode = model_bit(m_qor21);
  common_setup.cfg_loaded = true;
  for (int i = 0; i < 2; ++i) {
    const t_poll_cycle c = poll_cycle(false, {});
    std::printf("OUT outcome=%d panel1=%s\n", static_cast<int>(c.outcome), c.report.panel1.toStdString().c_str());
  }
  poll_release_port();
}

// Fault caught: two instances of the program polling one port taking turns, the first one
// then dropped with "Schnittstelle nicht initialisiert" instead of the second being refused.
TEST_F(PollCycle, SecondInstanceIsRefusedAndTheFirstStaysOnLine) {
  start_sim({"addr=1,model=QOR21"});
  ASSERT_EQ(cycle().outcome, poll_outcome::connected);

  const std::vector<std::string> second =
      run_test_program_again("PollSecondInstance.Run", std::string(kInstanceEnv) + "=" + modb_serial.ports_dir());
  ASSERT_EQ(second.size(), 2u);
  const std::string refused = "outcome=" + std::to_string(static_cast<int>(poll_outcome::no_port)) +
                              " panel1=" + (msg_text(20) + ": " + com5() + kBusy).toStdString();
  for (const std::string& line : second) EXPECT_EQ(line, refused);

  EXPECT_EQ(cycle().outcome, poll_outcome::connected);
  EXPECT_EQ(status_[0], msg_text(21));
}

}  // namespace
}  // namespace kvl::test
