// TModbSerial over network ports, against the simulator's gateways through real sockets: RTU
// frames over TCP to the transparent gateway ("tcp:HOST:PORT") and Modbus TCP to the translating
// one ("mbtcp:HOST:PORT"), on the same devices as the simulator's line. Connections that are
// refused, reset or closed halfway through an answer, a device that is not there behind the
// gateway, and a long answer at the speed of the gateway's serial line.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "modbus/serial_io.h"
#include "pty_device.h"
#include "sim_process.h"
#include "tcp_ports.h"

using kvl::port_fault;
using kvl::TModbSerial;
using kvl::transaction_result;
using kvl::test::SimGateways;
using kvl::test::SimProcess;

namespace {

enum class gateway { rtu, mbtcp };
constexpr gateway kGateways[] = {gateway::rtu, gateway::mbtcp};
const char* via_of(gateway g) { return g == gateway::rtu ? "tcp-rtu" : "mbtcp"; }

// The port name of a gateway at 127.0.0.1:port.
std::string port_name(gateway g, int port) {
  return std::string(g == gateway::rtu ? "tcp" : "mbtcp") + ":127.0.0.1:" + std::to_string(port);
}

class NetPort : public ::testing::Test {
 protected:
  void SetUp() override { start({}, SimGateways{}); }
  void start(const std::vector<std::string>& extra, const SimGateways& gateways) {
    std::vector<std::string> args{"--device", "addr=1,model=VAQ21", "--device", "addr=7,model=KYR3-DX AC"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string err;
    ASSERT_TRUE(sim.start(args, gateways, &err)) << err;
    ASSERT_GT(sim.tcp_rtu().port, 0);
    ASSERT_GT(sim.mbtcp().port, 0);
  }
  std::string name_of(gateway g) const {
    return port_name(g, g == gateway::rtu ? sim.tcp_rtu().port : sim.mbtcp().port);
  }
  // Opens the gateway's port on m at 9600 baud; its port number.
  int open(TModbSerial& m, gateway g, int baud_idx = 2) {
    const int n = m.network_port_number(name_of(g));
    EXPECT_TRUE(m.Open_Com(n, baud_idx, kvl::parity_even))
        << name_of(g) << ": " << kvl::port_fault_name(m.last_port_fault()) << " errno " << m.last_port_errno();
    return n;
  }
  std::vector<std::string> results() {
    std::vector<std::string> r;
    for (const auto& e : sim.log()) r.push_back(e.result + "@" + e.via);
    return r;
  }

  SimProcess sim;
};

}  // namespace

// Function 3, 16 and 200 through both gateways, the written value read back through the
// gateway and checked in the simulator; each request in the framing of its port.
TEST_F(NetPort, ReadWriteAndBlockReadThroughBothGateways) {
  for (const gateway g : kGateways) {
    SCOPED_TRACE(via_of(g));
    sim.clear_log();
    TModbSerial m;
    const int n = open(m, g);
    EXPECT_GE(n, kvl::kNetPortFirst);
    EXPECT_TRUE(m.is_open());
    EXPECT_TRUE(m.network_port_in_use());
    EXPECT_EQ(m.last_port_fault(), port_fault::none);
    EXPECT_EQ(m.last_port_path(), name_of(g));
    EXPECT_EQ(m.device_path(n), "");

    std::array<std::int32_t, 64> tab{};
    ASSERT_EQ(m.get_mod_regs(1, 0, 1, tab.data()), 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(tab[0], 13);
    ASSERT_EQ(m.get_mod_regs(7, 0, 1, tab.data()), 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(tab[0], 119);

    const std::int32_t value = g == gateway::rtu ? 1234 : -4321;
    ASSERT_EQ(m.set_mod_regs(1, 1080, 1, &value), 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(sim.regs(1, 1080), std::vector<int>{value & 0xFFFF});
    tab.fill(0);
    ASSERT_EQ(m.get_mod_regs(1, 1080, 1, tab.data()), 0);
    EXPECT_EQ(tab[0], value);

    tab.fill(-7);
    ASSERT_EQ(m.get_mod_mmc(1, 0, tab.data()), 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(tab[0], 13);
    // The request went out in the port's framing: RTU frame (address, unit, CRC) or MBAP
    // header and unit.
    EXPECT_EQ(m.chars_sent(), g == gateway::rtu ? 8 : 12);

    const std::string via = via_of(g);
    EXPECT_EQ(results(), (std::vector<std::string>{"ok@" + via, "ok@" + via, "ok@" + via, "ok@" + via, "ok@" + via}));
    const auto log = sim.log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[4].fn, 200);
  }
}

// A connect that fails says why, and does not hang: nobody listening, no connection within the
// connect time-out, an unknown host, a table entry that names no network port. No port is left
// open and transactions find none.
TEST_F(NetPort, ConnectFailuresAreToldApart) {
  kvl_test::deaf_tcp_port deaf;
  ASSERT_GT(deaf.port(), 0);
  kvl_test::full_tcp_port full;
  ASSERT_GT(full.port(), 0);
  struct tc {
    std::string name;
    port_fault fault;
    int err;
  };
  const tc cases[] = {
      {port_name(gateway::rtu, deaf.port()), port_fault::refused, ECONNREFUSED},
      {port_name(gateway::mbtcp, deaf.port()), port_fault::refused, ECONNREFUSED},
      {port_name(gateway::mbtcp, full.port()), port_fault::unreachable, ETIMEDOUT},
      {"mbtcp:no-such-host.invalid:502", port_fault::unknown_host, 0},
      {"COM3", port_fault::no_device, ENOENT},  // kept in the table, but no network port
  };
  std::vector<std::string> table;
  for (const tc& c : cases) table.push_back(c.name);
  TModbSerial m;
  m.set_network_timeouts({.connect_ms = 300, .answer_ms = 1000});
  m.set_network_ports(table);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const tc& c = cases[i];
    SCOPED_TRACE(c.name);
    const int n = kvl::kNetPortFirst + static_cast<int>(i);
    EXPECT_EQ(m.network_port_name(n), c.name);
    EXPECT_FALSE(m.Open_Com(n, 2, kvl::parity_even));
    EXPECT_FALSE(m.is_open());
    EXPECT_EQ(m.last_port_fault(), c.fault) << kvl::port_fault_name(m.last_port_fault());
    EXPECT_EQ(m.last_port_errno(), c.err);
    EXPECT_EQ(m.last_port_path(), c.name);
    EXPECT_EQ(m.com_index(), n);
    EXPECT_FALSE(m.setup_port(n, 2, kvl::parity_even));
    std::int32_t v = -7;
    EXPECT_EQ(m.get_mod_regs(1, 0, 1, &v), 2);
    EXPECT_EQ(m.last_result(), transaction_result::no_port);
    EXPECT_EQ(v, -7);
  }
  // A number beyond the table names nothing.
  EXPECT_FALSE(m.Open_Com(kvl::kNetPortFirst + 20, 2, kvl::parity_even));
  EXPECT_EQ(m.last_port_fault(), port_fault::no_device);
  EXPECT_EQ(m.last_port_path(), "");
  // Nothing of it reached the bus, and a good entry connects on the same master.
  EXPECT_TRUE(sim.log().empty());
  ASSERT_TRUE(m.Open_Com(m.network_port_number(name_of(gateway::mbtcp)), 2, kvl::parity_even));
  EXPECT_EQ(m.last_port_fault(), port_fault::none);
}

// The gateway closes the connection halfway through an answer (or before any of it): the
// transaction fails as a lost port without taking any of the half answer, once; the next one
// connects again and goes through.
TEST_F(NetPort, ConnectionClosedMidAnswerFailsOnceThenReconnects) {
  const char* const faults[] = {"close_mid_answer", "close_mid_answer 3", "close_mid_answer 0"};
  for (const gateway g : kGateways) {
    TModbSerial m;
    open(m, g);
    std::array<std::int32_t, 3> tab{};
    ASSERT_EQ(m.get_mod_regs(1, 0, 3, tab.data()), 0);
    const std::array<std::int32_t, 3> good = tab;
    for (const char* fault : faults) {
      SCOPED_TRACE(std::string(via_of(g)) + ": " + fault);
      sim.clear_log();
      ASSERT_TRUE(sim.ok(std::string("fault 1 ") + fault + " count=1"));
      tab.fill(-7);
      EXPECT_EQ(m.get_mod_regs(1, 0, 3, tab.data()), 2);
      EXPECT_EQ(m.last_result(), transaction_result::port_lost) << kvl::result_name(m.last_result());
      EXPECT_EQ(tab, (std::array<std::int32_t, 3>{-7, -7, -7})) << "part of a half answer was taken";

      ASSERT_EQ(m.get_mod_regs(1, 0, 3, tab.data()), 0) << kvl::result_name(m.last_result());
      EXPECT_EQ(tab, good);
      EXPECT_TRUE(m.is_open());
      const std::string via = via_of(g);
      EXPECT_EQ(results(), (std::vector<std::string>{"close_mid_answer@" + via, "ok@" + via}));
    }
  }
}

// A gateway that resets connections as it takes them: the connect is refused (when the reset
// comes before the connection is made) or the first transaction on it fails (or finds the reset
// before its request and connects again); the next attempt goes through, and the reset
// connection sent nothing to the bus.
TEST_F(NetPort, ResetConnectionIsReplacedByTheNextAttempt) {
  for (const gateway g : kGateways) {
    SCOPED_TRACE(via_of(g));
    sim.clear_log();
    ASSERT_TRUE(sim.ok("fault * refuse count=1"));
    TModbSerial m;
    const int n = m.network_port_number(name_of(g));
    const bool opened = m.Open_Com(n, 2, kvl::parity_even);
    if (!opened) {
      EXPECT_EQ(m.last_port_fault(), port_fault::refused) << kvl::port_fault_name(m.last_port_fault());
      ASSERT_TRUE(m.Open_Com(n, 2, kvl::parity_even)) << kvl::port_fault_name(m.last_port_fault());
    }
    std::int32_t v = -7;
    int rc = m.get_mod_regs(1, 0, 1, &v);
    if (opened && rc != 0) {
      EXPECT_TRUE(m.last_result() == transaction_result::port_lost ||
                  m.last_result() == transaction_result::write_refused)
          << kvl::result_name(m.last_result());
      EXPECT_EQ(v, -7);
      rc = m.get_mod_regs(1, 0, 1, &v);
    }
    EXPECT_EQ(rc, 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(v, 13);
    EXPECT_EQ(results(), std::vector<std::string>{std::string("ok@") + via_of(g)});
  }
}

// No device at the address: the Modbus TCP gateway answers exception 0x0B (its target did not
// respond), which is no answer of a device and fails like the time-out the transparent gateway
// leads to. A device that is there answers on the same connection afterwards.
TEST_F(NetPort, AbsentDeviceBehindTheGatewayFailsLikeATimeout) {
  struct tc {
    gateway g;
    transaction_result result;
    int exception_code;
  };
  const tc cases[] = {{gateway::mbtcp, transaction_result::exception, 0x0B},
                      {gateway::rtu, transaction_result::timeout, 0}};
  for (const tc& c : cases) {
    SCOPED_TRACE(via_of(c.g));
    TModbSerial m;
    open(m, c.g);
    std::int32_t v = -7;
    EXPECT_EQ(m.get_mod_regs(9, 0, 1, &v), 2);
    EXPECT_EQ(m.last_result(), c.result) << kvl::result_name(m.last_result());
    EXPECT_EQ(m.last_exception_code(), c.exception_code);
    EXPECT_EQ(v, -7);
    ASSERT_EQ(m.get_mod_regs(7, 0, 1, &v), 0) << kvl::result_name(m.last_result());
    EXPECT_EQ(v, 119);
  }
}

// The largest read (125 registers) with the simulator's 9600-baud line timing takes about 300 ms
// on the line. The network answer time-out is counted on top of the line time at the baud rate
// given to Open_Com: with the defaults at 9600 baud, and with a network allowance far below the
// line time at 2400 baud (which the line time of 2400 baud covers, and nothing else would).
TEST_F(NetPort, LongestReadAtTheGatewayLineSpeed) {
  sim.stop();
  // The Modbus TCP gateway waits long enough for its line itself.
  start({"--timing"}, SimGateways{.timeout_ms = 5000});
  const std::vector<int> want = sim.regs(1, 1000, kvl::kMaxReadRegs);
  ASSERT_EQ(want.size(), static_cast<std::size_t>(kvl::kMaxReadRegs));
  struct tc {
    int baud_idx;
    int answer_ms;
  };
  const tc cases[] = {{2, kvl::t_net_timeouts{}.answer_ms}, {0, 100}};
  for (const gateway g : kGateways) {
    for (const tc& c : cases) {
      SCOPED_TRACE(std::string(via_of(g)) + " at " + std::to_string(kvl::baud_tab[c.baud_idx]) + " baud, " +
                   std::to_string(c.answer_ms) + " ms");
      TModbSerial m;
      m.set_network_timeouts({.connect_ms = 3000, .answer_ms = c.answer_ms});
      open(m, g, c.baud_idx);
      std::array<std::int32_t, kvl::kMaxReadRegs> tab{};
      const int rc = m.get_mod_regs(1, 1000, kvl::kMaxReadRegs, tab.data());
      EXPECT_EQ(rc, 0) << kvl::result_name(m.last_result());
      if (rc != 0) continue;
      for (int i = 0; i < kvl::kMaxReadRegs; ++i) EXPECT_EQ(tab[static_cast<std::size_t>(i)] & 0xFFFF, want[i]) << i;
    }
  }
}

// Network ports are never probed (the probe connects nowhere), and claiming one locks nothing:
// it gives up a claim on a serial port, which another master can take then.
TEST(NetPortTable, NeitherProbedNorLocked) {
  kvl_test::listening_tcp_port gw;
  ASSERT_GT(gw.port(), 0);
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(5, dev.slave_path());
  TModbSerial m;
  m.set_ports_dir(folder.path());
  const int n = m.network_port_number(port_name(gateway::mbtcp, gw.port()));
  ASSERT_EQ(n, kvl::kNetPortFirst);

  std::array<bool, kvl::kNetPortFirst + 3> avail{};
  avail.fill(true);
  EXPECT_EQ(m.fill_com_table(avail.data(), static_cast<int>(avail.size())), 0);
  EXPECT_TRUE(avail[4]) << "the serial port is probed";
  for (std::size_t i = kvl::kComPortCount; i < avail.size(); ++i) EXPECT_FALSE(avail[i]) << "number " << i + 1;
  EXPECT_FALSE(gw.connection_waiting()) << "the probe connected to a network port";
  EXPECT_EQ(m.device_path(n), "");

  ASSERT_TRUE(m.claim_port(5));
  ASSERT_TRUE(m.claim_port(n));
  EXPECT_EQ(m.claimed_port(), n);
  EXPECT_EQ(m.last_port_fault(), port_fault::none);
  EXPECT_FALSE(gw.connection_waiting()) << "the claim connected";
  TModbSerial other;
  other.set_ports_dir(folder.path());
  EXPECT_TRUE(other.claim_port(5)) << "the serial claim was not given up";
  other.release_claim();

  // Opening the network port connects; opening the serial port afterwards gives it up.
  ASSERT_TRUE(m.setup_port(n, 2, kvl::parity_even));
  EXPECT_TRUE(m.network_port_in_use());
  EXPECT_TRUE(gw.connection_waiting());
  ASSERT_TRUE(m.Open_Com(5, 2, kvl::parity_even));
  EXPECT_FALSE(m.network_port_in_use());
  m.release_claim();
  EXPECT_EQ(m.claimed_port(), 0);
}
