// Faults of the simulated line: what reaches the master for each fault, and the rule filters.
#include <gtest/gtest.h>

#include "sim_bus.h"
#include "sim_control.h"
#include "sim_test_helpers.h"

using namespace kvl::sim;
using namespace simtest;

namespace {

// Two devices share the bus, address 5 and address 6; rules go to address 5 unless another address
// is given, so address 6 shows what a rule leaves alone. The clock `now` moves one step per
// request.
struct FaultFixture : ::testing::Test {
  SimBus bus;
  std::int64_t now = 0;
  void SetUp() override {
    ASSERT_TRUE(bus.add_device(DeviceConfig{.addr = 5, .model = 2, .input_permille = 300}));
    ASSERT_TRUE(bus.add_device(DeviceConfig{.addr = 6, .model = 8}));
  }
  // A failed parse stops the test with the parser's own message, so a typo in a spec is not
  // mistaken for a fault of the bus.
  void fault(const std::string& spec, int addr = 5) {
    FaultRule r;
    std::string err;
    ASSERT_TRUE(parse_fault(split_words(spec), r, err)) << err;
    bus.add_fault(addr, r);
  }
  // Every request, even one met with silence or a vanish, is expected to yield exactly one Reply;
  // an empty result gives a default Reply so the checks that follow fail instead of indexing past
  // the end.
  Reply ask(const Bytes& req) {
    auto replies = bus.feed(req, ++now);
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Reply{} : replies[0];
  }
  // The expected bytes come from a second bus with an identical device 5 and no rules, fed at the
  // same time, so the reference answer never passes through a fault under test.
  Bytes clean_answer(const Bytes& req) {
    SimBus other;
    other.add_device(DeviceConfig{.addr = 5, .model = 2, .input_permille = 300});
    return other.feed(req, now)[0].bytes;
  }
};

// Each rule has count=1 and is added just before its request, so each request meets only its own
// rule and the log at the end lists one result per request, in order.
TEST_F(FaultFixture, EachFaultShapesTheAnswer) {
  // Three registers give an 11-byte answer: address, function, byte count, 6 data bytes and 2 CRC
  // bytes.
  const Bytes req = read_req(5, 0, 3);
  const Bytes good = clean_answer(req);
  ASSERT_EQ(good.size(), 11u);

  fault("silence count=1");
  EXPECT_TRUE(ask(req).bytes.empty());

  fault("bad_crc count=1");
  Bytes a = ask(req).bytes;
  ASSERT_EQ(a.size(), good.size());
  EXPECT_FALSE(crc_valid(a));
  EXPECT_TRUE(std::equal(good.begin(), good.end() - 2, a.begin()));

  fault("noise 6 count=1");
  a = ask(req).bytes;
  ASSERT_EQ(a.size(), good.size() + 6);
  // No noise byte equals the device address 5, so a master looking for the start of the answer
  // cannot lock onto the noise.
  for (int i = 0; i < 6; ++i) EXPECT_NE(a[i], 5) << "noise must not look like the answer's start";
  EXPECT_EQ(Bytes(a.begin() + 6, a.end()), good);

  fault("echo count=1");
  a = ask(req).bytes;
  EXPECT_EQ(Bytes(a.begin(), a.begin() + 8), req);
  EXPECT_EQ(Bytes(a.begin() + 8, a.end()), good);

  fault("exception 6 count=1");
  EXPECT_EQ(ask(req).bytes, with_crc({5, 0x83, 6}));

  fault("truncate 4 count=1");
  a = ask(req).bytes;
  EXPECT_EQ(a, Bytes(good.begin(), good.end() - 4));

  fault("vanish count=1");
  const Reply v = ask(req);
  // A vanish differs from silence only by this flag; both carry no bytes.
  EXPECT_TRUE(v.vanish);
  EXPECT_TRUE(v.bytes.empty());

  // All rules used up: the device answers normally again.
  EXPECT_EQ(ask(req).bytes, good);
  std::vector<std::string> results;
  for (const auto& e : bus.log()) results.push_back(e.result);
  EXPECT_EQ(results, (std::vector<std::string>{"silence", "bad_crc", "noise", "echo", "exception:6(fault)", "truncate",
                                               "vanish", "ok"}));
}

TEST_F(FaultFixture, StopAfterAnsweringNRequests) {
  fault("stop_after 3");
  // stop_after 3 lets three requests through and then keeps device 5 silent for every later one.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(ask(read_req(5, 0, 1)).bytes.empty()) << i;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(ask(read_req(5, 0, 1)).bytes.empty()) << i;
  // The other device on the bus is not affected.
  EXPECT_FALSE(ask(read_req(6, 0, 1)).bytes.empty());
}

TEST_F(FaultFixture, SilentDeviceDoesNotTakeTheWrite) {
  fault("silence count=1");
  ask(write_req(5, 1080, {99}));
  // Silence means the device never saw the request, so register 1080 keeps its old value.
  EXPECT_NE(bus.device(5)->reg(1080), 99);
  // A damaged answer is damaged on the line: the device did take the write.
  fault("bad_crc count=1");
  ask(write_req(5, 1080, {98}));
  EXPECT_EQ(bus.device(5)->reg(1080), 98);
}

TEST_F(FaultFixture, FiltersByFunctionRegisterAndAfter) {
  // Only writes that touch register 1099, and only the second such one.
  fault("exception 4 fn=16 reg=1099 after=1 count=1");
  // A read is function 3, so the fn=16 filter lets it through untouched.
  EXPECT_FALSE(ask(read_req(5, 1099, 1)).bytes.empty());
  EXPECT_EQ(ask(write_req(5, 1099, {19})).bytes.size(), 8u);  // first matching write passes
  EXPECT_EQ(ask(write_req(5, 57, {1})).bytes.size(), 8u);  // other register
  // Writing 1098..1099 touches 1099, and being the second matching write after after=1, it draws
  // exception 4 as function 16 with the high bit set (0x90).
  EXPECT_EQ(ask(write_req(5, 1098, {1, 19})).bytes, with_crc({5, 0x90, 4}));
  EXPECT_EQ(ask(write_req(5, 1099, {19})).bytes.size(), 8u);  // used up
  // A rule for every device ("*" is address 0).
  FaultRule all;
  std::string err;
  ASSERT_TRUE(parse_fault({"silence"}, all, err));
  // Address 0 applies the rule to every device; clear_faults(0) removes it again.
  bus.add_fault(0, all);
  EXPECT_TRUE(ask(read_req(6, 0, 1)).bytes.empty());
  bus.clear_faults(0);
  EXPECT_FALSE(ask(read_req(6, 0, 1)).bytes.empty());
}

TEST(FaultParse, RejectsWhatItCannotDo) {
  FaultRule r;
  std::string err;
  // Rejected: no words, an unknown kind, a non-numeric or extra argument, a bad filter value,
  // stop_after without its count and an unknown key; each must leave a message in err.
  for (const auto& words : std::vector<std::vector<std::string>>{{},
                                                                 {"melt"},
                                                                 {"noise", "x"},
                                                                 {"noise", "3", "4"},
                                                                 {"silence", "after=x"},
                                                                 {"stop_after"},
                                                                 {"echo", "when=3"}}) {
    EXPECT_FALSE(parse_fault(words, r, err)) << (words.empty() ? "" : words[0]);
    EXPECT_FALSE(err.empty());
  }
  ASSERT_TRUE(parse_fault({"stop_after", "10"}, r, err));
  // stop_after is parsed into a silence rule whose after holds the count.
  EXPECT_EQ(r.kind, FaultKind::silence);
  EXPECT_EQ(r.after, 10);
}

}  // namespace
