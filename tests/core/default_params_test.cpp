/*
 * Checks the per-model default parameter sets and the routine that installs them.
 * default_param_set returns a span of register values for a model index, sized by that model's
 * register count. The tests compare that span with named register values, with limits rebuilt from
 * kBindings, and with list and flag rules. set_default_params runs on the shared CoreState images
 * after both are pre-marked, so the test can tell which cells it wrote. Register numbers
 * throughout are offsets from kParamBase.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/conversions.h"
#include "core/default_params.h"
#include "core_fixture.h"

namespace kvl {
namespace {

using test::CoreState;

// Reads the value of register r of a set; r must be below set.size(), because span indexing does
// no range check.
std::int32_t reg_of(std::span<const std::int32_t> set, int r) { return set[static_cast<std::size_t>(r)]; }

TEST(DefaultParams, SizesFollowTheFamily) {
  // Every valid index yields exactly as many entries as its dev_tab row's n_regs.
  for (int m = 0; m < kModelCount; ++m)
    EXPECT_EQ(default_param_set(m).size(), static_cast<std::size_t>(dev_tab[m].n_regs));
  // Indices outside 0 to kModelCount-1, on either side, fall back to a 127-entry set; the pointer
  // comparison below shows that index 21 returns the very storage of QOR21.
  EXPECT_EQ(default_param_set(-1).size(), 127u);
  EXPECT_EQ(default_param_set(21).size(), 127u);
  EXPECT_EQ(default_param_set(21).data(), default_param_set(m_qor21).data());
}

TEST(DefaultParams, NamedEntries) {
  // Registers expected to hold the same value in the VAQ20 and QOR21 sets; the 8224 and 12336
  // words fill the text fields read back below, two characters per register.
  const std::vector<std::pair<int, std::int32_t>> common = {
      {97, 4000},  {98, 20000}, {102, 30},   {103, 35},   {104, 205},   {105, 40},    {106, 200},   {83, 4},
      {84, 5},     {85, 4},     {86, 5},     {88, 10},    {89, 10},     {90, 10},     {91, 10},     {92, 5},
      {93, 5},     {94, 5},     {95, 5},     {113, 259},  {115, 8224},  {116, 8224},  {117, 8224},  {118, 8224},
      {123, 8224}, {124, 8224}, {125, 8224}, {126, 8224}, {119, 12336}, {120, 12336}, {121, 12336}, {122, 12336},
  };
  const std::vector<std::pair<int, std::int32_t>> vaq = {{99, 19},    {80, 4000},   {81, 20000}, {82, 3},
                                                         {109, 4000}, {110, 20000}, {111, 4000}, {112, 20000}};
  // Non-VAQ values of the same registers, e.g. 80 = 0 and 81 = 1000, which later serve as the
  // alarm limits of registers 109 to 112.
  const std::vector<std::pair<int, std::int32_t>> other = {{80, 0},     {81, 1000}, {82, 0},    {109, 0},
                                                           {110, 1000}, {111, 0},   {112, 1000}};
  // One model from each family; the family table is picked by comparing the index with m_vaq20.
  for (int model : {int(m_vaq20), int(m_qor21)}) {
    const auto set = default_param_set(model);
    for (auto [r, v] : common) EXPECT_EQ(reg_of(set, r), v) << "model " << model << " reg " << r;
    for (auto [r, v] : (model == m_vaq20 ? vaq : other))
      EXPECT_EQ(reg_of(set, r), v) << "model " << model << " reg " << r;
  }
  // The tag reads "00000000", unit and serial number eight blanks.
  reg_image img{};
  // unpack_text reads from a full register image, so the VAQ21 set is copied to a zeroed image at
  // kParamBase; eight characters span four registers, 119 to 122 for the tag and 123 to 126 for
  // the blanks.
  const auto set = default_param_set(m_vaq21);
  std::copy(set.begin(), set.end(), img.begin() + kParamBase);
  EXPECT_EQ(unpack_text(img, kParamBase + 119, 8), "00000000");
  EXPECT_EQ(unpack_text(img, kParamBase + 123, 8), "        ");
}

// Fixture that fills both register images with a marker before each case, so any cell the routine
// writes shows up as differing from kMark.
class SetDefaults : public CoreState {
 protected:
  static constexpr std::int32_t kMark = 0x5A5A;
  void mark_images() {
    dev_regs.fill(kMark);
    ol_regs.fill(kMark);
  }
};

// For each dev_mode mask, the copy must cover exactly the first count cells from kParamBase in
// both images, leave the cell just below the block and every cell up to offset 140 marked, and
// leave dev_mode normalised.
TEST_F(SetDefaults, CopiesTheFamilySetIntoBothImagesAndNothingElse) {
  struct Case {
    int dev_mode;
    std::size_t count;
    int dev_mode_after;
  };
  const std::vector<Case> cases = {
      {model_bit(m_vaq21_thn), 140, model_bit(m_vaq21_thn)},
      {model_bit(m_qor20), 127, model_bit(m_qor20)},
      {model_bit(m_kyr3_dx_ac), 127, model_bit(m_kyr3_dx_ac)},
      // An invalid mask is QOR21 everywhere, so it gets the QOR21 set as well.
      {0x200000, 127, 0x100},
      {0, 127, 0x100},
  };
  for (const auto& c : cases) {
    mark_images();
    common_setup.dev_mode = c.dev_mode;
    set_default_params();
    // Masks with no model bit or an out-of-range one come back as 0x100, the QOR21 bit, so
    // set_default_params resolves the model before copying.
    EXPECT_EQ(common_setup.dev_mode, c.dev_mode_after);
    // model_index() now reads the normalised mask, so the expected set is the one actually
    // installed.
    const auto set = default_param_set(model_index());
    ASSERT_EQ(set.size(), c.count);
    for (const reg_image* img : {&dev_regs, &ol_regs}) {
      for (std::size_t r = 0; r < c.count; ++r) ASSERT_EQ((*img)[kParamBase + r], set[r]) << r;
      EXPECT_EQ((*img)[kParamBase - 1], kMark);
      // For the 140-register model this loop checks only offset 140; for the others it checks
      // offsets 127 to 140.
      for (std::size_t r = c.count; r <= 140; ++r) EXPECT_EQ((*img)[kParamBase + r], kMark) << r;
    }
    // The checked image must still read zero at the block start after the call.
    EXPECT_EQ(chk_regs[kParamBase], 0);
  }
}

// ---------------------------------------------------------------------------
// Every bound value of a default set lies inside the limits that the editor enforces, for every
// model that uses the set and both output modes, and showing the set changes no register.

enum class lim { fixed, sensor99, alarm, sensor0, sensor30, kyr_input, output };

// One limit rule: which register, for which models (by model bit), where its limits come from, and
// fixed limits that are used only when source is lim::fixed, since violations() overwrites lo and
// hi for every other source.
struct bound {
  int reg;
  std::uint32_t only;  // models the binding applies to
  lim source;
  int min = 0;
  int max = 0;
};

// Twenty-one low bits, one per model index 0 to 20.
constexpr std::uint32_t kAll = 0x1FFFFF;

// A register may appear in several rows with different model masks, e.g. 97 is fixed 0..21000 on
// QOR, kyr_input on KYR and sensor99 on VAQ; only rows whose mask holds the model's bit are
// checked.
const std::vector<bound> kBindings = {
    // Input, current loop and high voltage.
    {97, kMaskQor, lim::fixed, 0, 21000},
    {97, kMaskKyr, lim::kyr_input},
    {98, kMaskQor, lim::fixed, 0, 21000},
    {98, kMaskKyr, lim::kyr_input},
    {100, kMaskNonVaq, lim::fixed, 0, 999},
    {72, kMaskQor, lim::fixed, 0, 22500},
    {72, kMaskKyr, lim::kyr_input},
    {73, kMaskQor, lim::fixed, 0, 22500},
    {73, kMaskKyr, lim::kyr_input},
    {82, kMaskNonVaq, lim::fixed, 0, 3},
    {80, kMaskNonVaq, lim::fixed, -30000, 30000},
    {81, kMaskNonVaq, lim::fixed, -30000, 30000},
    // Input, temperature/universal.
    {99, kMaskVaq, lim::fixed, 0, 20},
    {97, kMaskVaq, lim::sensor99},
    {98, kMaskVaq, lim::sensor99},
    {100, kMaskVaq, lim::fixed, 0, 999},
    {74, kMaskVaq, lim::fixed, 0, 1000},
    {82, kMaskVaq, lim::fixed, 0, 3},
    {80, kMaskVaq, lim::fixed, -30000, 30000},
    {81, kMaskVaq, lim::fixed, -30000, 30000},
    {72, kMaskVaq, lim::fixed, -30000, 30000},
    {73, kMaskVaq, lim::fixed, -30000, 30000},
    // Output.
    {105, kAll, lim::output},
    {106, kAll, lim::output},
    {103, kAll, lim::output},
    {104, kAll, lim::output},
    {102, kAll, lim::output},
    {107, kAll, lim::fixed, 0, 99},
    // Alarms.
    {109, kAll, lim::alarm},
    {110, kAll, lim::alarm},
    {111, kAll, lim::alarm},
    {112, kAll, lim::alarm},
    {88, kAll, lim::fixed, 0, 999},
    {89, kAll, lim::fixed, 0, 999},
    {90, kAll, lim::fixed, 0, 999},
    {91, kAll, lim::fixed, 0, 999},
    {92, kAll, lim::fixed, 0, 99},
    {93, kAll, lim::fixed, 0, 99},
    {94, kAll, lim::fixed, 0, 99},
    {95, kAll, lim::fixed, 0, 99},
    {78, kAll, lim::fixed, 1, 9999},
    // Supervision.
    {77, kMaskVaq, lim::fixed, 2, 50},
    {79, kMaskVaq, lim::fixed, 2, 50},
    {76, kMaskVaq, lim::fixed, 2, 50},
    {128, kMaskVaq, lim::fixed, 2, 200},
    {74, kMaskNonVaq, lim::fixed, 2, 50},
    {76, kMaskNonVaq, lim::fixed, 2, 50},
    // Calibration.
    {5, kMaskVaq, lim::sensor0},
    {6, kMaskVaq, lim::sensor0},
    {71, kMaskVaq, lim::fixed, 0, 10000},
    {101, kMaskVaq, lim::fixed, 0, 999},
    {35, kMaskVaq, lim::sensor30},
    {36, kMaskVaq, lim::sensor30},
    {13, kMaskVaq, lim::fixed, 0, 6000},
    {14, kMaskVaq, lim::fixed, 0, 6000},
    {19, kMaskVaq, lim::fixed, 0, 5000},
    {20, kMaskVaq, lim::fixed, 0, 5000},
    {43, kMaskVaq, lim::fixed, 0, 20000},
    {44, kMaskVaq, lim::fixed, 0, 20000},
    {49, kMaskVaq, lim::fixed, 0, 10000},
    {50, kMaskVaq, lim::fixed, 0, 10000},
    {43, kMaskQor, lim::fixed, 2000, 20000},
    {43, kMaskKyr, lim::kyr_input},
    {44, kMaskQor, lim::fixed, 2000, 20000},
    {44, kMaskKyr, lim::kyr_input},
    {0, kMaskNonVaq, lim::fixed, 0, 32767},
    {1, kMaskNonVaq, lim::fixed, 0, 32767},
    {6, kMaskNonVaq, lim::fixed, 0, 255},
    {57, kAll, lim::fixed, 0, 32000},
    {58, kAll, lim::fixed, 0, 32000},
    {51, kAll, lim::fixed, 0, 32000},
    {52, kAll, lim::fixed, 0, 32000},
};

// 32-bit raw readings shown in gauges (first register of each pair).
const std::vector<int> kVaqGauges = {1, 3, 31, 33, 9, 11, 15, 17, 39, 41, 45, 47};

// Keeps the low 16 bits and sign-extends them as a device word: 0xFFFE gives -2 and 40000 gives
// -25536.
std::int32_t s16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

// Collects every violation as "reg R model M mode A".
std::set<std::string> violations(int model) {
  // Checks each applicable binding twice, once per output mode, and records a description of each
  // out-of-range value; the set drops repeats.
  std::set<std::string> out;
  const auto set = default_param_set(model);
  auto at = [&](int r) { return s16(reg_of(set, r)); };
  const std::uint32_t bit = static_cast<std::uint32_t>(model_bit(model));
  for (int aout = 0; aout <= 1; ++aout) {
    for (const auto& b : kBindings) {
      if (!(b.only & bit)) continue;
      int lo = b.min, hi = b.max;
      std::int32_t v = at(b.reg);
      switch (b.source) {
        case lim::fixed:
          break;
        case lim::sensor99:
          // Limits of the sensor type stored in the set's own register 99, so they follow the
          // set's sensor code.
          lo = sensor_limits(model, at(99)).min;
          hi = sensor_limits(model, at(99)).max;
          break;
        case lim::sensor0:
          lo = sensor_limits(model, at(0)).min;
          hi = sensor_limits(model, at(0)).max;
          break;
        case lim::sensor30:
          lo = sensor_limits(model, at(30)).min;
          hi = sensor_limits(model, at(30)).max;
          break;
        case lim::kyr_input:
          lo = dev_tab[model].in_min;
          hi = dev_tab[model].in_max;
          break;
        case lim::alarm:
          // On non-VAQ models, or on VAQ with a sensor marked physical, the limits are the set's
          // registers 80 and 81; otherwise they come from the sensor type in register 99.
          if (!is_vaq(model) || sensor_tab[clamp_sensor_code(at(99))].physical) {
            lo = at(80);
            hi = at(81);
          } else {
            lo = sensor_limits(model, at(99)).min;
            hi = sensor_limits(model, at(99)).max;
          }
          break;
        case lim::output:  // shown halved in voltage mode, checked against halved limits
          lo = 0;
          hi = aout ? 110 : 220;
          // Example: register 106 = 200 passes as 200 against 0..220 in mode 0 and as 100 against
          // 0..110 in mode 1; integer division truncates an odd value.
          if (aout) v /= 2;
          break;
      }
      // Both bounds are inclusive.
      if (v < lo || v > hi)
        out.insert("reg " + std::to_string(b.reg) + " model " + dev_tab[model].name + " mode " + std::to_string(aout));
    }
  }
  return out;
}

TEST(DefaultParams, BoundValuesInsideTheirLimits) {
  // Comparing with an empty set makes a failure print every offending register of the model.
  for (int m = 0; m < kModelCount; ++m) EXPECT_EQ(violations(m), std::set<std::string>{}) << dev_tab[m].name;
}

TEST(DefaultParams, HighVoltageModelsGetTheRangeEndFittedToTheirInput) {
  struct Case {
    int model;
    std::int32_t range_end;
  };
  const std::vector<Case> cases = {
      {m_qor20, 20000},      {m_qor21, 20000},       {m_kyr_dx, 16000},     {m_kyr_dv, 8000},
      {m_kyr_dp_lov, 20000}, {m_kyr3_dp_lov, 10000}, {m_kyr3_dx_ac, 20000}, {m_kyr3_dx_hiv, 11000},
  };
  // Register 97 must be 4000 on every listed model, while the range end in 98 differs per model,
  // e.g. 8000 for KYR-DV and 20000 for QOR20.
  for (const auto& c : cases) {
    const auto set = default_param_set(c.model);
    EXPECT_EQ(reg_of(set, 98), c.range_end) << dev_tab[c.model].name;
    EXPECT_EQ(reg_of(set, 97), 4000) << dev_tab[c.model].name;
  }
}

TEST(DefaultParams, ListAndFlagValuesAreValid) {
  // One VAQ and one non-VAQ model; the masks and second registers below are chosen per family.
  for (int model : {int(m_vaq20), int(m_qor20)}) {
    const auto set = default_param_set(model);
    const bool vaq = is_vaq(model);
    SCOPED_TRACE(vaq ? "vaq" : "qor/kyr");
    for (int k = 0; k < 4; ++k) {
      // Bits 0-1 of each relay register 83 to 86 may hold up to 3, and bits 2-3 up to 2.
      EXPECT_LE(reg_of(set, 83 + k) & 0x3, 3);
      EXPECT_LE((reg_of(set, 83 + k) & 0xC) >> 2, 2);  // three alarm functions
    }
    // The bus address is the high byte of register 113; the common value 259 is 0x0103, which
    // gives address 1, inside 1 to 247.
    const int addr = (reg_of(set, 113) >> 8) & 0xFF;
    EXPECT_TRUE(addr >= 1 && addr <= 247);
    if (vaq) {
      EXPECT_TRUE(reg_of(set, 0) >= 9 && reg_of(set, 0) <= 11);  // Pt100 calibration sensor
      const int th = reg_of(set, 30);
      EXPECT_TRUE((th >= 0 && th <= 8) || th == 20);  // thermocouple calibration sensor
      for (int r : kVaqGauges) {
        // Each gauge reading is two registers joined low word first.
        const std::int32_t g = join_words(reg_of(set, r), reg_of(set, r + 1));
        EXPECT_TRUE(g >= 0 && g <= 8000000) << r;
      }
    }
    // Reaction flag groups are all set or all clear, so showing them writes nothing back.
    const std::vector<int> out_masks = vaq ? std::vector<int>{0x40, 0x10, 0x8, 0x20, 0x100, 0x287}
                                           : std::vector<int>{0x8, 0x10, 0x20, 0x40, 0x400, 0x100, 0x287};
    for (int m : out_masks) {
      // A group passes when all or none of its bits are set; for 0x287 a partial pattern such as
      // 0x7 would fail.
      const int f = reg_of(set, 75) & m;
      EXPECT_TRUE(f == 0 || f == m) << std::hex << m;
    }
    // Relay k's second register: on VAQ 70, 96, 114 or 127, otherwise 79, 87, 96 or 101.
    const std::vector<int> second_regs = vaq ? std::vector<int>{70, 96, 114, 127} : std::vector<int>{79, 87, 96, 101};
    const std::vector<int> rel_a = vaq ? std::vector<int>{0x1000, 0x400, 0x200, 0x800, 0x4000, 0xA1C0}
                                       : std::vector<int>{0x200, 0x400, 0x800, 0x1000, 0x4000, 0xA1C0};
    const std::vector<int> rel_b = vaq ? out_masks : std::vector<int>{0x10, 0x20, 0x40, 0x80, 0x200, 0x50E, 0x1, 0x800};
    for (int k = 0; k < 4; ++k) {
      for (int m : rel_a) {
        const int f = reg_of(set, 83 + k) & m;
        EXPECT_TRUE(f == 0 || f == m) << "relay " << k + 1 << " mask " << std::hex << m;
      }
      for (int m : rel_b) {
        const int f = reg_of(set, second_regs[k]) & m;
        EXPECT_TRUE(f == 0 || f == m) << "relay " << k + 1 << " mask " << std::hex << m;
      }
    }
  }
}

}  // namespace
}  // namespace kvl
