// Frames of the simulated bus for functions 3, 16 and 200, exceptions, several devices on one
// bus, framing of the byte stream, and the identity of every model.
#include <gtest/gtest.h>

#include "core/device_model.h"
#include "sim_bus.h"
#include "sim_test_helpers.h"

using namespace kvl::sim;
using namespace simtest;

namespace {

// Drives a SimBus in-process with no serial line: `now` is a fake clock in the bus's own time
// units, and every request is timestamped with it.
struct BusFixture : ::testing::Test {
  SimBus bus;
  std::int64_t now = 1000;

  void add(int addr, int model) {
    DeviceConfig c;
    c.addr = addr;
    c.model = model;
    c.input_permille = 500;
    // In a void helper, a failed ASSERT returns only from add; the test carries on with the device
    // missing, and later asks get no answer.
    ASSERT_TRUE(bus.add_device(c));
  }
  // One request in, the bytes of its answer out ("" for no answer).
  Bytes ask(const Bytes& req) {
    // Each ask advances the clock by 50 before feeding, so every request arrives later than the
    // previous one. A whole request should complete at most one reply; none comes for broadcasts,
    // unknown addresses or bad CRCs.
    const auto replies = bus.feed(req, now += 50);
    EXPECT_LE(replies.size(), 1u);
    return replies.empty() ? Bytes{} : replies[0].bytes;
  }
  Reply ask_reply(const Bytes& req) {
    // Like ask but keeps the whole Reply; after a missing reply is recorded as a failure, a
    // default Reply is returned.
    const auto replies = bus.feed(req, now += 50);
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Reply{} : replies[0];
  }
};

TEST_F(BusFixture, ReadAnswerHasLayoutAndCrc) {
  add(1, kvl::m_vaq21);
  const Bytes a = ask(read_req(1, 0, 65));
  // 65 registers give address, function, byte count, 130 data bytes and 2 CRC bytes: 135.
  ASSERT_EQ(a.size(), 2u * 65 + 5);
  EXPECT_TRUE(crc_valid(a));
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 3);
  EXPECT_EQ(a[2], 130);
  EXPECT_EQ(word(a, 0), 13);  // VAQ21
  EXPECT_EQ(word(a, 4), 412);  // firmware 4.12
  EXPECT_GT(uword(a, 26) >> 8, 20u);  // jumpered for current by default
}

TEST_F(BusFixture, WriteAnswerEchoesStartAndCountAndValuesStay) {
  add(7, kvl::m_qor20);
  const Bytes w = ask(write_req(7, 1080, {-5, 1234, 3}));
  ASSERT_EQ(w.size(), 8u);
  EXPECT_TRUE(crc_valid(w));
  // Start 1080 is 0x0438; the answer echoes address, function, start and count 3 ahead of its CRC.
  EXPECT_EQ(Bytes(w.begin(), w.begin() + 6), (Bytes{7, 16, 0x04, 0x38, 0, 3}));
  const Bytes r = ask(read_req(7, 1080, 3));
  ASSERT_TRUE(crc_valid(r));
  EXPECT_EQ(word(r, 0), -5);
  EXPECT_EQ(word(r, 1), 1234);
  EXPECT_EQ(word(r, 2), 3);
  ASSERT_EQ(bus.log().back().fn, 3);
  // The log keeps raw 16-bit words, so the written -5 appears as 0xFFFB. Entry 0 is the write and
  // the last entry is the read.
  EXPECT_EQ(bus.log()[0].values, (std::vector<int>{0xFFFB, 1234, 3}));
}

TEST_F(BusFixture, BlockReadHas64WordsWithoutByteCount) {
  add(2, kvl::m_vaq20);
  const Bytes a = ask(block_req(2, 1000));
  // Function 200 answers address, function, 128 data bytes and CRC: 132. With no byte count, word
  // i sits at 2 + 2i, one byte earlier than in a function-3 answer.
  ASSERT_EQ(a.size(), 132u);
  EXPECT_TRUE(crc_valid(a));
  EXPECT_EQ(a[1], 200);
  const Bytes p = ask(read_req(2, 1000, 64));
  for (int i = 0; i < 64; ++i) EXPECT_EQ((a[2 + 2 * i] << 8) | a[3 + 2 * i], uword(p, i)) << i;
}

TEST_F(BusFixture, ExceptionsForBadRequests) {
  // Parameters 1000 to 1126, so 1127 is the first register past the block.
  add(1, kvl::m_kyr_dx);  // 127 parameter registers
  struct Case {
    const char* what;
    Bytes req;
    int fn;
    int code;
  };
  // Every case expects a 5-byte exception: address, function with bit 0x80 set, code, CRC. The
  // limits here are 125 registers per read and 123 per write.
  const Case cases[] = {
      {"unknown function with fixed layout", with_crc({1, 4, 0, 0, 0, 1}), 4, 1},
      {"register beyond the parameter block", read_req(1, 1127, 1), 3, 2},
      {"gap in the register map", read_req(1, 60, 10), 3, 2},
      {"read of 126 registers", read_req(1, 1000, 126), 3, 3},
      {"read of no register", read_req(1, 0, 0), 3, 3},
      {"write to the device code", write_req(1, 0, {5}), 16, 2},
      {"write of 124 registers", write_req(1, 2000, std::vector<int>(124, 0x4142)), 16, 3},
      {"byte count not twice the register count", with_crc({1, 16, 0x03, 0xE8, 0, 2, 2, 0, 1}), 16, 3},
  };
  for (const auto& c : cases) {
    const Bytes a = ask(c.req);
    ASSERT_EQ(a.size(), 5u) << c.what;
    EXPECT_TRUE(crc_valid(a)) << c.what;
    EXPECT_EQ(a[1], c.fn | 0x80) << c.what;
    EXPECT_EQ(a[2], c.code) << c.what;
  }
  // A write that runs past the end of the parameter block stores nothing at all.
  const Bytes before = ask(read_req(1, 1125, 2));
  // 1125 + 3 reaches 1127. Code 2 comes back, and the read below shows 1125 and 1126 unchanged.
  EXPECT_EQ(ask(write_req(1, 1125, {1, 2, 3}))[2], 2);
  EXPECT_EQ(ask(read_req(1, 1125, 2)), before);
}

TEST_F(BusFixture, UnknownFunctionEndsWithPauseOnLine) {
  add(1, kvl::m_vaq21);
  // Function 0x41 has no known layout, so the bus cannot tell where the frame ends and holds the
  // bytes.
  const Bytes req = with_crc({1, 0x41, 9, 9, 9});
  EXPECT_TRUE(bus.feed(req, now).empty());
  EXPECT_TRUE(bus.has_partial());
  // 20 units of silence after the last byte close the pending frame, which yields exception 1
  // (0x41 | 0x80 = 0xC1).
  const auto replies = bus.line_idle(now + 20);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].bytes, with_crc({1, 0xC1, 1}));
}

TEST_F(BusFixture, SeveralAddressesOnOneBus) {
  add(1, kvl::m_vaq21);
  add(17, kvl::m_qor21);
  add(247, kvl::m_kyr4_dx_ac);
  for (int a : {1, 17, 247}) {
    const Bytes r = ask(read_req(a, 0, 3));
    ASSERT_EQ(r.size(), 11u) << a;
    EXPECT_EQ(r[0], a);
    EXPECT_TRUE(crc_valid(r));
    // The device knows its own address: high byte of parameter register 113.
    const Bytes p = ask(read_req(a, 1113, 1));
    EXPECT_EQ(uword(p, 0) >> 8, static_cast<unsigned>(a));
  }
  EXPECT_EQ(ask(read_req(2, 0, 3)), Bytes{});
  EXPECT_EQ(bus.log().back().result, "no_device");
  // A second device on address 17 is refused.
  EXPECT_FALSE(bus.add_device(DeviceConfig{.addr = 17}));
  // Requests back to back in one chunk are answered in order.
  Bytes both = read_req(17, 0, 1);
  const Bytes second = read_req(1, 0, 1);
  both.insert(both.end(), second.begin(), second.end());
  // Both frames share one timestamp and one chunk, yet each is framed and answered in arrival
  // order.
  const auto replies = bus.feed(both, now);
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].bytes[0], 17);
  EXPECT_EQ(replies[1].bytes[0], 1);
}

TEST_F(BusFixture, BroadcastWriteReachesAllAndNobodyAnswers) {
  add(1, kvl::m_qor20);
  add(2, kvl::m_qor21);
  // Address 0 reaches every device, and none of them replies.
  EXPECT_EQ(ask(write_req(0, 1080, {77})), Bytes{});
  EXPECT_EQ(word(ask(read_req(1, 1080, 1)), 0), 77);
  EXPECT_EQ(word(ask(read_req(2, 1080, 1)), 0), 77);
}

TEST_F(BusFixture, GarbageBeforeRequestIsSkippedAndLogged) {
  add(1, kvl::m_vaq21);
  Bytes noisy{0x55, 0xAA, 0x01};
  const Bytes req = read_req(1, 0, 2);
  noisy.insert(noisy.end(), req.begin(), req.end());
  // The three leading bytes are dropped and logged as "garbage" before the real request is found.
  const auto replies = bus.feed(noisy, now);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(crc_valid(replies[0].bytes));
  EXPECT_EQ(bus.log().front().result, "garbage");
  // A request with a damaged CRC gets no answer; the pause ends it.
  Bytes damaged = read_req(1, 0, 2);
  // Flipping the low bit of the last CRC byte makes the frame invalid.
  damaged.back() ^= 1;
  EXPECT_TRUE(bus.feed(damaged, now).empty());
  EXPECT_TRUE(bus.line_idle(now + 20).empty());
  EXPECT_EQ(bus.log().back().result, "bad_request_crc");
  // The pause discards the damaged frame rather than leaving it pending.
  EXPECT_FALSE(bus.has_partial());
}

TEST(SimModels, EveryModelIdentifiesAsItself) {
  // For each model, registers 0 and 2 decode back to its model bit, its firmware is accepted, its
  // parameter count matches the table, and its name maps back to it.
  for (int m = 0; m < kvl::kModelCount; ++m) {
    SimDevice d(DeviceConfig{.addr = 3, .model = m});
    EXPECT_EQ(kvl::decode_device_type(d.reg(0), d.reg(2)), kvl::model_bit(m)) << kvl::dev_tab[m].name;
    EXPECT_TRUE(kvl::firmware_supported(m, d.fw())) << kvl::dev_tab[m].name;
    EXPECT_EQ(d.param_count(), kvl::dev_tab[m].n_regs);
    EXPECT_EQ(model_by_name(kvl::dev_tab[m].name), m);
  }
  SimDevice ac(DeviceConfig{.model = kvl::m_kyr3_dx_ac});
  EXPECT_EQ(ac.reg(0), 119);
  EXPECT_EQ(ac.reg(2), 1001);
  // Name lookup ignores case; an unknown name yields -1.
  EXPECT_EQ(model_by_name("kyr3-dx ac"), kvl::m_kyr3_dx_ac);
  EXPECT_EQ(model_by_name("VAQ99"), -1);
}

}  // namespace
