// Input calibration logic without a device: the command sets, the settling rule of a tick, the
// commands of the buttons and the registers each button stores.
#include <gtest/gtest.h>

#include <vector>

#include "calibration/input_cal.h"
#include "core/device_model.h"

namespace kvl {
namespace {

// Live registers 25..44 with the five 32-bit values at 28, 30, ..., 38 and register 44.
struct live_block {
  int p28 = 0, p30 = 0, p32 = 0, p34 = 0, p36 = 0, p38 = 0, r44 = 0, r25 = 0, r26 = 0;
  // Zeroes the whole image first, because scratch() is shared by every test and would otherwise
  // keep registers from an earlier one. It returns the image's address so a caller can bind a
  // reference in one expression.
  reg_image* fill(reg_image& img) const {
    img.fill(0);
    split_words(img, 28, p28);
    split_words(img, 30, p30);
    split_words(img, 32, p32);
    split_words(img, 34, p34);
    split_words(img, 36, p36);
    split_words(img, 38, p38);
    img[44] = r44;
    img[25] = r25;
    img[26] = r26;
    return &img;
  }
};

reg_image& scratch() {
  static reg_image img;  // 44 KB: not on the stack
  return img;
}

TEST(CalSets, CommandsChooseTheirSet) {
  struct row {
    int cmd;
    cal_set set;
  } rows[] = {{0, cal_set::A},  {8, cal_set::A},  {20, cal_set::A}, {9, cal_set::B},  {17, cal_set::B},
              {18, cal_set::C}, {19, cal_set::C}, {-1, cal_set::D}, {21, cal_set::D}, {1000, cal_set::D}};
  // The rows sit on both sides of each boundary: 8 and 20 give A, 9 to 17 give B, 18 and 19 give
  // C, and -1, 21 and 1000 fall through to D. The command is streamed so a failure names its row.
  for (const auto& r : rows) EXPECT_EQ(cal_set_of(r.cmd), r.set) << r.cmd;
}

TEST(CalSets, MonitoredValuesOfEachSet) {
  live_block b{.p28 = 100000, .p30 = -300, .p32 = 3200000, .p34 = 34, .p36 = 36, .p38 = 2950000, .r44 = -7};
  // Each of the six 32-bit values differs, so every expected slot shows which register it came
  // from. Set C, for example, comes out as p32, p34, p34, p34, p38.
  const reg_image& img = *b.fill(scratch());
  EXPECT_EQ(cal_monitored(20, img), (cal_values{100000, 3200000, 36, -7, 34}));  // A, the mV input too
  EXPECT_EQ(cal_monitored(10, img), (cal_values{100000, -300, 3200000, 3200000, 3200000}));  // B
  EXPECT_EQ(cal_monitored(19, img), (cal_values{3200000, 34, 34, 34, 2950000}));  // C
  EXPECT_EQ(cal_monitored(-1, img), (cal_values{100000, -300, 3200000, 100000, 100000}));  // D
}

// Feeds ticks (nullopt = failed read) and returns the result of each.
std::vector<cal_tick_result> run_ticks(t_cal_meas& m, const std::vector<std::optional<cal_values>>& ticks) {
  std::vector<cal_tick_result> out;
  // A failed read still hands cal_tick a value. value_or gives default-built values, and the false
  // flag marks them as not read.
  for (const auto& t : ticks) out.push_back(cal_tick(m, t.has_value(), t.value_or(cal_values{})));
  return out;
}

cal_values all(int v) { return {v, v, v, v, v}; }

using R = cal_tick_result;

TEST(CalTick, ConstantValuesSettleOnTheThirdGoodTick) {
  t_cal_meas m;
  m.last_cal = all(99);  // history of an earlier run must not matter
  m.last_last_cal = all(-5);
  // The history fields were set above only so that this reset has something to clear. The third
  // tick can settle only if the reset dropped them.
  cal_reset_run(m);
  EXPECT_EQ(run_ticks(m, {all(7), all(7), all(7)}), (std::vector<R>{R::running, R::running, R::settled}));
  EXPECT_EQ(m.curr_cal, all(7));
}

TEST(CalTick, ValueThatKeepsMovingHoldsTheRun) {
  // value 2 rises on every tick; the others stand still. It settles once it stops or turns.
  auto v = [](int x) { return cal_values{1, 1, x, 1, 1}; };
  // Value 2 rises by 10 on each of five ticks while the others repeat 1. The sixth tick then
  // either repeats 50 (stops) or gives 45 (turns), and both must settle.
  for (bool turn : {false, true}) {
    t_cal_meas m;
    cal_reset_run(m);
    auto r = run_ticks(m, {v(10), v(20), v(30), v(40), v(50)});
    EXPECT_EQ(r, (std::vector<R>(5, R::running)));
    // Only value 2 is still unsettled after five ticks, and that alone is enough to keep all five
    // results running.
    EXPECT_EQ(m.meas_ok, (cal_flags{true, true, false, true, true}));
    EXPECT_EQ(run_ticks(m, {v(turn ? 45 : 50)}), std::vector<R>{R::settled}) << turn;
    EXPECT_EQ(m.curr_cal[2], turn ? 45 : 50);
  }
  // falling works the same way; a value that settled stays settled when it moves again
  t_cal_meas m;
  cal_reset_run(m);
  // Value 1 falls 9, 8, 7, 6 and stops at 6 on tick five, which settles the run. Value 0 rises 5,
  // 5, 6, 7, 8 over the same ticks and does not hold the run back.
  EXPECT_EQ(run_ticks(m, {cal_values{5, 9, 0, 0, 0}, cal_values{5, 8, 0, 0, 0}, cal_values{6, 7, 0, 0, 0},
                          cal_values{7, 6, 0, 0, 0}, cal_values{8, 6, 0, 0, 0}}),
            (std::vector<R>{R::running, R::running, R::running, R::running, R::settled}));
}

TEST(CalTick, ExtremeValuesDoNotWrapTheDirection) {
  t_cal_meas m;
  cal_reset_run(m);
  const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  // lo -> hi -> lo changes direction: settled, even though hi - lo overflows 32 bits
  EXPECT_EQ(run_ticks(m, {all(lo), all(hi), all(lo)}), (std::vector<R>{R::running, R::running, R::settled}));
}

TEST(CalTick, FailedReadsCountOnlyInARow) {
  t_cal_meas m;
  cal_reset_run(m);
  // two failures, a good read, two failures: still running; history not shifted by failures
  EXPECT_EQ(run_ticks(m, {all(3), std::nullopt, std::nullopt, all(3), std::nullopt, std::nullopt}),
            std::vector<R>(6, R::running));
  // The counter holds 2, not 4, so the good read in the middle reset it. Only failures in a row
  // are counted.
  EXPECT_EQ(m.com_err_cnt, 2);
  // The good reads came on ticks one, four and seven. Failures did not shift the history, so this
  // is the third good tick and it settles.
  EXPECT_EQ(run_ticks(m, {all(3)}), std::vector<R>{R::settled});  // third good tick
  t_cal_meas f;
  cal_reset_run(f);
  // One good read, then three failures in a row: the third failure ends the run as comm_failed.
  EXPECT_EQ(run_ticks(f, {all(1), std::nullopt, std::nullopt, std::nullopt}),
            (std::vector<R>{R::running, R::running, R::running, R::comm_failed}));
}

TEST(CalCommand, ButtonsAndSensorLists) {
  using B = cal_button;
  // The second argument is the index in the button's sensor list. For Pt100 the indices 0, 1 and 2
  // map to 9, 10 and 11, and anything outside 0..2 gives no command.
  EXPECT_EQ(cal_command(B::pt100_1, 0), 9);
  EXPECT_EQ(cal_command(B::pt100_2, 1), 10);
  EXPECT_EQ(cal_command(B::pt100_1, 2), 11);
  EXPECT_EQ(cal_command(B::pt100_1, -1), std::nullopt);
  EXPECT_EQ(cal_command(B::pt100_1, 3), std::nullopt);
  // For thermocouples, indices 0..8 are their own command, and index 9 maps to 20.
  EXPECT_EQ(cal_command(B::th_1, 0), 0);
  EXPECT_EQ(cal_command(B::th_2, 8), 8);
  EXPECT_EQ(cal_command(B::th_1, 9), 20);  // the mV input
  EXPECT_EQ(cal_command(B::th_1, -1), std::nullopt);
  // These buttons have a fixed command, so -1 is passed to show that the index is ignored.
  EXPECT_EQ(cal_command(B::r600_2, -1), 12);
  EXPECT_EQ(cal_command(B::r5000_1, -1), 15);
  for (B b : {B::curr_1, B::curr_2, B::volt_1, B::volt_2}) EXPECT_EQ(cal_command(b, -1), 19);
  // These buttons get kCalNoCommand even with a valid index of 5.
  for (B b : {B::qor_1, B::qor_2, B::isupl}) EXPECT_EQ(cal_command(b, 5), kCalNoCommand);
}

// --- Stores ----------------------------------------------------------------------------------

struct store_case {
  const char* what;
  cal_button button;
  int cmd;
  bool tvg;
  std::vector<std::pair<int, int>> pairs;  // register pair -> 32-bit value
  std::vector<std::pair<int, int>> regs;  // single register -> value
};

// Every M value differs so each stored register shows its source. M3 is wider than 16 bits, so the
// TVG register gets only its low half, 0x2345.
constexpr int M0 = 5000001, M1 = 20002, M2 = 3000003, M3 = 0x12345, M4 = 2800004;
const cal_values kM = {M0, M1, M2, M3, M4};
constexpr int kR25 = -0x3322;  // as read: sign-extended 0xCCDE
// Its low byte, 0x37, is the value every button is expected to put into 1059.
constexpr int kR26 = 0x1E37;

TEST(CalStore, EveryButtonStoresItsRegisters) {
  using B = cal_button;
  // Derivations in the rows: Pt100 2-wire and 4-wire store M0 - M1, while 3-wire stores M0 alone.
  // The qor points keep 15 bits of each value. qor point 1 puts the low byte of kR25 (0xDE) into
  // 1062, and the supply circuit puts its high byte (0xCC) into 1006. A row value of -1 means the
  // register must stay at the fill value.
  const std::vector<store_case> cases = {
      {"Pt100 2-wire point 1", B::pt100_1, 9, false, {{1001, M0 - M1}, {1063, M2}}, {}},
      {"Pt100 3-wire point 2", B::pt100_2, 10, false, {{1003, M0}, {1063, M2}}, {}},
      {"Pt100 4-wire point 2", B::pt100_2, 11, false, {{1003, M0 - M1}, {1063, M2}}, {}},
      {"thermocouple point 1 with TVG", B::th_1, 3, true, {{1031, M2}, {1007, M4}, {1063, M1}}, {{1037, 0x2345}}},
      {"thermocouple point 2 without TVG", B::th_2, 20, false, {{1033, M2}, {1007, M4}, {1063, M1}}, {{1038, 0}}},
      {"600 Ohm point 2", B::r600_2, 12, false, {{1011, M0}, {1063, M2}}, {}},
      {"5000 Ohm point 1", B::r5000_1, 15, false, {{1015, M0}, {1063, M2}}, {}},
      {"current point 1", B::curr_1, 19, false, {{1039, M0}, {1021, M4}}, {}},
      {"current point 2", B::curr_2, 19, false, {{1041, M0}, {1021, M4}}, {}},
      {"voltage point 1", B::volt_1, 19, false, {{1045, M0}, {1021, M4}}, {}},
      {"voltage point 2", B::volt_2, 19, false, {{1047, M0}, {1021, M4}}, {}},
      {"qor point 1",
       B::qor_1,
       -1,
       false,
       {},
       {{1000, M0 & 0x7FFF}, {1002, M1 & 0x7FFF}, {1005, M2 & 0x7FFF}, {1062, 0xDE}}},
      {"qor point 2", B::qor_2, -1, false, {}, {{1001, M0 & 0x7FFF}, {1003, M1 & 0x7FFF}, {1005, M2 & 0x7FFF}}},
      {"supply circuit", B::isupl, -1, false, {}, {{1006, 0xCC}, {1062, -1}}},
  };
  reg_image& img = scratch();
  for (const auto& c : cases) {
    // -1 is the fill mark: a register that no longer reads -1 was written. Registers 25 and 26 are
    // set next as the status words the store copies from.
    img.fill(-1);
    img[25] = kR25;
    img[26] = kR26;
    ASSERT_EQ(store_cal_values(c.button, c.cmd, kM, c.tvg, img), cal_store_result::stored) << c.what;
    for (auto [r, v] : c.pairs) EXPECT_EQ(join_words(img[r], img[r + 1]), v) << c.what << " pair " << r;
    for (auto [r, v] : c.regs) EXPECT_EQ(img[r], v) << c.what << " register " << r;
    EXPECT_EQ(img[1059], 0x37) << c.what;
    if (c.button != B::qor_1 && c.button != B::qor_2 && c.button != B::isupl) {
      // All buttons other than qor and the supply circuit copy the whole sign-extended status
      // word, not a byte of it.
      EXPECT_EQ(img[1062], kR25) << c.what;
    }
    // nothing outside the parameter block's calibration area and the two status copies
    int changed = 0;
    for (int r = 0; r < kRegCount; ++r) changed += img[r] != -1 && r != 25 && r != 26;
    // One register for 1059 plus two per 32-bit pair. For Pt100 2-wire that is 1 + 4, plus 1062
    // below, so 6. For the supply circuit it is 1 + 1006 = 2, because its expected -1 at 1062 is
    // not counted.
    int expected = 1 + 2 * int(c.pairs.size());
    // An expected -1 means an untouched register, so it adds nothing to the count.
    for (auto [r, v] : c.regs) expected += (v != -1);
    if (c.button != B::isupl && c.button != B::qor_1 && c.button != B::qor_2) ++expected;  // 1062 (vaq)
    // qor point 2 writes 1062 without its row naming it, so it is added here. qor point 1 lists
    // 1062 among its registers already.
    if (c.button == B::qor_2) ++expected;  // 1062 (qor)
    EXPECT_EQ(changed, expected) << c.what;
  }
}

TEST(CalStore, LoopCheckGuardsCurrentAndVoltage) {
  reg_image& img = scratch();
  for (cal_button b : {cal_button::curr_1, cal_button::volt_2}) {
    // Each of these values, including the boundary 2699999 and the negative -5, is below the limit
    // and must be refused.
    for (int loop : {2699999, 1450000, -5}) {
      img.fill(0);
      img[25] = 0x1234;
      img[26] = 0x1E37;
      cal_values m = kM;
      m[4] = loop;
      EXPECT_EQ(store_cal_values(b, 19, m, false, img), cal_store_result::loop_open) << loop;
      // A refused store must leave the whole calibration area at its zero fill.
      for (int r = 1000; r < 1140; ++r) ASSERT_EQ(img[r], 0) << "register " << r << " with loop " << loop;
    }
    // 2700000 is the lowest value accepted, so the limit is inclusive. The image is not refilled
    // here because only the loop pair and 1062 are checked.
    for (int loop : {2700000, 2950000}) {
      cal_values m = kM;
      m[4] = loop;
      EXPECT_EQ(store_cal_values(b, 19, m, false, img), cal_store_result::stored) << loop;
      EXPECT_EQ(join_words(img[1021], img[1022]), loop);
      EXPECT_EQ(img[1062], 0x1234);
    }
  }
}

}  // namespace
}  // namespace kvl
