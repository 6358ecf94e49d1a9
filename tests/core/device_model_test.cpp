/*
 * Tests the model logic the core shares: turning the dev_mode bit mask into a model index, the
 * family masks and row_excluded, the consistency of dev_tab, and decoding a device code and
 * variant into a model bit. assess_device_model is tested on a given image with a given current
 * model and output mode. It is also tested on the online image with common_setup, where it must
 * decide without writing. Further tests cover firmware text, sensor code clamping, sensor table
 * lookups and limits, the parameter checksum, and 32-bit values split over two registers.
 * CoreState supplies dev_regs, ol_regs and common_setup.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/device_model.h"
#include "core_fixture.h"
#include "modbus/crc16.h"

namespace kvl {
namespace {

using test::CoreState;

// ---------------------------------------------------------------------------
// Model index and family masks

class ModelIndex : public CoreState {};

// model_index accepts a mask with exactly one of the 21 model bits and returns that bit's
// position. Any other mask, including zero, two bits, bit 21 or the sign bit, is rewritten in
// common_setup.dev_mode to 0x100 and yields index 8 (QOR21).
TEST_F(ModelIndex, SingleBitsMapToTheirIndexInvalidMasksBecomeQor21) {
  struct Case {
    int mask;
    int index;
    int mask_after;
  };
  const std::vector<Case> cases = {
      {0x1, 0, 0x1},        {0x80, 7, 0x80},
      {0x100, 8, 0x100},    {0x100000, 20, 0x100000},
      {0, 8, 0x100},  // no model
      {0x300, 8, 0x100},  // two models
      {0x200000, 8, 0x100},  // bit above model 20
      {-1, 8, 0x100},       {static_cast<int>(0x80000000u), 8, 0x100},
  };
  for (const auto& c : cases) {
    common_setup.dev_mode = c.mask;
    EXPECT_EQ(model_index(), c.index) << "mask " << std::hex << c.mask;
    EXPECT_EQ(common_setup.dev_mode, c.mask_after) << "mask " << std::hex << c.mask;
  }
}

// As the cases show, a mask without bit 31 lists models to exclude, while with bit 31 set its low
// bits list the only models the row applies to: 0x7F excludes models 0 to 6, whereas 0x80000001
// keeps only model 0.
TEST_F(ModelIndex, RowExcludedFollowsTheFamilyMasks) {
  struct Case {
    std::uint32_t mask;
    std::uint32_t applies_to;  // models the row applies to
  };
  const std::vector<Case> cases = {
      {0, 0x1FFFFF},  // every model
      {0x7F, kMaskNonVaq},  // all but vaq
      {0x1FFF80, kMaskVaq},  // vaq only
      {0x80000180, kMaskQor},  // qor only
      {0x801FFE00, kMaskKyr},  // kyr only
      {0x80000001, 0x1},  // VAQ20 only
      {0x1, 0x1FFFFE},  // all but VAQ20
  };
  for (const auto& c : cases) {
    for (int m = 0; m < kModelCount; ++m) {
      // row_excluded reads the selected model, so each model is selected before asking.
      select_model(m);
      const bool applies = (c.applies_to >> m) & 1u;
      EXPECT_EQ(row_excluded(c.mask), !applies) << "mask " << std::hex << c.mask << " model " << std::dec << m;
    }
  }
}

// For each row: its bit lies in its family's mask, VAQ rows have 140 registers and others 127, the
// file extension follows the family, and KYR rows carry at least one decimal place and a non-empty
// input range.
TEST(DevTab, FamiliesAndColumnsAreConsistent) {
  for (int m = 0; m < kModelCount; ++m) {
    const auto& row = dev_tab[m];
    SCOPED_TRACE(row.name);
    const std::uint32_t bit = static_cast<std::uint32_t>(model_bit(m));
    EXPECT_NE(family_mask(row.family) & bit, 0u);
    const bool vaq = row.family == dev_family::vaq;
    EXPECT_EQ(row.n_regs, vaq ? 140 : 127);
    EXPECT_EQ(QString::fromLatin1(row.file_ext), vaq ? "vaq" : row.family == dev_family::qor ? "qor" : "kyr");
    if (row.family == dev_family::kyr) {
      EXPECT_GE(row.kyr_decp, 1);
      EXPECT_LT(row.in_min, row.in_max);
    }
  }
  // Spot checks of single columns at fixed indices, which pin the table order as well as the
  // values.
  EXPECT_EQ(QString::fromUtf8(dev_tab[3].name), "VAQ21-ThC/D");
  EXPECT_EQ(dev_tab[16].in_max, 30000);
  EXPECT_EQ(dev_tab[11].in_min, -30000);
  EXPECT_EQ(dev_tab[10].kyr_decp, 2);
  EXPECT_EQ(QString::fromUtf8(dev_tab[10].in_unit), "mV");
  EXPECT_EQ(dev_tab[0].alarms, 4);
  EXPECT_EQ(dev_tab[2].alarms, 3);
  EXPECT_EQ(dev_tab[9].alarms, 2);
  EXPECT_EQ(dev_tab[7].err_rows, 7);
  EXPECT_EQ(dev_tab[12].err_rows, 5);
}

// Exact equality, so a row whose bit lies in another family's mask fails for both families.
TEST(DevTab, FamilyMasksHoldExactlyTheModelsOfTheirFamily) {
  // The masks are model ranges; a model added to the table must land in its family's range.
  for (dev_family f : {dev_family::vaq, dev_family::qor, dev_family::kyr}) {
    std::uint32_t models = 0;
    for (int m = 0; m < kModelCount; ++m)
      if (dev_tab[m].family == f) models |= static_cast<std::uint32_t>(model_bit(m));
    EXPECT_EQ(family_mask(f), models) << "family " << static_cast<int>(f);
  }
}

// ---------------------------------------------------------------------------
// Identification

TEST(DecodeDeviceType, CodeAndVariantTable) {
  struct Case {
    int code;
    int variant;
    int model;  // -1: none
  };
  // Codes 11 to 17 and 111 decode whatever the variant. Codes 112 and 114 pick a KYR model by
  // variant and fall back to QOR21 for a variant such as 999 or 1007. Codes 116 to 122 need a
  // listed variant, and anything else gives no model.
  const std::vector<Case> cases = {
      {11, 0, m_vaq20},
      {12, 0, m_vaq20_ni120},
      {13, 0, m_vaq21},
      {14, 0, m_vaq21_ni120},
      {15, 0, m_vaq21_thxk},
      {16, 0, m_vaq21_thcd},
      {17, 0, m_vaq21_thn},
      {111, 0, m_qor20},
      {112, 999, m_qor21},
      {114, 0, m_qor21},
      {112, 1007, m_qor21},
      {112, 1001, m_kyr_dx},
      {114, 1001, m_kyr_dx},
      {112, 1000, m_kyr_dv},
      {114, 1006, m_kyr_dv},
      {112, 1002, m_kyr_dp_lov},
      {114, 1004, m_kyr_dp_lov},
      {112, 1003, m_kyr_dp_hiv},
      {114, 1005, m_kyr_dp_hiv},
      {116, 1004, m_kyr3_dp_lov},
      {116, 1001, -1},
      {117, 1004, m_kyr3_dp_hiv},
      {117, 1005, m_kyr4_dp},
      {117, 1001, -1},
      {118, 1001, m_kyr3_dx_lov},
      {118, 1004, -1},
      {119, 1001, m_kyr3_dx_ac},
      {119, 1000, -1},
      {120, 1001, m_kyr3_dx_hiv},
      {121, 1001, m_kyr4_dx_dc},
      {122, 1001, m_kyr4_dx_ac},
      {122, 1002, -1},
      {115, 1001, -1},
      {113, 0, -1},
      {110, 0, -1},
      {10, 0, -1},
      {18, 0, -1},
      {0, 0, -1},
      {-1, 1001, -1},
  };
  // decode_device_type returns the model's bit, or 0 when no model matches.
  for (const auto& c : cases)
    EXPECT_EQ(decode_device_type(c.code, c.variant), c.model < 0 ? 0 : model_bit(c.model))
        << c.code << "/" << c.variant;
}

TEST(DecodeDeviceType, DevTabIdentificationDecodesToItsOwnModel) {
  // The simulator takes code and variant from dev_tab; they must identify the same model.
  for (int m = 0; m < kModelCount; ++m) {
    const auto& row = dev_tab[m];
    ASSERT_NE(row.dev_code, 0) << row.name;
    // Both the main code and the alternative code, when nonzero, must decode with each listed
    // variant.
    for (int code : {row.dev_code, row.dev_code_alt}) {
      if (code == 0) continue;
      for (int v : row.variants) {
        // A zero slot means no variant only when a listed variant comes first; a row whose first
        // slot is zero is tested with variant 0, which must decode to it.
        if (v == 0 && row.variants[0] != 0) continue;
        EXPECT_EQ(decode_device_type(code, v), model_bit(m)) << row.name << " " << code << "/" << v;
      }
    }
  }
}

TEST(DecodeDeviceType, EveryIdentityOfTheRegisterRangeDecodesToTheRowHoldingIt) {
  // Code and variant are register words. A code no row holds is unknown whatever the variant, so
  // the variants are taken in full for the codes of the table and as a sample for the others.
  const auto holds_code = [](const t_dev_row& r, int d) { return d != 0 && (d == r.dev_code || d == r.dev_code_alt); };
  // A variant counts as listed only when it is nonzero.
  const auto lists = [](const t_dev_row& r, int v) { return v != 0 && (v == r.variants[0] || v == r.variants[1]); };
  // A row with both variant slots zero takes any variant of its code.
  const auto any_variant = [](const t_dev_row& r) { return r.variants[0] == 0 && r.variants[1] == 0; };
  // Variants tried for codes no row holds: zero, small and large values, the 16-bit extremes, and
  // every variant the table lists.
  std::set<int> codes, sample_variants = {0, 1, -1, 999, 1007, -32768, 32767};
  for (const auto& row : dev_tab) {
    codes.insert(row.dev_code);
    if (row.dev_code_alt != 0) codes.insert(row.dev_code_alt);
    for (int v : row.variants) sample_variants.insert(v);
  }
  int failures = 0;
  const auto check = [&](int d, int v) {
    const int decoded = decode_device_type(d, v);
    // For this code and variant, count the rows that list the variant and the rows open to any
    // variant.
    int listing = 0, open = 0;  // rows of the code that list the variant / list none
    for (const auto& row : dev_tab) {
      if (!holds_code(row, d)) continue;
      if (lists(row, v)) ++listing;
      if (any_variant(row)) ++open;
    }
    // More than one listing row or more than one open row would make the identity ambiguous.
    bool ok = listing <= 1 && open <= 1;  // one model per identity
    // A result of 0 is allowed only when no row claims the pair.
    if (decoded == 0) {
      ok = ok && listing == 0 && open == 0;
    } else {
      const int m = model_index_of(decoded);
      // A nonzero result must be a row that holds the code and lists the variant, or the open row
      // when no row lists it, so a listing row wins over an open row of the same code.
      ok = ok && m >= 0 && holds_code(dev_tab[m], d) &&
           (lists(dev_tab[m], v) || (any_variant(dev_tab[m]) && listing == 0));
    }
    // Only the first ten failures are reported, and the scan stops after the eleventh to keep the
    // output bounded.
    if (!ok && ++failures <= 10) ADD_FAILURE() << d << "/" << v << " decodes to " << decoded;
  };
  // Codes span the whole signed 16-bit range, and each table code is checked against all 65536
  // variants.
  for (int d = -32768; d <= 32767; ++d) {
    const bool table_code = codes.count(d) != 0;
    if (table_code) {
      for (int v = -32768; v <= 32767; ++v) check(d, v);
    } else {
      for (int v : sample_variants) check(d, v);
    }
    if (failures > 10) return;
  }
}

TEST_F(CoreState, DecodeReadsLowWordsOfOlRegs) {
  // 119 with bit 16 set must still read as code 119, with variant 1001 from register 2.
  ol_regs[0] = 0x10000 + 119;  // bits above the register word are not part of it
  ol_regs[2] = 1001;
  EXPECT_EQ(decode_device_type(), model_bit(m_kyr3_dx_ac));
  // With the same variant, code 115, which no row holds, decodes to 0.
  ol_regs[0] = 115;
  EXPECT_EQ(decode_device_type(), 0);
}

TEST(CheckDeviceModel, Decisions) {
  struct Case {
    int code;
    int variant;
    int fw;
    int reg26;
    int result;
    int model;  // expected model (-1 none)
    int aout;
  };
  // Result 0 accepts the model, 1 means no model was decoded, and 2 means a known model with
  // unsuitable firmware; as these cases show, VAQ needs 410 to 499 and the others 400 to 499.
  const std::vector<Case> cases = {
      {13, 0, 409, 0x1500, 2, m_vaq21, 0},  // vaq needs 4.10
      {13, 0, 410, 0x1500, 0, m_vaq21, 0},
      {13, 0, 499, 0x1400, 0, m_vaq21, 1},
      {111, 0, 409, 0x1500, 0, m_qor20, 0},  // others need 4.00
      {111, 0, 400, 0x1500, 0, m_qor20, 0},
      {111, 0, 399, 0x1500, 2, m_qor20, 0},
      {111, 0, 500, 0x1500, 2, m_qor20, 0},
      {11, 0, 500, 0x1500, 2, m_vaq20, 0},
      {119, 1001, 500, 0x1500, 2, m_kyr3_dx_ac, 0},
      {116, 1001, 450, 0x1500, 1, -1, 0},  // unknown variant
      {115, 0, 450, 0x1500, 1, -1, 0},  // unknown code
      // Output stage: high byte of register 26 <= 20 means voltage.
      {112, 1001, 420, 0x1400, 0, m_kyr_dx, 1},
      {112, 1001, 420, 0x14FF, 0, m_kyr_dx, 1},
      {112, 1001, 420, 0x0000, 0, m_kyr_dx, 1},
      {112, 1001, 420, 0x1500, 0, m_kyr_dx, 0},
      {112, 1001, 420, 0xFF00, 0, m_kyr_dx, 0},
  };
  for (const auto& c : cases) {
    reg_image img{};
    img[0] = c.code;
    img[2] = c.variant;
    img[4] = c.fw;
    // Register 26 carries the output stage: high byte 0x14 (20) gives aout 1 and 0x15 (21) gives
    // 0, and the low byte is ignored, as 0x14FF shows.
    img[26] = c.reg26;
    // The current model is QOR21 (0x100) with output mode 0; only model_changed depends on these.
    const auto r = assess_device_model(img, 0x100, 0);
    SCOPED_TRACE(testing::Message() << c.code << "/" << c.variant << " fw " << c.fw);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.fw_version, c.fw);
    // An undecoded device reports dev_mode 0, while a firmware rejection still reports the decoded
    // model's bit.
    if (c.result == 1) {
      EXPECT_EQ(r.dev_mode, 0);
    } else {
      EXPECT_EQ(r.dev_mode, model_bit(c.model));
    }
    // aout_mode is checked only for accepted devices; a rejected one never reports a model change.
    if (c.result == 0) {
      EXPECT_EQ(r.aout_mode, c.aout);
    } else {
      EXPECT_FALSE(r.model_changed);
    }
  }
}

TEST(CheckDeviceModel, ChangeOnlyWhenModelOrOutputModeDiffers) {
  reg_image img{};
  img[0] = 111;
  img[4] = 420;
  img[26] = 0x1500;  // current
  // 0x1500 reads as output mode 0, so only the call that passes the same model and mode 0 sees no
  // change.
  EXPECT_FALSE(assess_device_model(img, model_bit(m_qor20), 0).model_changed);
  EXPECT_TRUE(assess_device_model(img, model_bit(m_qor20), 1).model_changed);
  EXPECT_TRUE(assess_device_model(img, model_bit(m_qor21), 0).model_changed);
}

TEST_F(CoreState, CheckDeviceModelOnTheOnlineImage) {
  ol_regs[0] = 122;
  ol_regs[2] = 1001;
  ol_regs[4] = 401;
  // High byte 0x0A (10) is at most 20 and reads as voltage, matching aout_mode 1, so nothing
  // changes.
  ol_regs[26] = 0x0A00;
  common_setup.dev_mode = model_bit(m_kyr4_dx_ac);
  common_setup.aout_mode = 1;
  // The no-argument form reads ol_regs and takes the current model and output mode from
  // common_setup.
  const auto r = assess_device_model();
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.dev_mode, model_bit(m_kyr4_dx_ac));
  EXPECT_EQ(r.aout_mode, 1);
  EXPECT_FALSE(r.model_changed);
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_kyr4_dx_ac));  // deciding changes nothing
}

TEST(FirmwareText, TwoDigitsAfterThePoint) {
  const std::vector<std::pair<int, QString>> cases = {
      {405, "4.05"}, {410, "4.10"}, {499, "4.99"},   {400, "4.00"},
      {9, "0.09"},   {0, "0.00"},   {1234, "12.34"}, {-405, "-4.05"},
  };
  // The value is in hundredths: 1234 gives 12.34, 9 gives 0.09, and for -405 the sign stays in
  // front.
  for (const auto& [fw, text] : cases) EXPECT_EQ(fw_version_text(fw), text) << fw;
}

// ---------------------------------------------------------------------------
// Sensor types

TEST_F(CoreState, SensorCodesAreClampedFromEitherImage) {
  struct Case {
    std::int32_t cell;
    int code;
  };
  // sensor_code takes the low 16 bits as a signed word and clamps the result to 0..20: 65533 is -3
  // and gives 0, 0x10005 gives 5, and 25 gives 20. sensor_code(0) reads register 99 of dev_regs,
  // sensor_code(1) reads it from ol_regs, and sensor_code_reg(r) reads register r of dev_regs.
  const std::vector<Case> cases = {{-3, 0}, {25, 20}, {0, 0}, {20, 20}, {19, 19}, {65533, 0}, {0x10005, 5}};
  for (const auto& c : cases) {
    dev_regs[kParamBase + 99] = c.cell;
    ol_regs[kParamBase + 99] = c.cell;
    dev_regs[kParamBase + 0] = c.cell;
    dev_regs[kParamBase + 30] = c.cell;
    EXPECT_EQ(sensor_code(0), c.code) << c.cell;
    EXPECT_EQ(sensor_code(1), c.code) << c.cell;
    EXPECT_EQ(sensor_code_reg(0), c.code) << c.cell;
    EXPECT_EQ(sensor_code_reg(30), c.code) << c.cell;
  }
  // Different values in the two images show that each image is read separately.
  dev_regs[kParamBase + 99] = 3;
  ol_regs[kParamBase + 99] = 12;
  EXPECT_EQ(sensor_code(0), 3);
  EXPECT_EQ(sensor_code(1), 12);
}

TEST(SensorTab, RowsAndNumberTables) {
  EXPECT_EQ(QString::fromUtf8(sensor_tab[0].unit), QString::fromUtf8("°C"));
  EXPECT_EQ(QString::fromUtf8(sensor_tab[12].unit), "Ohm");
  EXPECT_TRUE(sensor_tab[12].physical && sensor_tab[12].two_wire);
  EXPECT_EQ(sensor_tab[12].decp, 1);
  EXPECT_TRUE(sensor_tab[9].two_wire && !sensor_tab[9].physical);
  EXPECT_FALSE(sensor_tab[10].two_wire);
  EXPECT_EQ(sensor_tab[18].decp, 3);
  EXPECT_EQ(sensor_tab[20].decp, 2);
  EXPECT_EQ(QString::fromUtf8(sensor_tab[20].unit), "mV");
  EXPECT_EQ(QString::fromUtf8(sensor_tab[20].name), "mV-Signal (-35mV/70mV)");

  struct Case {
    int model;
    int code;
    int name;
    int hint;
  };
  // Codes are clamped first (25 as 20, -3 as 0), and models 7 and 20 get -1 for both numbers; in
  // these cases the hint is the name plus 30 on models 0 and 1 and equals the name on the others.
  const std::vector<Case> cases = {
      {0, 5, 5, 35},  {0, 9, 9, 39},   {1, 9, 25, 55}, {1, 11, 27, 57}, {1, 12, 12, 42}, {2, 5, 5, 5},
      {3, 7, 22, 22}, {3, 8, 23, 23},  {3, 6, 6, 6},   {4, 0, 21, 21},  {5, 10, 26, 26}, {6, 8, 24, 24},
      {6, 7, 7, 7},   {0, 25, 20, 50}, {2, -3, 0, 0},  {7, 5, -1, -1},  {20, 0, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sensor_name_number(c.model, c.code), c.name) << c.model << "/" << c.code;
    EXPECT_EQ(sensor_hint_number(c.model, c.code), c.hint) << c.model << "/" << c.code;
  }
}

TEST(SensorTab, LimitsWithModelExceptions) {
  struct Case {
    int model;
    int code;
    int min;
    int max;
  };
  // The same code can differ by model, e.g. code 0 gives 0..1800 on model 0 but -40..1000 on model
  // 4; models 7 and 16 get -1 for both limits.
  const std::vector<Case> cases = {
      {0, 0, 0, 1800},   {4, 0, -40, 1000},  {3, 7, 0, 2320},        {2, 7, -200, 900},
      {3, 8, 0, 2320},   {6, 8, 0, 800},     {0, 8, -200, 600},      {1, 9, -70, 300},
      {5, 11, -70, 300}, {2, 10, -200, 800}, {2, 19, -20000, 20000}, {6, 20, -3500, 7000},
      {0, 12, 0, 6000},  {0, 15, 0, 5000},   {7, 0, -1, -1},         {16, 19, -1, -1},
  };
  for (const auto& c : cases) {
    const auto lim = sensor_limits(c.model, c.code);
    EXPECT_EQ(lim.min, c.min) << c.model << "/" << c.code;
    EXPECT_EQ(lim.max, c.max) << c.model << "/" << c.code;
  }
}

// ---------------------------------------------------------------------------
// Parameter checksum

TEST_F(CoreState, ChecksumOfZeroBlocks) {
  int shown = -1;
  // The hook receives the same value that calc_param_crc returns and stores in
  // common_setup.param_crc.
  param_crc_hook = [&shown](int crc) { shown = crc; };
  select_model(m_qor20);
  // With the block still all zero, the 127 parameter registers checksum to 20053 and the 140 of
  // VAQ21 to 2526.
  EXPECT_EQ(calc_param_crc(), 20053);
  EXPECT_EQ(common_setup.param_crc, 20053);
  EXPECT_EQ(shown, 20053);
  select_model(m_vaq21);
  EXPECT_EQ(calc_param_crc(), 2526);
  EXPECT_EQ(shown, 2526);
  // An invalid model mask counts as QOR21: 127 registers.
  common_setup.dev_mode = 0;
  EXPECT_EQ(calc_param_crc(), 20053);
}

TEST_F(CoreState, ChecksumTakesLowByteFirstAndOnlyTheRegisterWord) {
  select_model(m_kyr_dx);
  // The expected checksum is built by hand from 254 bytes, two per register and low byte first,
  // for the 127 registers of KYR-DX.
  std::vector<std::uint8_t> bytes(2 * 127, 0);
  dev_regs[kParamBase + 0] = 0x3231;
  bytes[0] = 0x31;
  bytes[1] = 0x32;
  dev_regs[kParamBase + 126] = -2;  // 0xFFFE
  bytes[252] = 0xFE;
  bytes[253] = 0xFF;
  // Offset 127 lies past this model's block and must not change the result.
  dev_regs[kParamBase + 127] = 0x1234;  // outside the block of this model
  const int expected = calc_crc(bytes.data(), bytes.size());
  EXPECT_EQ(calc_param_crc(), expected);
  // Only the low 16 bits of a cell enter the checksum.
  dev_regs[kParamBase + 0] = 0x53231;  // bits above the word never reach the device
  EXPECT_EQ(calc_param_crc(), expected);
}

// ---------------------------------------------------------------------------
// 32-bit values in two registers

TEST_F(CoreState, JoinAndSplitWords) {
  struct Case {
    std::int32_t low;
    std::int32_t high;
    std::int32_t value;
  };
  // 8000000 is 0x007A1200, so the low word is 0x1200 and the high word 0x007A; split_words writes
  // the low word to the given index and the high word to the next.
  const std::vector<Case> cases = {
      {0x1200, 0x007A, 8000000},
      {0xFFFF, 0xFFFF, -1},
      {0, 0x8000, INT32_MIN},
      {0xFFFF, 0x7FFF, INT32_MAX},
      {5, 0, 5},
      {0, 1, 65536},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(join_words(c.low, c.high), c.value);
    split_words(kParamBase + 1, c.value);
    EXPECT_EQ(dev_regs[kParamBase + 1], c.low) << c.value;
    EXPECT_EQ(dev_regs[kParamBase + 2], c.high) << c.value;
    EXPECT_EQ(join_words(dev_regs[kParamBase + 1], dev_regs[kParamBase + 2]), c.value);
  }
  // A sign-extended low word (as the transport stores it) still joins correctly.
  EXPECT_EQ(join_words(-1, 0), 0xFFFF);
  // The low word is masked to 16 bits before joining, so -0x8000 counts as 0x8000.
  EXPECT_EQ(join_words(-0x8000, 0x7A), 0x7A8000);
  // Never writes outside the image.
  split_words(kRegCount - 1, 7);
  split_words(-1, 7);
  EXPECT_EQ(dev_regs[kRegCount - 1], 0);
}

}  // namespace
}  // namespace kvl
