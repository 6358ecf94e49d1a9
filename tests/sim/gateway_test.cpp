// The simulator's bus over TCP, through the real process and real sockets: the transparent
// gateway (RTU frames as on the line) and the Modbus TCP gateway (MBAP header + PDU), beside the
// pseudo-terminal and on the same devices, faults and log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "sim_process.h"
#include "sim_test_helpers.h"

using namespace simtest;
using kvl::test::SimEndpoint;
using kvl::test::SimGateways;
using kvl::test::SimProcess;

namespace {

// Most tests run once per framing, on the same process and devices.
enum class Framing { rtu, mbtcp };
constexpr Framing kFramings[] = {Framing::rtu, Framing::mbtcp};
// These names match the `via` field of the simulator's log and label the traces.
const char* via_of(Framing f) { return f == Framing::rtu ? "tcp-rtu" : "mbtcp"; }

// Passed to the process as the Modbus TCP gateway's wait for a bus answer; the no-answer test
// measures against it.
constexpr int kGatewayTimeoutMs = 150;

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// What came back for one request, with the framing taken off.
struct Answer {
  bool framed = false;  // rtu: the right address and a valid CRC; mbtcp: the request's header
  // Filled only when the answer is framed.
  Bytes pdu;
  // Everything received, so a failure can report its size.
  Bytes raw;
};

// One simulator process with device 1 (VAQ21) and device 7 (KYR3-DX AC) behind both gateways.
// `tid` rises with each Modbus TCP request, so every header the answer must echo is new.
struct GatewayTest : ::testing::Test {
  SimProcess sim;
  int tid = 0x1200;

  void SetUp() override { start({}); }
  // Extra arguments follow the two devices; both gateways must have bound a port, or the test
  // stops.
  void start(std::vector<std::string> extra) {
    std::vector<std::string> args{"--device", "addr=1,model=VAQ21", "--device", "addr=7,model=KYR3-DX AC"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string err;
    ASSERT_TRUE(sim.start(args, SimGateways{.timeout_ms = kGatewayTimeoutMs}, &err)) << err;
    ASSERT_GT(sim.tcp_rtu().port, 0);
    ASSERT_GT(sim.mbtcp().port, 0);
  }
  const SimEndpoint& endpoint(Framing f) const { return f == Framing::rtu ? sim.tcp_rtu() : sim.mbtcp(); }

  // Sends an RTU request over the gateway (as it is, or as a Modbus TCP request to its address)
  // and reads an answer whose PDU has `pdu_len` bytes.
  Answer ask(Framing f, TcpLink& link, const Bytes& req, std::size_t pdu_len, int timeout_ms = 1000) {
    // RTU: address, PDU and two CRC bytes, so a one-register read (PDU 3, 2, hi, lo) is 4 + 3 = 7
    // bytes; the answer counts as framed only with the request's address and a valid CRC.
    Answer a;
    if (f == Framing::rtu) {
      a.raw = link.transact(req, pdu_len + 3, timeout_ms);
      a.framed = a.raw.size() == pdu_len + 3 && a.raw[0] == req[0] && crc_valid(a.raw);
      if (a.framed) a.pdu = pdu_of(a.raw);
      return a;
    }
    // Modbus TCP: the request's PDU goes out under a fresh transaction id with the RTU address as
    // unit id.
    ++tid;
    a.raw = link.transact(mbap(tid, req[0], pdu_of(req)), pdu_len + 7, timeout_ms);
    // The expected header is built for a PDU of the answer's length, so comparing its 7 bytes
    // checks the transaction id, protocol, length field and unit id together.
    const Bytes head = mbap(tid, req[0], Bytes(pdu_len, 0));
    a.framed = a.raw.size() == pdu_len + 7 && std::equal(head.begin(), head.begin() + 7, a.raw.begin());
    if (a.framed) a.pdu.assign(a.raw.begin() + 7, a.raw.end());
    return a;
  }
};

// Opens the pseudo-terminal afresh per call and returns nothing unless the whole 5 + 2n-byte
// answer with a valid CRC came back.
Bytes pty_read(const std::string& pty, int addr, int reg, int count) {
  Line line(pty);
  const Bytes a = line.transact(read_req(addr, reg, count), 5 + 2 * count);
  return a.size() == static_cast<std::size_t>(5 + 2 * count) && crc_valid(a) ? a : Bytes{};
}

TEST_F(GatewayTest, ReadsWritesAndExceptionsInBothFramings) {
  struct Case {
    const char* what;
    Bytes request;
    Bytes pdu;  // expected answer PDU, or its start when pdu_len is longer
    std::size_t pdu_len;
  };
  for (const Framing f : kFramings) {
    SCOPED_TRACE(via_of(f));
    // Each framing writes its own value, so the check of register 1080 in the second pass cannot
    // be met by the first pass's write.
    const int value = f == Framing::rtu ? 1111 : 2222;
    const Case cases[] = {
        {"read", read_req(1, 0, 1), {3, 2, 0, 13}, 4},
        {"read of the other device", read_req(7, 0, 1), {3, 2, 0, 119}, 4},
        {"write", write_req(1, 1080, {value}), {16, 0x04, 0x38, 0, 1}, 5},
        {"register outside the map", read_req(1, 3000, 1), {0x83, 2}, 2},
        {"too many registers", read_req(1, 0, 126), {0x83, 3}, 2},
        {"write outside the map", write_req(1, 3000, {1}), {0x90, 2}, 2},
        {"function the devices do not know", with_crc({1, 4, 0, 0, 0, 1}), {0x84, 1}, 2},
        {"function of no known length: the pause ends it", with_crc({1, 43, 14, 1, 0}), {0xAB, 1}, 2},
        {"block read (function 200)", block_req(1, 0), {200, 0, 13}, 129},
    };
    TcpLink link(endpoint(f));
    ASSERT_GE(link.fd, 0);
    // The log then holds exactly this pass's requests, one per case, with the write at index 2.
    sim.clear_log();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const Answer a = ask(f, link, c.request, c.pdu_len);
      ASSERT_TRUE(a.framed) << a.raw.size() << " bytes";
      EXPECT_TRUE(std::equal(c.pdu.begin(), c.pdu.end(), a.pdu.begin()));
    }
    EXPECT_EQ(sim.regs(1, 1080), std::vector<int>{value});
    const auto log = sim.log();
    ASSERT_EQ(log.size(), std::size(cases));
    for (const auto& e : log) EXPECT_EQ(e.via, via_of(f)) << e.seq;
    // 0x0438 in the write answer is register 1080.
    EXPECT_EQ(log[2].values, std::vector<int>{value});
  }
}

// The RTU gateway hands damaged bytes on as they are; the Modbus TCP gateway turns silence, a bad
// CRC or a cut answer into exception 0x0B, while it strips noise and an echo and still finds the
// answer.
TEST_F(GatewayTest, WireFaultsReachTheRtuClientAndTheModbusTcpGatewayMapsThem) {
  const Bytes req = read_req(1, 0, 3);
  Bytes good;
  {
    TcpLink link(sim.tcp_rtu());
    good = link.transact(req, 11);
    ASSERT_EQ(good.size(), 11u);
    ASSERT_TRUE(crc_valid(good));
  }
  Bytes bad_crc = good;
  // Flipping the last CRC byte gives the damaged answer that bad_crc is expected to produce.
  bad_crc.back() ^= 0xFF;
  const Bytes gateway_failed{0x83, 0x0B};
  struct Case {
    const char* fault;
    std::size_t rtu_skip;  // bytes of noise the RTU client gets first
    Bytes rtu;  // then exactly these
    Bytes mbtcp;  // the Modbus TCP answer's PDU
  };
  const Case cases[] = {
      {"silence", 0, {}, gateway_failed},
      {"bad_crc", 0, bad_crc, gateway_failed},
      {"truncate 4", 0, Bytes(good.begin(), good.end() - 4), gateway_failed},
      {"noise 3", 3, good, pdu_of(good)},
      {"echo", 0,
       [&] {
         Bytes b = req;
         b.insert(b.end(), good.begin(), good.end());
         return b;
       }(),
       pdu_of(good)},
      {"exception 6", 0, with_crc({1, 0x83, 6}), {0x83, 6}},
  };
  TcpLink rtu(sim.tcp_rtu());
  TcpLink mb(sim.mbtcp());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each rule is used up by one request, so it is set again for the Modbus TCP side below.
    ASSERT_TRUE(sim.ok(std::string("fault 1 ") + c.fault + " count=1"));
    // One byte more than expected, so anything extra shows.
    const Bytes got = rtu.transact(req, c.rtu_skip + c.rtu.size() + 1, 150);
    ASSERT_EQ(got.size(), c.rtu_skip + c.rtu.size());
    EXPECT_EQ(Bytes(got.begin() + static_cast<std::ptrdiff_t>(c.rtu_skip), got.end()), c.rtu);

    ASSERT_TRUE(sim.ok(std::string("fault 1 ") + c.fault + " count=1"));
    const Answer a = ask(Framing::mbtcp, mb, req, c.mbtcp.size());
    ASSERT_TRUE(a.framed);
    EXPECT_EQ(a.pdu, c.mbtcp);
  }
  // None of these faults closes either connection.
  EXPECT_FALSE(rtu.closed);
  EXPECT_FALSE(mb.closed);
}

// Both an absent address and a device delayed 300 ms, beyond the 150 ms gateway time-out, must
// give 0x83 0x0B.
TEST_F(GatewayTest, NoAnswerFromTheBusIsExceptionElevenAfterTheGatewayTimeout) {
  TcpLink mb(sim.mbtcp());
  struct Case {
    const char* what;
    Bytes request;
    const char* setup;
    const char* cleanup;
  };
  const Case cases[] = {
      {"no device at the address", read_req(9, 0, 1), nullptr, nullptr},
      {"a device slower than the gateway waits", read_req(1, 0, 1), "delay 300", "delay 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup) {
      ASSERT_TRUE(sim.ok(c.setup));
    }
    const auto t0 = std::chrono::steady_clock::now();
    const Answer a = ask(Framing::mbtcp, mb, c.request, 2);
    const double waited = ms_since(t0);
    // The delay is taken back at once so the request after the loop meets a prompt device.
    if (c.cleanup) {
      ASSERT_TRUE(sim.ok(c.cleanup));
    }
    ASSERT_TRUE(a.framed);
    EXPECT_EQ(a.pdu, (Bytes{0x83, 0x0B}));
    std::printf("gateway time-out %d ms, %s: exception 0x0B after %.1f ms\n", kGatewayTimeoutMs, c.what, waited);
    EXPECT_GE(waited, kGatewayTimeoutMs * 0.9);  // the gateway waits out its time-out; only a lower bound
  }
  // The slow answer of the second case does not turn up later as the answer to the next request.
  const Answer next = ask(Framing::mbtcp, mb, read_req(7, 0, 1), 4);
  ASSERT_TRUE(next.framed);
  // 119 is device 7's register 0; device 1's late answer would carry 13.
  EXPECT_EQ(next.pdu, (Bytes{3, 2, 0, 119}));

  // The transparent gateway just passes the silence on.
  TcpLink rtu(sim.tcp_rtu());
  // The RTU gateway sends nothing back within 300 ms for an absent device.
  EXPECT_TRUE(rtu.transact(read_req(9, 0, 1), 7, 300).empty());
}

// A write to address 0 reaches both devices, and no answer comes back within 300 ms.
TEST_F(GatewayTest, BroadcastOverModbusTcpReachesEveryDeviceAndGetsNoAnswer) {
  TcpLink mb(sim.mbtcp());
  const Bytes write = write_req(0, 1090, {77});
  ASSERT_TRUE(mb.send(mbap(0x0777, 0, pdu_of(write))));
  EXPECT_TRUE(mb.receive(1, 300).empty());
  EXPECT_EQ(sim.regs(1, 1090), std::vector<int>{77});
  EXPECT_EQ(sim.regs(7, 1090), std::vector<int>{77});
  // A read on the same connection afterwards gets its own answer, not a reply left over from the
  // broadcast.
  const Answer a = ask(Framing::mbtcp, mb, read_req(1, 1090, 1), 4);
  ASSERT_TRUE(a.framed);
  EXPECT_EQ(a.pdu, (Bytes{3, 2, 0, 77}));
}

TEST_F(GatewayTest, MalformedModbusTcpHeaderClosesTheConnection) {
  struct Case {
    const char* what;
    Bytes header;
  };
  // Each header breaks the MBAP rules: a protocol id other than 0, or a length that leaves no
  // function code or exceeds a frame; a new connection per case because each is expected to close.
  const Case cases[] = {
      {"protocol 1", {0, 1, 0, 1, 0, 6, 1, 3, 0, 0, 0, 1}},
      {"protocol 0xFFFF", {0, 1, 0xFF, 0xFF, 0, 6, 1, 3, 0, 0, 0, 1}},
      {"length 0", {0, 1, 0, 0, 0, 0, 1}},
      {"length 1: no function code", {0, 1, 0, 0, 0, 1, 1}},
      {"length 255", {0, 1, 0, 0, 0, 255, 1, 3, 0, 0, 0, 1}},
      {"length 65535", {0, 1, 0, 0, 0xFF, 0xFF, 1, 3}},
  };
  sim.clear_log();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TcpLink mb(sim.mbtcp());
    ASSERT_TRUE(mb.send(c.header));
    EXPECT_TRUE(mb.closes_within(1000));
  }
  // Nothing of these headers reached the bus, and a fresh connection still gets device 1's normal
  // answer.
  EXPECT_TRUE(sim.log().empty()) << "nothing of it went to the bus";
  TcpLink mb(sim.mbtcp());
  const Answer a = ask(Framing::mbtcp, mb, read_req(1, 0, 1), 4);
  ASSERT_TRUE(a.framed);
  EXPECT_EQ(a.pdu, (Bytes{3, 2, 0, 13}));
}

TEST_F(GatewayTest, GatewayFaultsCloseTheConnection) {
  struct Case {
    const char* fault;
    std::size_t rtu_bytes;  // of the 8-byte RTU answer
    std::size_t mbtcp_bytes;  // of the 12-byte Modbus TCP answer
    bool executed;  // the device took the write
  };
  // In these cases close_mid_answer without a count sends half the answer, rounded down (4 of 8, 6
  // of 12), then closes; vanish closes with nothing sent.
  const Case cases[] = {
      {"close_mid_answer", 4, 6, true},
      {"close_mid_answer 3", 3, 3, true},
      {"close_mid_answer 0", 0, 0, true},
      {"vanish", 0, 0, false},  // as on the line: the device never sees the request
  };
  int value = 500;
  for (const Framing f : kFramings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(via_of(f)) + ": " + c.fault);
      // A new value per case, so a write that stuck is told apart from an earlier one.
      ++value;
      const Bytes w = write_req(1, 1081, {value});
      const std::vector<int> before = sim.regs(1, 1081);
      ASSERT_TRUE(sim.ok(std::string("fault 1 ") + c.fault + " count=1"));
      TcpLink link(endpoint(f));
      // The full answers: 8 bytes for RTU, 12 for Modbus TCP (7 header and 5 PDU bytes); 0x0439 is
      // register 1081.
      const Bytes full =
          f == Framing::rtu ? with_crc({1, 16, 0x04, 0x39, 0, 1}) : mbap(0x0505, 1, {16, 0x04, 0x39, 0, 1});
      const Bytes sent = f == Framing::rtu ? w : mbap(0x0505, 1, pdu_of(w));
      ASSERT_TRUE(link.send(sent));
      const Bytes got = link.receive(full.size(), 1000);
      EXPECT_TRUE(link.closes_within(1000));
      EXPECT_EQ(got, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(
                                                            f == Framing::rtu ? c.rtu_bytes : c.mbtcp_bytes)));
      // The closing gateways still let the device execute the write; only vanish leaves the
      // register as it was.
      EXPECT_EQ(sim.regs(1, 1081), c.executed ? std::vector<int>{value} : before);
    }
  }
  // Neither took the pseudo-terminal with it, and the gateways take the next connection.
  EXPECT_FALSE(sim.pty_path().empty());
  EXPECT_EQ(sim.command("path"), "OK " + sim.pty_path());
  for (const Framing f : kFramings) {
    TcpLink link(endpoint(f));
    EXPECT_TRUE(ask(f, link, read_req(1, 0, 1), 4).framed) << via_of(f);
  }
}

// The rule is skipped on the pseudo-terminal and stays pending (applied=0); the next RTU gateway
// client gets 3 of the 7 answer bytes and loses the connection.
TEST_F(GatewayTest, CloseMidAnswerIsLeftAloneByThePseudoTerminal) {
  ASSERT_TRUE(sim.ok("fault 1 close_mid_answer count=1"));
  EXPECT_FALSE(pty_read(sim.pty_path(), 1, 0, 1).empty());
  EXPECT_NE(sim.command("faults").find("close_mid_answer arg=-1 after=0 count=1 fn=0 reg=-1 applied=0"),
            std::string::npos);
  TcpLink link(sim.tcp_rtu());
  EXPECT_EQ(link.transact(read_req(1, 0, 1), 7).size(), 3u);
  EXPECT_TRUE(link.closed);
  const auto log = sim.log();
  // The log keeps both: the normal line read first, then the cut answer through tcp-rtu.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].result, "ok");
  EXPECT_EQ(log[0].via, "line");
  EXPECT_EQ(log[1].result, "close_mid_answer");
  EXPECT_EQ(log[1].via, "tcp-rtu");
}

TEST_F(GatewayTest, RefusedConnectionsAreReset) {
  // refuse for one device is refused with ERR; it is taken only for all devices ("*").
  EXPECT_EQ(sim.command("fault 1 refuse").rfind("ERR", 0), 0u);
  // count=2 covers one connection per gateway; after that both serve normally, and the log holds
  // just those two reads.
  ASSERT_TRUE(sim.ok("fault * refuse count=2"));
  for (const Framing f : kFramings) {
    TcpLink refused(endpoint(f));
    ASSERT_GE(refused.fd, 0);  // the system takes the connection, the gateway resets it
    refused.send(mbap(1, 1, {3, 0, 0, 0, 1}));
    EXPECT_TRUE(refused.closes_within(1000)) << via_of(f);
  }
  for (const Framing f : kFramings) {
    TcpLink link(endpoint(f));
    EXPECT_TRUE(ask(f, link, read_req(1, 0, 1), 4).framed) << via_of(f);
  }
  EXPECT_EQ(sim.log().size(), 2u) << "refused connections send nothing to the bus";
}

// Each gateway serves one client at a time: a second client's request waits unanswered until the
// first one closes, then gets its answer under its own transaction id 0x0102.
TEST_F(GatewayTest, OneClientAtATimeAndNothingLeftOverFromAClientThatWent) {
  for (const Framing f : kFramings) {
    SCOPED_TRACE(via_of(f));
    const Bytes req = read_req(1, 0, 1);
    // A second client waits until the first one is gone, then gets its answer.
    auto first = std::make_unique<TcpLink>(endpoint(f));
    ASSERT_TRUE(ask(f, *first, req, 4).framed);
    TcpLink second(endpoint(f));
    const Bytes sent = f == Framing::rtu ? req : mbap(0x0102, 1, pdu_of(req));
    ASSERT_TRUE(second.send(sent));
    EXPECT_TRUE(second.receive(1, 200).empty());
    first.reset();
    const Bytes answer = second.receive(f == Framing::rtu ? 7 : 11);
    if (f == Framing::rtu) {
      EXPECT_EQ(answer, with_crc({1, 3, 2, 0, 13}));
    } else {
      EXPECT_EQ(answer, mbap(0x0102, 1, {3, 2, 0, 13}));
    }
    second.close();

    // A client that leaves mid-request, and one that leaves with its answer still to come.
    sim.clear_log();
    {
      TcpLink gone(endpoint(f));
      // RTU: the first 4 bytes of the request; Modbus TCP: a header announcing 6 bytes of which
      // only the unit id and function arrive.
      const Bytes half = f == Framing::rtu ? Bytes(req.begin(), req.begin() + 4) : Bytes{0x77, 0x77, 0, 0, 0, 6, 1, 3};
      ASSERT_TRUE(gone.send(half));
    }
    {
      TcpLink gone(endpoint(f));
      // This client leaves before its request to absent device 9 can be answered.
      ASSERT_TRUE(gone.send(f == Framing::rtu ? read_req(9, 0, 1) : mbap(0x0999, 9, pdu_of(read_req(9, 0, 1)))));
    }
    TcpLink next(endpoint(f));
    const Answer a = ask(f, next, read_req(7, 0, 1), 4);
    ASSERT_TRUE(a.framed) << a.raw.size() << " bytes";
    EXPECT_EQ(a.pdu, (Bytes{3, 2, 0, 119}));
    // The pseudo-terminal still answers beside the gateway.
    EXPECT_EQ(pty_read(sim.pty_path(), 1, 0, 1), with_crc({1, 3, 2, 0, 13}));
    std::vector<std::string> results;
    for (const auto& e : sim.log()) results.push_back(e.result + "@" + e.via);
    const std::string via = via_of(f);
    // Here the half frame counts as garbage on the line; over Modbus TCP it never reaches the bus
    // at all.
    if (f == Framing::rtu) {  // the half frame went onto the line and ended there
      EXPECT_EQ(results, (std::vector<std::string>{"garbage@" + via, "no_device@" + via, "ok@" + via, "ok@line"}));
    } else {  // a half request never leaves the gateway
      EXPECT_EQ(results, (std::vector<std::string>{"no_device@" + via, "ok@" + via, "ok@line"}));
    }
  }
}

TEST_F(GatewayTest, PseudoTerminalAndGatewaysShareDevicesAndFaults) {
  TcpLink rtu(sim.tcp_rtu());
  TcpLink mb(sim.mbtcp());
  // Three ways in write registers 1082, 1083 and 1084, and every way reads back all three values.
  ASSERT_TRUE(ask(Framing::rtu, rtu, write_req(1, 1082, {11}), 5).framed);
  ASSERT_TRUE(ask(Framing::mbtcp, mb, write_req(1, 1083, {22}), 5).framed);
  {
    Line line(sim.pty_path());
    ASSERT_EQ(line.transact(write_req(1, 1084, {33}), 8).size(), 8u);
  }
  EXPECT_EQ(pty_read(sim.pty_path(), 1, 1082, 3), with_crc({1, 3, 6, 0, 11, 0, 22, 0, 33}));
  for (const Framing f : kFramings) {
    TcpLink& link = f == Framing::rtu ? rtu : mb;
    const Answer a = ask(f, link, read_req(1, 1082, 3), 8);
    ASSERT_TRUE(a.framed) << via_of(f);
    EXPECT_EQ(a.pdu, (Bytes{3, 6, 0, 11, 0, 22, 0, 33})) << via_of(f);
  }
  // One fault rule, whichever way the request comes.
  ASSERT_TRUE(sim.ok("fault 1 exception 5 count=2"));
  EXPECT_EQ(ask(Framing::mbtcp, mb, read_req(1, 0, 1), 2).pdu, (Bytes{0x83, 5}));
  {
    Line line(sim.pty_path());
    EXPECT_EQ(line.transact(read_req(1, 0, 1), 5), with_crc({1, 0x83, 5}));
  }
  EXPECT_EQ(ask(Framing::rtu, rtu, read_req(1, 0, 1), 4).pdu, (Bytes{3, 2, 0, 13}));
}

TEST(GatewayProcessTest, ReadyLineNamesTheBoundPortsAfterTheOldFields) {
  // The line itself, as any parser of the old format reads it.
  const std::string cmd = SimProcess::binary_path() + " --tcp-rtu 0 --tcp-mbtcp 127.0.0.1:0 --stdin </dev/null";
  // The first line the process prints, read through a shell as an external parser would.
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
  ::pclose(p);
  const std::string line(buf);
  unsigned rtu_port = 0, mb_port = 0;
  char pts[64] = {};
  // The old fields pty and control=- come first, the bound ports follow; port 0 lets the system
  // choose, and --tcp-rtu 0 binds to 127.0.0.1.
  ASSERT_EQ(
      std::sscanf(buf, "READY pty=%63s control=- tcp-rtu=127.0.0.1:%u mbtcp=127.0.0.1:%u", pts, &rtu_port, &mb_port), 3)
      << line;
  EXPECT_EQ(std::string(pts).rfind("/dev/pts/", 0), 0u);
  EXPECT_GT(rtu_port, 0u);
  EXPECT_GT(mb_port, 0u);
  EXPECT_NE(rtu_port, mb_port);

  // Through SimProcess: asked for, or not.
  SimProcess sim;
  std::string err;
  // Only the Modbus TCP gateway is asked for, so the RTU port stays 0.
  ASSERT_TRUE(sim.start({"--tcp-mbtcp", "127.0.0.1:0"}, &err)) << err;
  EXPECT_EQ(sim.tcp_rtu().port, 0);
  EXPECT_EQ(sim.mbtcp().host, "127.0.0.1");
  EXPECT_GT(sim.mbtcp().port, 0);
  TcpLink mb(sim.mbtcp());
  EXPECT_EQ(mb.transact(mbap(3, 1, pdu_of(read_req(1, 0, 1))), 11), mbap(3, 1, {3, 2, 0, 13}));
  EXPECT_FALSE(sim.pty_path().empty());
  // Started again without gateway arguments, neither port is reported.
  ASSERT_TRUE(sim.start({}, &err)) << err;
  EXPECT_EQ(sim.tcp_rtu().port, 0);
  EXPECT_EQ(sim.mbtcp().port, 0);
}

TEST(GatewayProcessTest, RefusesEndpointsItCannotServe) {
  SimProcess taken;
  // A process with only the RTU gateway, whose port serves as an endpoint already in use.
  ASSERT_TRUE(taken.start({}, SimGateways{.mbtcp = false}));
  const std::string busy = "127.0.0.1:" + std::to_string(taken.tcp_rtu().port);
  // A port out of range, an unclosed bracket, an IPv6 address without brackets, an empty port, a
  // bare word and a busy port; each must fail to start and leave no process running.
  for (const std::string& ep : {std::string("99999"), std::string("[::1"), std::string("::1:502"), std::string("host:"),
                                std::string("x"), busy}) {
    SimProcess sim;
    std::string err;
    EXPECT_FALSE(sim.start({"--tcp-mbtcp", ep}, &err)) << ep;
    EXPECT_FALSE(sim.running()) << ep;
  }
}

// Figures, not limits: the same 65-register read on the line and through both gateways with
// 9600-baud wire timing; each must take at least the serial time of request and answer.
TEST(GatewayProcessTest, WireTimingAppliesThroughBothGateways) {
  SimProcess sim;
  std::string err;
  ASSERT_TRUE(sim.start({"--device", "addr=1,model=VAQ20", "--timing"}, SimGateways{}, &err)) << err;
  const Bytes req = read_req(1, 0, 65);
  // Runs one transaction, checks its length and returns the time taken in milliseconds.
  auto timed = [](const std::function<Bytes()>& run, std::size_t expect) {
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(run().size(), expect);
    return ms_since(t0);
  };
  Line line(sim.pty_path());
  TcpLink rtu(sim.tcp_rtu());
  TcpLink mb(sim.mbtcp());
  // 135 = 5 + 2 * 65 answer bytes; over Modbus TCP the 7-byte header and the 132-byte PDU come
  // instead.
  const double on_line = timed([&] { return line.transact(req, 135); }, 135);
  const double over_rtu = timed([&] { return rtu.transact(req, 135); }, 135);
  const double over_mbtcp = timed([&] { return mb.transact(mbap(1, 1, pdu_of(req)), 7 + 132); }, 7 + 132);
  std::printf("65-register read with wire timing: %.1f ms on the line, %.1f ms over tcp-rtu, %.1f ms over mbtcp\n",
              on_line, over_rtu, over_mbtcp);
  // 11 bits per character at 9600 baud take 1.146 ms; the time on the line itself is only printed,
  // not checked.
  const double serial = 143 * 1.146;  // 8 request and 135 answer characters
  EXPECT_GT(over_rtu, serial * 0.9);  // sleeping never makes it shorter; only lower bounds
  EXPECT_GT(over_mbtcp, serial * 0.9);
}

}  // namespace
