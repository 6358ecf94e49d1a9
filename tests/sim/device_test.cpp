// Behaviour of one simulated transmitter: calibration settling, loop, forced output, command
// registers, live values, error memory and the identity texts.
#include <gtest/gtest.h>

#include <array>

#include "core/device_model.h"
#include "sim_bus.h"
#include "sim_test_helpers.h"

using namespace kvl::sim;
using namespace simtest;

namespace {

struct Dev : ::testing::Test {
  SimBus bus;
  std::int64_t now = 0;
  SimDevice* d = nullptr;
  void make(DeviceConfig c) {
    ASSERT_TRUE(bus.add_device(c));
    d = bus.device(c.addr);
  }
  Bytes ask(const Bytes& req) {
    auto r = bus.feed(req, now += 500);
    return r.empty() ? Bytes{} : r[0].bytes;
  }
  void write(int start, std::vector<int> v) { ASSERT_EQ(ask(write_req(d->address(), start, v)).size(), 8u); }
  std::vector<int> read(int start, int n) {
    const Bytes a = ask(read_req(d->address(), start, n));
    std::vector<int> v;
    for (int i = 0; i < n && a.size() == static_cast<std::size_t>(2 * n + 5); ++i) v.push_back(word(a, i));
    return v;
  }
  static std::int32_t pair(const std::vector<int>& block, int reg) {  // block read from 25
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(block[reg + 1 - 25] & 0xFFFF) << 16) |
                                     (block[reg - 25] & 0xFFFF));
  }
  // The tool's settling rule on the five values of set A (thermocouple): reads needed until all
  // five stopped moving or changed direction; -1 when not within `limit` reads.
  int reads_until_settled(int limit) {
    std::array<std::int64_t, 5> cur{}, last{}, last_last{};
    std::array<bool, 5> ok{};
    int init = 2;
    for (int tick = 1; tick <= limit; ++tick) {
      const auto b = read(25, 20);
      cur = {pair(b, 28), pair(b, 32), pair(b, 36), b[44 - 25], pair(b, 34)};
      if (init > 0) {
        --init;
      } else {
        bool all = true;
        for (int i = 0; i < 5; ++i) {
          const auto s1 = (last_last[i] > last[i]) - (last_last[i] < last[i]);
          const auto s2 = (last[i] > cur[i]) - (last[i] < cur[i]);
          if (s1 == 0 || s2 == 0 || s1 != s2) ok[i] = true;
          all = all && ok[i];
        }
        if (all) return tick;
      }
      last_last = last;
      last = cur;
    }
    return -1;
  }
};

TEST_F(Dev, CalibrationBlockSettlesInAFewReadsByMode) {
  make(DeviceConfig{.addr = 1, .model = kvl::m_vaq21, .settle_reads = 4});
  struct Case {
    SettleMode mode;
    int min_reads;
    int max_reads;
  };
  for (const Case c : {Case{SettleMode::constant, 3, 3}, Case{SettleMode::oscillate, 3, 3},
                       Case{SettleMode::rise, 4, 8}, Case{SettleMode::fall, 4, 8}, Case{SettleMode::drift, -1, -1}}) {
    d->set_settle(c.mode, 4);
    // The tool's start phase: sensor type, then 57 and 59 switch the device into calibration.
    write(1099, {3});
    write(57, {1});
    write(59, {1});
    EXPECT_TRUE(d->in_calibration());
    const int n = reads_until_settled(30);
    if (c.min_reads < 0) {
      EXPECT_EQ(n, -1) << settle_name(c.mode);
    } else {
      EXPECT_GE(n, c.min_reads) << settle_name(c.mode);
      EXPECT_LE(n, c.max_reads) << settle_name(c.mode);
    }
    // Settled values are the targets, whatever the way there.
    if (c.mode != SettleMode::drift) {
      std::vector<int> b;
      for (int i = 0; i < 5; ++i) b = read(25, 20);
      EXPECT_EQ(pair(b, 28), d->settle_target(28));
      EXPECT_EQ(b[44 - 25], d->settle_target(44));
    }
    write(1099, {19});
    write(57, {1});
    write(59, {0});
    EXPECT_FALSE(d->in_calibration());
  }
}

TEST_F(Dev, RisingValuesReallyRiseBeforeTheyStand) {
  make(DeviceConfig{.addr = 2, .model = kvl::m_qor20, .settle = SettleMode::rise, .settle_reads = 3});
  std::vector<std::int32_t> p28;
  for (int i = 0; i < 6; ++i) p28.push_back(pair(read(25, 20), 28));
  EXPECT_LT(p28[0], p28[1]);
  EXPECT_LT(p28[1], p28[2]);
  EXPECT_LT(p28[2], p28[3]);
  EXPECT_EQ(p28[3], p28[4]);
  EXPECT_EQ(p28[4], p28[5]);
  // Any other request between the reads starts a new run (a qor calibration has no start phase).
  read(0, 65);
  EXPECT_LT(pair(read(25, 20), 28), p28[5]);
}

TEST_F(Dev, LoopValueAroundTheToolsThreshold) {
  make(DeviceConfig{.addr = 3, .model = kvl::m_vaq20, .fw = 416});
  EXPECT_GT(pair(read(25, 20), 38), 2700000);
  EXPECT_LE(read(62, 1)[0], 10000);
  d->set_loop_closed(false);
  EXPECT_LT(pair(read(25, 20), 38), 2700000);
  EXPECT_GT(read(62, 1)[0], 10000);  // shown as "- - - - -"
  EXPECT_GT(read(64, 1)[0], 1000);
}

TEST_F(Dev, ForcedOutputAndCommandRegisters) {
  make(DeviceConfig{.addr = 4, .model = kvl::m_vaq21, .input_permille = 500});
  const int free_output = read(50, 1)[0];
  write(50, {12345, 1});  // forced value and force on, as the trim bars write them
  EXPECT_TRUE(d->output_forced());
  EXPECT_EQ(read(50, 1)[0], 12345);
  EXPECT_EQ(read(51, 1)[0], 1);
  write(51, {0, 1});  // release: 51 and 52 (52 written back, the alarm stays the device's own)
  EXPECT_FALSE(d->output_forced());
  EXPECT_EQ(read(50, 1)[0], free_output);
  write(56, {1});
  EXPECT_EQ(d->commits(), 1);
  const auto regs = read(25, 3);  // what output trimming copies
  ASSERT_EQ(regs.size(), 3u);
  EXPECT_EQ((regs[1] >> 8) & 0xFF, d->jumper());
}

TEST_F(Dev, WrittenParametersAndTextKeepTheirValues) {
  make(DeviceConfig{.addr = 5, .model = kvl::m_vaq21});
  std::vector<int> block(123);
  for (int i = 0; i < 123; ++i) block[i] = i * 7 - 300;
  block[113] = (5 << 8) | 3;
  write(1000, block);
  write(1123, {0x3231, 0x3433, 0x3635, 0x3837});
  write(1127, std::vector<int>(13, -2));
  write(2000, {0x4B65, 0x7373, 0x656C, 0x0300});
  const auto back = read(1000, 123);
  EXPECT_EQ(back, block);
  EXPECT_EQ(read(1127, 13), std::vector<int>(13, -2));
  EXPECT_EQ(d->serial(), "12345678");
  EXPECT_EQ(d->description(), "Kessel");
}

TEST_F(Dev, ErrorFlagsAndErrorMemory) {
  make(DeviceConfig{.addr = 6, .model = kvl::m_kyr_dx, .errors = 0x20});
  EXPECT_EQ(read(5, 2), (std::vector<int>{0x20, 0x20}));
  d->set_errors(0x08);
  EXPECT_EQ(read(5, 2), (std::vector<int>{0x08, 0x28}));  // memory keeps what was seen
  write(6, {0});  // error memory reset while the error is still there: it latches again
  EXPECT_EQ(read(5, 2), (std::vector<int>{0x08, 0x08}));
  d->set_errors(0);
  write(6, {0});
  EXPECT_EQ(read(5, 2), (std::vector<int>{0, 0}));
}

TEST_F(Dev, LiveValuesMoveAndAlarmsFollowTheInput) {
  make(DeviceConfig{.addr = 7, .model = kvl::m_qor20});
  // Measuring range 0 .. 1000 (default set), alarm 1 low at 0, alarm 2 high at 1000: set tighter.
  write(1083, {4, 5});  // alarm 1: low alarm, alarm 2: high alarm, both with a function
  write(1109, {300, 700});
  std::vector<int> seen;
  for (int t = 0; t < 20; ++t) seen.push_back(read(48, 1)[0]);  // half a second apart: the wave moves
  EXPECT_GT(*std::max_element(seen.begin(), seen.end()), *std::min_element(seen.begin(), seen.end()));
  d->set_input_permille(100);
  auto live = read(48, 9);
  EXPECT_EQ(live[0], 100);  // 10 % of 0 .. 1000
  EXPECT_EQ(live[1], 1000);  // bar value / 10 = 100 per mille
  EXPECT_EQ(live[4], 1);  // alarm 1 (low) at 52
  EXPECT_EQ(live[5], 0);  // alarm 2 (high) at 53
  d->set_input_permille(900);
  live = read(48, 9);
  EXPECT_EQ(live[4], 0);
  EXPECT_EQ(live[5], 1);
  EXPECT_EQ(live[8], 0);  // alarm 4 at 56 (alarm functions 3, 4 off or absent)
}

TEST_F(Dev, TemperatureSensorMeasuresInTenthsOfADegree) {
  make(DeviceConfig{.addr = 8, .model = kvl::m_vaq20, .input_permille = 500});
  write(1097, {0, 400, 3});  // range 0 .. 400 °C, sensor type K
  EXPECT_EQ(read(48, 1)[0], 2000);
  EXPECT_EQ(read(44, 1)[0], d->settle_target(44));
}

TEST_F(Dev, IdentityTextsAndOutputJumper) {
  make(DeviceConfig{.addr = 9,
                    .model = kvl::m_kyr_dv,
                    .jumper = kJumperVoltage,
                    .serial = "AB123456",
                    .tag = "TI-101",
                    .text = "Halle 3\r\nÖlkessel"});
  EXPECT_LE(static_cast<unsigned>(read(26, 1)[0]) >> 8, 20u);  // voltage output
  EXPECT_EQ(d->serial(), "AB123456");
  EXPECT_EQ(d->tag(), "TI-101  ");
  // Serial number: first character in the low byte.
  EXPECT_EQ(read(1123, 1)[0], 'A' | ('B' << 8));
  // Description: high byte first, ends with code 3; Ö is one byte (Latin-1).
  const auto text = read(2000, 10);
  EXPECT_EQ(text[0], ('H' << 8) | 'a');
  EXPECT_EQ(d->description(), "Halle 3\r\nÖlkessel");
  const auto end = read(2008, 1)[0] & 0xFFFF;
  EXPECT_EQ(end, ('l' << 8) | 3);
  // A factory-fresh device carries its own serial number.
  SimDevice fresh(DeviceConfig{.addr = 12, .model = kvl::m_vaq21});
  EXPECT_EQ(fresh.serial(), "26000012");
}

TEST_F(Dev, DeviceMayFollowItsProgrammedAddress) {
  make(DeviceConfig{.addr = 10, .model = kvl::m_qor21, .follow_address = true});
  write(1113, {(20 << 8) | 3});
  EXPECT_EQ(d->address(), 10);  // not before the parameters are stored
  write(56, {1});
  EXPECT_EQ(d->address(), 20);
  EXPECT_TRUE(ask(read_req(10, 0, 1)).empty());
  EXPECT_EQ(ask(read_req(20, 0, 1)).size(), 7u);
}

}  // namespace
