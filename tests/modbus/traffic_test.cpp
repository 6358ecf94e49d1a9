// The traffic monitor's capture: frames decoded into what a user reads, the log's ring, and the
// entries a real master records against the simulator on a pseudo-terminal and through its
// Modbus TCP gateway while faults are injected.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "modbus/serial_io.h"
#include "modbus/traffic.h"
#include "pty_device.h"
#include "sim_process.h"

using kvl::decode_frame;
using kvl::frame_summary;
using kvl::traffic_class;
using kvl::traffic_entry;
using kvl::traffic_framing;
using kvl::traffic_kind;
using kvl::traffic_log;
using kvl::transaction_result;

namespace {

using bytes = std::vector<std::uint8_t>;

// Catches: fields read from the wrong offset, the CRC or header taken for data, function 200's
// answer (code 0xC8, bit 7 set of itself) taken for an exception, a frame cut short read past
// its end.
TEST(TrafficDecode, FramesOfBothFramings) {
  struct tc {
    const char* what;
    traffic_framing framing;
    bool request;
    bytes frame;
    frame_summary want;
  };
  const auto f = [](int addr, int func) {
    frame_summary s;
    s.addr = addr;
    s.func = func;
    return s;
  };
  const auto with = [](frame_summary s, auto edit) {
    edit(s);
    return s;
  };
  const tc cases[] = {
      {"read request",
       traffic_framing::rtu,
       true,
       {0x01, 0x03, 0x03, 0xE8, 0x00, 0x7D, 0x04, 0x5B},
       with(f(1, 3), [](auto& s) { s.start = 1000, s.count = 125; })},
      {"read answer",
       traffic_framing::rtu,
       false,
       {0x07, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02, 0xAA, 0xBB},
       with(f(7, 3), [](auto& s) { s.byte_count = 4; })},
      {"write request",
       traffic_framing::rtu,
       true,
       {0x01, 0x10, 0x07, 0xD0, 0x00, 0x02, 0x04, 0x12, 0x34, 0x56, 0x78, 0xAA, 0xBB},
       with(f(1, 16), [](auto& s) { s.start = 2000, s.count = 2, s.byte_count = 4; })},
      {"write answer",
       traffic_framing::rtu,
       false,
       {0x01, 0x10, 0x07, 0xD0, 0x00, 0x02, 0xAA, 0xBB},
       with(f(1, 16), [](auto& s) { s.start = 2000, s.count = 2; })},
      {"block read request",
       traffic_framing::rtu,
       true,
       {0x01, 0xC8, 0x12, 0x34, 0x56, 0x78, 0xAA, 0xBB},
       with(f(1, 200), [](auto& s) { s.start = 0x12345678, s.count = 64; })},
      {"exception answer",
       traffic_framing::rtu,
       false,
       {0x01, 0x83, 0x02, 0xC0, 0xF1},
       with(f(1, 3), [](auto& s) { s.exception = true, s.exception_code = 2; })},
      {"exception answer to function 200",
       traffic_framing::rtu,
       false,
       {0x01, 0xC8, 0x01, 0xAA, 0xBB},
       with(f(1, 200), [](auto& s) { s.exception = true, s.exception_code = 1; })},
      {"answer cut short after its byte count",
       traffic_framing::rtu,
       false,
       {0x01, 0x03, 0x82, 0x00, 0x11},
       with(f(1, 3), [](auto& s) { s.byte_count = 0x82; })},
      {"only the address arrived", traffic_framing::rtu, false, {0x01}, f(1, -1)},
      {"nothing arrived", traffic_framing::rtu, false, {}, frame_summary{}},
      {"Modbus TCP read request",
       traffic_framing::mbtcp,
       true,
       {0x00, 0x2A, 0x00, 0x00, 0x00, 0x06, 0x05, 0x03, 0x00, 0x00, 0x00, 0x41},
       with(f(5, 3), [](auto& s) { s.transaction = 42, s.start = 0, s.count = 65; })},
      {"Modbus TCP gateway exception",
       traffic_framing::mbtcp,
       false,
       {0x00, 0x2A, 0x00, 0x00, 0x00, 0x03, 0x05, 0x83, 0x0B},
       with(f(5, 3), [](auto& s) { s.transaction = 42, s.exception = true, s.exception_code = 0x0B; })},
      {"Modbus TCP header cut short",
       traffic_framing::mbtcp,
       false,
       {0x00, 0x2A, 0x00},
       with(frame_summary{}, [](auto& s) { s.transaction = 42; })},
  };
  for (const tc& c : cases) {
    SCOPED_TRACE(c.what);
    const frame_summary s = decode_frame(c.framing, c.frame, c.request);
    EXPECT_EQ(s.transaction, c.want.transaction);
    EXPECT_EQ(s.addr, c.want.addr);
    EXPECT_EQ(s.func, c.want.func);
    EXPECT_EQ(s.exception, c.want.exception);
    EXPECT_EQ(s.exception_code, c.want.exception_code);
    EXPECT_EQ(s.start, c.want.start);
    EXPECT_EQ(s.count, c.want.count);
    EXPECT_EQ(s.byte_count, c.want.byte_count);
  }
}

TEST(TrafficDecode, HexBytes) {
  EXPECT_EQ(kvl::hex_bytes(bytes{}), "");
  EXPECT_EQ(kvl::hex_bytes(bytes{0x00}), "00");
  EXPECT_EQ(kvl::hex_bytes(bytes{0x01, 0x03, 0xAF, 0xFF, 0x0a}), "01 03 AF FF 0A");
}

// Catches: a reader that misses entries silently when the ring ran over, an entry read twice,
// a clear that restarts the numbering (the window would take old numbers for new entries), a
// long run of bytes whose count is lost with the bytes not kept.
TEST(TrafficLog, RingNumbersEntriesAndTellsWhatWasLost) {
  traffic_log log(4);
  const auto add = [&](std::uint8_t b) {
    log.record(traffic_kind::request, traffic_framing::rtu, transaction_result::ok, bytes{b});
  };
  for (std::uint8_t b = 1; b <= 3; ++b) add(b);
  std::vector<traffic_entry> got;
  auto t = log.take(0, got);
  EXPECT_EQ(t.count, 3u);
  EXPECT_EQ(t.lost, 0u);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2].seq, 3u);
  EXPECT_EQ(got[2].bytes[0], 3);

  for (std::uint8_t b = 4; b <= 9; ++b) add(b);  // 6 .. 9 held
  got.clear();
  t = log.take(3, got, 2);
  EXPECT_EQ(t.lost, 2u);  // 4 and 5 were overwritten
  ASSERT_EQ(t.count, 2u);
  EXPECT_EQ(got[0].seq, 6u);
  EXPECT_EQ(got[1].seq, 7u);
  got.clear();
  t = log.take(7, got);
  EXPECT_EQ(t.lost, 0u);
  EXPECT_EQ(t.count, 2u);

  log.clear();
  got.clear();
  EXPECT_EQ(log.take(0, got).count, 0u);
  add(10);
  EXPECT_EQ(log.last_seq(), 10u);
  EXPECT_EQ(log.take(9, got).count, 1u);

  const bytes run(1000, 0x55);
  log.record(traffic_kind::discarded, traffic_framing::rtu, transaction_result::ok, run);
  got.clear();
  log.take(10, got);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].total, 1000);
  EXPECT_EQ(got[0].size, kvl::kTrafficBytes);
}

// ---------------------------------------------------------------------------------------------
// Capture against the simulator

constexpr int kPort = 7;
constexpr int kRegs = 10;

class TrafficCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    kvl::test::SimGateways gateways;
    gateways.timeout_ms = 150;  // the Modbus TCP gateway gives up on a silent device well before the master
    ASSERT_TRUE(sim.start({"--device", "addr=1,model=VAQ21"}, gateways, &err)) << err;
    folder.link(kPort, sim.pty_path());
    master.set_ports_dir(folder.path());
    ASSERT_TRUE(master.setup_port(kPort, 2, kvl::parity_even));
    master.set_traffic_sink(&log);
  }
  // The entries recorded since the last call.
  std::vector<traffic_entry> fresh() {
    std::vector<traffic_entry> got;
    seen += log.take(seen, got).count;
    return got;
  }
  int read() { return master.get_mod_regs(1, 0, kRegs, regs.data()); }

  kvl::test::SimProcess sim;
  kvl_test::ports_folder folder;
  kvl::TModbSerial master;
  traffic_log log;
  std::uint64_t seen = 0;
  std::array<std::int32_t, 125> regs{};
};

std::string kinds(const std::vector<traffic_entry>& v) {
  std::string s;
  for (const auto& e : v) {
    s += e.kind == traffic_kind::request ? "request" : e.kind == traffic_kind::answer ? "answer" : "discarded";
    if (e.kind == traffic_kind::answer) s += std::string(":") + kvl::result_name(e.result);
    s += ' ';
  }
  return s;
}

// Catches: an outcome of the wrong kind in the log (a CRC error shown as a time-out), a partial
// answer shown without the bytes that came, noise before an answer dropped without a trace, a
// request missing before its answer.
TEST_F(TrafficCapture, EachFaultOfTheLineShowsAsItHappened) {
  const int answer_len = 5 + 2 * kRegs;
  struct tc {
    const char* fault;  // control command, "" for none
    transaction_result result;
    int answer_bytes;  // of the answer entry
    int noise = 0;  // discarded bytes before the answer entry
  };
  const tc cases[] = {
      {"", transaction_result::ok, answer_len},
      {"fault 1 silence count=1", transaction_result::timeout, 0},
      {"fault 1 bad_crc count=1", transaction_result::crc_error, answer_len},
      {"fault 1 exception 2 count=1", transaction_result::exception, 5},
      {"fault 1 noise 6 count=1", transaction_result::ok, answer_len, 6},
      {"fault 1 truncate 4 count=1", transaction_result::timeout, answer_len - 4},
  };
  for (const tc& c : cases) {
    SCOPED_TRACE(c.fault);
    if (*c.fault) {
      ASSERT_TRUE(sim.ok(c.fault));
    }
    read();
    EXPECT_EQ(master.last_result(), c.result);
    const auto got = fresh();
    ASSERT_EQ(got.size(), c.noise > 0 ? 3u : 2u) << kinds(got);
    const traffic_entry& q = got.front();
    EXPECT_EQ(q.kind, traffic_kind::request);
    EXPECT_EQ(kvl::hex_bytes(q.data()), "01 03 00 00 00 0A C5 CD");
    if (c.noise > 0) {
      EXPECT_EQ(got[1].kind, traffic_kind::discarded);
      EXPECT_EQ(got[1].total, c.noise);
      for (const std::uint8_t b : got[1].data()) {
        EXPECT_NE(b, 1) << "the answer's address taken for noise";
      }
    }
    const traffic_entry& a = got.back();
    EXPECT_EQ(a.kind, traffic_kind::answer);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.size, c.answer_bytes);
    EXPECT_LE(q.wall_ms, a.wall_ms);
    if (a.size > 0) {
      EXPECT_EQ(a.bytes[0], 1);
    }
    if (c.result == transaction_result::exception) {
      const frame_summary s = decode_frame(traffic_framing::rtu, a.data(), false);
      EXPECT_TRUE(s.exception);
      EXPECT_EQ(s.exception_code, 2);
      EXPECT_EQ(s.func, 3);
    }
  }
}

// Catches: the late answer of a timed-out request discarded before the next request without
// being shown, so a user sees a time-out but never that the device did answer, only too late.
TEST_F(TrafficCapture, LateAnswerIsShownAsDiscardedBeforeTheNextRequest) {
  master.set_answer_timeout_ms(40);
  ASSERT_TRUE(sim.ok("delay 250"));
  read();
  EXPECT_EQ(master.last_result(), transaction_result::timeout);
  ASSERT_TRUE(sim.ok("delay 0"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the late answer lands meanwhile
  master.set_answer_timeout_ms(0);
  EXPECT_EQ(read(), 0);
  const auto got = fresh();
  ASSERT_EQ(got.size(), 5u) << kinds(got);
  EXPECT_EQ(got[1].result, transaction_result::timeout);
  const traffic_entry& late = got[2];
  EXPECT_EQ(late.kind, traffic_kind::discarded);
  EXPECT_EQ(late.total, 5 + 2 * kRegs);  // the whole answer to the first request
  const frame_summary s = decode_frame(traffic_framing::rtu, late.data(), false);
  EXPECT_EQ(s.addr, 1);
  EXPECT_EQ(s.func, 3);
  EXPECT_EQ(s.byte_count, 2 * kRegs);
  EXPECT_EQ(got[3].kind, traffic_kind::request);
  EXPECT_EQ(got[4].result, transaction_result::ok);

  kvl::traffic_counts n;
  for (const auto& e : got) n.add(e);
  EXPECT_EQ(n.requests, 2u);
  EXPECT_EQ(n[traffic_class::ok], 1u);
  EXPECT_EQ(n[traffic_class::timeout], 1u);
  EXPECT_EQ(n[traffic_class::discarded], static_cast<std::uint64_t>(5 + 2 * kRegs));
}

// Catches: Modbus TCP frames recorded without their header, or the gateway's exception (device
// did not answer) not told from a time-out.
TEST_F(TrafficCapture, ModbusTcpFramesKeepTheirHeader) {
  kvl::TModbSerial net;
  const int n = net.network_port_number("mbtcp:127.0.0.1:" + std::to_string(sim.mbtcp().port));
  ASSERT_TRUE(net.Open_Com(n, 2, kvl::parity_even));
  net.set_traffic_sink(&log);
  ASSERT_TRUE(sim.ok("fault 1 silence count=1"));
  net.get_mod_regs(1, 0, kRegs, regs.data());
  EXPECT_EQ(net.get_mod_regs(1, 0, kRegs, regs.data()), 0);
  const auto got = fresh();
  ASSERT_EQ(got.size(), 4u) << kinds(got);
  for (const auto& e : got) EXPECT_EQ(e.framing, traffic_framing::mbtcp);
  EXPECT_EQ(got[0].size, 12);  // header and unit
  const frame_summary q = decode_frame(traffic_framing::mbtcp, got[0].data(), true);
  EXPECT_EQ(q.addr, 1);
  EXPECT_EQ(q.count, kRegs);
  EXPECT_EQ(got[1].result, transaction_result::exception);
  const frame_summary a = decode_frame(traffic_framing::mbtcp, got[1].data(), false);
  EXPECT_EQ(a.transaction, q.transaction);
  EXPECT_EQ(a.exception_code, 0x0B);
  EXPECT_EQ(got[3].result, transaction_result::ok);
  EXPECT_EQ(got[3].size, 7 + 2 + 2 * kRegs);
}

// Catches: a port that vanished mid-session leaving no trace in the log.
TEST_F(TrafficCapture, LostPortEndsTheExchangeInTheLog) {
  ASSERT_TRUE(sim.vanish());
  read();
  const auto got = fresh();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, traffic_kind::answer);
  EXPECT_NE(master.last_result(), transaction_result::ok);
  EXPECT_EQ(got.back().result, master.last_result()) << kinds(got);
}

}  // namespace
