// Binding table: the rows themselves, the lookups by name and model, the derived decimals, the
// limit sources, the values as the controls show them, and the default sets against the limits.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "core/param_tab.h"

namespace kvl {
namespace {

// ---------------------------------------------------------------------------
// Expected table, written from the device documentation of the binding rows.

struct expected_row {
  // Row number, counted from 1. After expected_table sorts the rows, the test requires it to equal
  // the position in param_tab plus one, so a gap or a duplicate in the numbering stops the
  // comparison.
  int no;
  const char* name;
  // These fields are compared with the kind, lim_src, decp, min_val, max_val and reg fields of the
  // table row. A negative dec is a code that get_decp resolves. For a text row, dec is the
  // character count, packed two to a register, so 8 characters fill four registers. A lim of 0
  // with min and max both 0 means no limit.
  int kind, lim, dec, min, max, reg;
  // Bit masks for the row's flags. For relay rows, the relay tests read mask2 in the row's own
  // register and mask in the register whose number is stored in max.
  unsigned mask2, mask;
  const char* family;  // "all", "not vaq", "vaq", "qor", "kyr"
  // Access level, compared with acc_level. param_access_level returns the level of the first row
  // that carries the name.
  int acc;
};

// Turns the family label into the exact value expected in the row's family field. An unknown label
// records a failure and returns all ones, so the row comparison fails as well.
std::uint32_t family_bits(std::string_view f) {
  if (f == "all") return 0;
  if (f == "not vaq") return 0x7F;
  if (f == "vaq") return 0x1FFF80;
  if (f == "qor") return 0x80000180;
  if (f == "kyr") return 0x801FFE00;
  ADD_FAILURE() << "unknown family " << f;
  return 0xFFFFFFFF;
}

// Rows listed one by one (inputs, output, gradient window, supervision fields, service,
// calibration and identification).
const expected_row kListedRows[] = {
    {1, "txt_qor_meas_beg", 0, 0, 3, 0, 21000, 97, 0, 0, "qor", 2},
    {2, "txt_qor_meas_beg", 0, 6, -6, 0, 0, 97, 0, 0, "kyr", 2},
    {3, "txt_qor_meas_end", 0, 0, 3, 0, 21000, 98, 0, 0, "qor", 2},
    {4, "txt_qor_meas_end", 0, 6, -6, 0, 0, 98, 0, 0, "kyr", 2},
    {5, "txt_qor_meas_filt", 0, 0, 1, 0, 999, 100, 0, 0, "not vaq", 2},
    {6, "chk_qor_meas_sqr", 7, 0, 1, 0, 1, 108, 0, 0x2, "not vaq", 2},
    {7, "txt_qor_lim_min", 0, 0, 3, 0, 22500, 72, 0, 0, "qor", 2},
    {8, "txt_qor_lim_min", 0, 6, -6, 0, 0, 72, 0, 0, "kyr", 2},
    {9, "txt_qor_lim_max", 0, 0, 3, 0, 22500, 73, 0, 0, "qor", 2},
    {10, "txt_qor_lim_max", 0, 6, -6, 0, 0, 73, 0, 0, "kyr", 2},
    {11, "txt_qor_phys_unit", 4, 0, 8, 0, 0, 115, 0, 0, "not vaq", 2},
    {12, "cmb_qor_phys_decp", 0, 0, 0, 0, 3, 82, 0, 0, "not vaq", 2},
    {13, "txt_qor_phys_beg", 0, 0, -1, -30000, 30000, 80, 0, 0, "not vaq", 2},
    {14, "txt_qor_phys_end", 0, 0, -1, -30000, 30000, 81, 0, 0, "not vaq", 2},
    {15, "cmb_sens_type", 0, 0, 0, 0, 21, 99, 0, 0, "vaq", 2},
    {16, "txt_vaq_meas_beg", 0, 2, -3, 0, 0, 97, 0, 0, "vaq", 2},
    {17, "txt_vaq_meas_end", 0, 2, -3, 0, 0, 98, 0, 0, "vaq", 2},
    {18, "txt_vaq_meas_filt", 0, 0, 1, 0, 999, 100, 0, 0, "vaq", 2},
    {19, "txt_vaq_lead", 0, 0, 1, 0, 1000, 74, 0, 0, "vaq", 2},
    {20, "txt_vaq_phys_unit", 4, 0, 8, 0, 0, 115, 0, 0, "vaq", 2},
    {21, "cmb_vaq_phys_decp", 0, 0, 0, 0, 3, 82, 0, 0, "vaq", 2},
    {22, "txt_vaq_phys_beg", 0, 0, -2, -30000, 30000, 80, 0, 0, "vaq", 2},
    {23, "txt_vaq_phys_end", 0, 0, -2, -30000, 30000, 81, 0, 0, "vaq", 2},
    {24, "txt_vaq_lim_min", 0, 0, -2, -30000, 30000, 72, 0, 0, "vaq", 2},
    {25, "txt_vaq_lim_max", 0, 0, -2, -30000, 30000, 73, 0, 0, "vaq", 2},
    {26, "txt_aout_rng_beg", 1, 0, 1, 0, 220, 105, 0, 0, "all", 2},
    {27, "txt_aout_rng_end", 1, 0, 1, 0, 220, 106, 0, 0, "all", 2},
    {28, "txt_aout_filt", 0, 0, 1, 0, 99, 107, 0, 0, "all", 2},
    {29, "chk_aout_sqr", 7, 0, 1, 0, 1, 108, 0, 0x1, "all", 2},
    {30, "txt_aout_lim_min", 1, 0, 1, 0, 220, 103, 0, 0, "all", 2},
    {31, "txt_aout_lim_max", 1, 0, 1, 0, 220, 104, 0, 0, "all", 2},
    {32, "txt_aout_err", 1, 0, 1, 0, 220, 102, 0, 0, "all", 2},
    {53, "txt_grad_win", 0, 0, 0, 1, 9999, 78, 0, 0, "all", 2},
    {54, "txt_supv_meas_1", 0, 0, 1, 2, 50, 77, 0, 0, "vaq", 2},
    {55, "txt_supv_meas_2", 0, 0, 1, 2, 50, 79, 0, 0, "vaq", 2},
    {56, "txt_supv_meas_3", 0, 0, 1, 2, 50, 76, 0, 0, "vaq", 2},
    {57, "txt_supv_meas_4", 0, 0, 2, 2, 200, 128, 0, 0, "vaq", 2},
    {88, "txt_supv_meas_1", 0, 0, 1, 2, 50, 74, 0, 0, "not vaq", 2},
    {89, "txt_supv_meas_2", 0, 0, 1, 2, 50, 76, 0, 0, "not vaq", 2},
    {125, "chk_blink_on_mem", 7, 0, 1, 0, 1, 113, 0, 0x80, "all", 2},
    {126, "cmb_stype_pt100", 5, 0, 0, 0, 2, 0, 0, 0, "vaq", 3},
    {127, "txt_cal1_pt100", 0, 4, 0, 0, 0, 5, 0, 0, "vaq", 3},
    {128, "txt_cal2_pt100", 0, 4, 0, 0, 0, 6, 0, 0, "vaq", 3},
    {129, "gag_cal1_pt100", 0, 0, 0, 0, 8000000, 1, 0, 0, "vaq", 1},
    {130, "gag_cal2_pt100", 0, 0, 0, 0, 8000000, 3, 0, 0, "vaq", 1},
    {131, "txt_cal_lead", 0, 0, 2, 0, 10000, 71, 0, 0, "vaq", 3},
    {132, "txt_cal_filt", 0, 0, 0, 0, 999, 101, 0, 0, "vaq", 3},
    {133, "cmb_stype_th", 6, 0, 0, 0, 9, 30, 0, 0, "vaq", 3},
    {134, "txt_cal1_th", 0, 5, -5, 0, 0, 35, 0, 0, "vaq", 3},
    {135, "txt_cal2_th", 0, 5, -5, 0, 0, 36, 0, 0, "vaq", 3},
    {136, "gag_cal1_th", 0, 0, 0, 0, 8000000, 31, 0, 0, "vaq", 1},
    {137, "gag_cal2_th", 0, 0, 0, 0, 8000000, 33, 0, 0, "vaq", 1},
    {138, "txt_cal1_r600", 0, 0, 1, 0, 6000, 13, 0, 0, "vaq", 3},
    {139, "txt_cal2_r600", 0, 0, 1, 0, 6000, 14, 0, 0, "vaq", 3},
    {140, "txt_cal1_r5000", 0, 0, 0, 0, 5000, 19, 0, 0, "vaq", 3},
    {141, "txt_cal2_r5000", 0, 0, 0, 0, 5000, 20, 0, 0, "vaq", 3},
    {142, "txt_cal1_curr", 0, 0, 3, 0, 20000, 43, 0, 0, "vaq", 3},
    {143, "txt_cal2_curr", 0, 0, 3, 0, 20000, 44, 0, 0, "vaq", 3},
    {144, "txt_cal1_volt", 0, 0, 3, 0, 10000, 49, 0, 0, "vaq", 3},
    {145, "txt_cal2_volt", 0, 0, 3, 0, 10000, 50, 0, 0, "vaq", 3},
    {146, "gag_cal1_r600", 0, 0, 0, 0, 8000000, 9, 0, 0, "vaq", 1},
    {147, "gag_cal2_r600", 0, 0, 0, 0, 8000000, 11, 0, 0, "vaq", 1},
    {148, "gag_cal1_r5000", 0, 0, 0, 0, 8000000, 15, 0, 0, "vaq", 1},
    {149, "gag_cal2_r5000", 0, 0, 0, 0, 8000000, 17, 0, 0, "vaq", 1},
    {150, "gag_cal1_curr", 0, 0, 0, 0, 8000000, 39, 0, 0, "vaq", 1},
    {151, "gag_cal2_curr", 0, 0, 0, 0, 8000000, 41, 0, 0, "vaq", 1},
    {152, "gag_cal1_volt", 0, 0, 0, 0, 8000000, 45, 0, 0, "vaq", 1},
    {153, "gag_cal2_volt", 0, 0, 0, 0, 8000000, 47, 0, 0, "vaq", 1},
    {154, "txt_cal1_qor", 0, 0, 3, 2000, 20000, 43, 0, 0, "qor", 3},
    {155, "txt_cal1_qor", 0, 6, -6, 0, 0, 43, 0, 0, "kyr", 3},
    {156, "txt_cal2_qor", 0, 0, 3, 2000, 20000, 44, 0, 0, "qor", 3},
    {157, "txt_cal2_qor", 0, 6, -6, 0, 0, 44, 0, 0, "kyr", 3},
    {158, "gag_cal1_qor", 0, 0, 1, 0, 32767, 0, 0, 0, "not vaq", 1},
    {159, "gag_cal2_qor", 0, 0, 1, 0, 32767, 1, 0, 0, "not vaq", 1},
    {160, "gag_cal_isupl", 0, 0, 1, 0, 255, 6, 0, 0, "not vaq", 1},
    {161, "scr_cal_4ma", 0, 0, 0, 0, 0, 57, 0, 0, "all", 3},
    {162, "scr_cal_20ma", 0, 0, 0, 0, 0, 58, 0, 0, "all", 3},
    {163, "scr_cal_2v", 0, 0, 0, 0, 0, 51, 0, 0, "all", 3},
    {164, "scr_cal_10v", 0, 0, 0, 0, 0, 52, 0, 0, "all", 3},
    {165, "txt_dev_sernum", 4, 0, 8, 0, 0, 123, 0, 0, "all", 2},
    {166, "txt_dev_tag", 4, 0, 8, 0, 0, 119, 0, 0, "all", 2},
    {167, "cmb_dev_addr", 0, 0, 1, 0, 3, 113, 0, 0xFF00, "all", 2},
};

// Rows that follow a pattern: alarms 1 to 4, and the error-reaction grids of both families.
std::vector<expected_row> expected_table() {
  // Starts from the listed rows and appends the generated ones. The sort at the end puts
  // everything in row order.
  std::vector<expected_row> t(std::begin(kListedRows), std::end(kListedRows));
  // The expected rows keep only const char pointers, so the generated strings must outlive this
  // call. The reserve stops the vector from reallocating and moving earlier strings, which keeps
  // their c_str pointers valid up to 200 names. Each call adds 85 names.
  static std::vector<std::string> names;  // keeps the generated names alive
  names.reserve(200);
  // Stores the string and returns a pointer into the stored copy, not into the temporary argument.
  auto name = [](std::string s) {
    names.push_back(std::move(s));
    return names.back().c_str();
  };
  const auto k_str = [](int k) { return std::to_string(k); };

  // Alarm k fills five consecutive rows starting at 28 + 5k. For example, k = 1 gives rows 33 to
  // 37 and k = 4 gives rows 48 to 52, which closes the gap before row 53.
  for (int k = 1; k <= 4; ++k) {
    const std::string al = "al" + k_str(k);
    t.push_back({28 + 5 * k, name("txt_" + al + "_val"), 0, 3, -4, 0, 0, 108 + k, 0, 0, "all", 2});
    t.push_back({29 + 5 * k, name("txt_" + al + "_hyst"), 0, 0, 1, 0, 999, 87 + k, 0, 0, "all", 2});
    t.push_back({30 + 5 * k, name("txt_" + al + "_del"), 0, 0, 1, 0, 99, 91 + k, 0, 0, "all", 2});
    // The type and function combos of one alarm share register 82 + k. Mask 0x3 selects bits 0-1
    // and mask 0xC selects bits 2-3.
    t.push_back({31 + 5 * k, name("cmb_" + al + "_typ"), 0, 0, 0, 0, 3, 82 + k, 0, 0x3, "all", 2});
    t.push_back({32 + 5 * k, name("cmb_" + al + "_fun"), 0, 0, 0, 0, 3, 82 + k, 0, 0xC, "all", 2});
  }

  {  // vaq: six error sources
    // Index j - 1 gives the flags of error source j. Source 6 uses multi-bit groups (0x287,
    // 0xA1C0), which the flag-group tests expect to be completed when shown.
    const unsigned out_mask[] = {0x40, 0x10, 0x8, 0x20, 0x100, 0x287};
    const unsigned rel_mask2[] = {0x1000, 0x400, 0x200, 0x800, 0x4000, 0xA1C0};
    // Number of the register that holds the second flag of relays 1 to 4. It is stored in max_val
    // of each relay row.
    const int second[] = {70, 96, 114, 127};
    // The output rows for vaq are 58 to 63. The relay rows are 57 + 6k + j, so relay 1, source 1
    // is row 64 and relay 4, source 6 is row 87.
    for (int j = 1; j <= 6; ++j)
      t.push_back({57 + j, name("cmb_aout_act" + k_str(j)), 2, 0, 0, 0, 0, 75, 0, out_mask[j - 1], "vaq", 2});
    for (int k = 1; k <= 4; ++k)
      for (int j = 1; j <= 6; ++j)
        t.push_back({57 + 6 * k + j, name("cmb_rel" + k_str(k) + "_act" + k_str(j)), 3, 0, 0, 0, second[k - 1], 82 + k,
                     rel_mask2[j - 1], out_mask[j - 1], "vaq", 2});
  }
  {  // qor and kyr: seven error sources; source 5 keeps both relay flags in the second register
    // The output rows for qor and kyr are 90 to 96. The relay rows are 89 + 7k + j, which runs
    // from 97 to 124.
    const unsigned out_mask[] = {0x8, 0x10, 0x20, 0x40, 0x400, 0x100, 0x287};
    const unsigned rel_mask2[] = {0x200, 0x400, 0x800, 0x1000, 0x1, 0x4000, 0xA1C0};
    const unsigned rel_mask[] = {0x10, 0x20, 0x40, 0x80, 0x800, 0x200, 0x50E};
    const int second[] = {79, 87, 96, 101};
    for (int j = 1; j <= 7; ++j)
      t.push_back({89 + j, name("cmb_aout_act" + k_str(j)), 2, 0, 0, 0, 0, 75, 0, out_mask[j - 1], "not vaq", 2});
    for (int k = 1; k <= 4; ++k)
      for (int j = 1; j <= 7; ++j)
        t.push_back({89 + 7 * k + j, name("cmb_rel" + k_str(k) + "_act" + k_str(j)), 3, 0, 0, 0, second[k - 1],
                     j == 5 ? second[k - 1] : 82 + k, rel_mask2[j - 1], rel_mask[j - 1], "not vaq", 2});
  }
  // After sorting by number, position i holds row i + 1, which matches the indexing of param_tab
  // in the test below.
  std::sort(t.begin(), t.end(), [](const expected_row& a, const expected_row& b) { return a.no < b.no; });
  return t;
}

// Converts a lookup result to a 1-based row number. A null pointer becomes 0, the "none" value
// used by the lookup cases.
int row_no(const t_param_row* row) { return row ? param_row_index(*row) + 1 : 0; }

// Every test runs on its own copy of the shared state.
class ParamTab : public ::testing::Test {
 protected:
  // The lookups, limits and shown values all read the globals dev_regs and common_setup. Each test
  // therefore saves them, starts from all-zero registers and selects m_vaq21 unless the test
  // chooses another model.
  void SetUp() override {
    saved_regs_ = dev_regs;
    saved_setup_ = common_setup;
    dev_regs.fill(0);
    use_model(m_vaq21);
  }
  // Restores the globals so that register values and model choices from one test cannot affect the
  // next.
  void TearDown() override {
    dev_regs = saved_regs_;
    common_setup = saved_setup_;
  }
  // Selects exactly one model bit. The tests below treat aout_mode 1 as voltage mode, which halves
  // the shown output values.
  static void use_model(int model, int aout_mode = 0) {
    common_setup.dev_mode = model_bit(model);
    common_setup.aout_mode = aout_mode;
  }
  // Register numbers here are the reg values of the table. They are offset by kParamBase into the
  // full register image.
  static void set_reg(int r, std::int32_t v) { dev_regs[kParamBase + r] = v; }
  static std::int32_t reg(int r) { return dev_regs[kParamBase + r]; }
  // Row numbers count from 1, as in the documentation.
  static const t_param_row& row(int no) { return param_tab[no - 1]; }

 private:
  reg_image saved_regs_{};
  t_common_setup saved_setup_;
};

// ---------------------------------------------------------------------------
// The rows

TEST_F(ParamTab, EveryRowMatchesTheDocumentedTable) {
  const auto expected = expected_table();
  // There are 82 listed rows plus 85 generated ones. Asserting both sizes lets the loop index
  // param_tab with the same position.
  ASSERT_EQ(expected.size(), 167u);
  ASSERT_EQ(param_tab.size(), 167u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const expected_row& e = expected[i];
    const t_param_row& r = param_tab[i];
    SCOPED_TRACE(testing::Message() << "row " << e.no << " " << e.name);
    ASSERT_EQ(e.no, static_cast<int>(i) + 1);
    EXPECT_STREQ(r.name, e.name);
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.lim_src, e.lim);
    EXPECT_EQ(r.decp, e.dec);
    EXPECT_EQ(r.min_val, e.min);
    EXPECT_EQ(r.max_val, e.max);
    EXPECT_EQ(r.reg, e.reg);
    // No row of the table uses the second limit register field. Only the hand-built probe in
    // LimitSourceOneReadsTheNamedRegisters sets it.
    EXPECT_EQ(r.lim_reg_lo, 0);
    EXPECT_EQ(r.mask2, e.mask2);
    EXPECT_EQ(r.mask, e.mask);
    EXPECT_EQ(r.family, family_bits(e.family));
    EXPECT_EQ(r.acc_level, e.acc);
  }
}

// For each model a row applies to, every register the row touches must lie below that model's
// param_count.
TEST_F(ParamTab, EveryRegisterLiesInsideTheParameterBlockOfItsModels) {
  for (const auto& r : param_tab) {
    for (int m = 0; m < kModelCount; ++m) {
      if (row_excluded_for(r.family, m)) continue;
      SCOPED_TRACE(testing::Message() << r.name << " model " << m);
      const int n = param_count(m);
      int last = r.reg;
      // Text rows span decp / 2 registers. For example, 8 characters at register 115 use registers
      // 115 to 118.
      if (r.kind == pk_text) last = r.reg + r.decp / 2 - 1;
      // A relay row also touches its second register, whose number is held in max_val.
      if (r.kind == pk_relay) last = std::max(last, static_cast<int>(r.max_val));
      // A gauge row with decp 0 is a 32-bit value in reg and reg + 1, low word first, as the gauge
      // test shows. gag_cal1_qor has decp 1 and uses a single register.
      if (QString::fromLatin1(r.name).startsWith("gag_") && r.decp == 0) last = r.reg + 1;
      EXPECT_GE(r.reg, 0);
      EXPECT_LT(last, n);
    }
  }
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(ParamTab, FindParamRowPicksTheRowOfTheModelsFamily) {
  struct tc {
    const char* name;
    int model;
    // Rows with equal names differ by family, so the model decides which one is found.
    int expected_row;  // 0: none
  } cases[] = {
      {"txt_qor_meas_beg", m_qor20, 1},       {"txt_qor_meas_beg", m_qor21, 1},
      {"txt_qor_meas_beg", m_kyr_dx, 2},      {"txt_qor_meas_beg", m_kyr4_dp, 2},
      {"txt_qor_meas_beg", m_vaq21, 0},       {"txt_qor_lim_min", m_kyr3_dp_lov, 8},
      {"cmb_aout_act1", m_vaq20, 58},         {"cmb_aout_act1", m_kyr_dx, 90},
      {"cmb_aout_act1", m_qor20, 90},         {"cmb_aout_act6", m_vaq21_thxk, 63},
      {"cmb_aout_act7", m_vaq21, 0},          {"cmb_aout_act7", m_qor21, 96},
      {"cmb_rel1_act1", m_vaq20, 64},         {"cmb_rel4_act6", m_vaq20, 87},
      {"cmb_rel4_act7", m_kyr_dv, 124},       {"cmb_rel2_act5", m_qor20, 108},
      {"txt_supv_meas_1", m_vaq20_ni120, 54}, {"txt_supv_meas_1", m_qor20, 88},
      {"txt_supv_meas_3", m_kyr_dx, 0},       {"txt_cal1_qor", m_qor20, 154},
      {"txt_cal1_qor", m_kyr_dv, 155},        {"txt_cal1_qor", m_vaq20, 0},
      {"txt_al3_val", m_kyr_dx, 43},          {"txt_grad_win", m_vaq21_thn, 53},
      {"txt_dev_tag", m_kyr4_dx_ac, 166},     {"cmb_dev_addr", m_vaq20, 167},
      {"no_such_control", m_vaq20, 0},        {"", m_qor20, 0},
      {"TXT_QOR_MEAS_BEG", m_qor20, 0},       {"txt_qor_meas", m_qor20, 0},
  };
  // Lookups are exact and case-sensitive. The upper-case name, the empty name and the prefix
  // "txt_qor_meas" all give 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " model " << c.model);
    // The explicit-model lookup and the lookup through common_setup's model must agree for every
    // case.
    EXPECT_EQ(row_no(find_param_row_for(QString::fromLatin1(c.name), c.model)), c.expected_row);
    use_model(c.model);
    EXPECT_EQ(row_no(find_param_row(QString::fromLatin1(c.name))), c.expected_row);
  }
}

// A dev_mode with two bits set is not one model. The lookup still returns the qor row, and it
// writes 0x100 back into dev_mode, so the global is changed as a side effect.
TEST_F(ParamTab, FindParamRowTreatsAnInvalidModelAsQor21) {
  common_setup.dev_mode = 0x300;  // two models at once
  EXPECT_EQ(row_no(find_param_row(u"txt_qor_meas_beg")), 1);
  EXPECT_EQ(common_setup.dev_mode, 0x100);
}

TEST_F(ParamTab, EveryRowIsTheChosenRowForSomeModel) {
  // A row hidden behind an earlier row of the same name for every model could never be used.
  for (const auto& r : param_tab) {
    bool chosen = false;
    // The first matching row wins, so a row counts as reachable only if at least one model's
    // lookup returns its own address.
    for (int m = 0; m < kModelCount; ++m) chosen = chosen || find_param_row_for(QString::fromLatin1(r.name), m) == &r;
    EXPECT_TRUE(chosen) << "row " << row_no(&r) << " " << r.name;
  }
}

// Names absent from the table, such as lbl_ and cmd_ controls, get level 0.
TEST_F(ParamTab, AccessLevelComesFromTheFirstRowOfTheName) {
  struct tc {
    const char* name;
    int level;
  } cases[] = {{"txt_qor_meas_beg", 2}, {"txt_cal1_qor", 3},     {"gag_cal1_pt100", 1},
               {"gag_cal1_qor", 1},     {"scr_cal_2v", 3},       {"cmb_stype_th", 3},
               {"chk_blink_on_mem", 2}, {"lbl_qor_meas_beg", 0}, {"cmd_read_param", 0}};
  for (const auto& c : cases) EXPECT_EQ(param_access_level(QString::fromLatin1(c.name)), c.level) << c.name;
  // txt_cal2_qor exists only for qor and kyr, yet a vaq model still gets level 3. The level does
  // not depend on the family of the current model.
  use_model(m_vaq20);  // the family does not matter
  EXPECT_EQ(param_access_level(u"txt_cal2_qor"), 3);
}

TEST_F(ParamTab, AccessEnabledFollowsLevelAndLoadedConfiguration) {
  // enabled[access level][control level 0..3]
  const bool enabled[3][4] = {{true, true, false, false}, {true, true, true, false}, {true, true, true, true}};
  for (int a = 0; a <= 2; ++a)
    for (int l = 0; l <= 3; ++l) {
      common_setup.acc_level = a;
      common_setup.cfg_loaded = true;
      EXPECT_EQ(access_enabled(l), enabled[a][l]) << "access " << a << " level " << l;
      // Without a loaded configuration, no level is enabled, whatever the access level.
      common_setup.cfg_loaded = false;
      EXPECT_FALSE(access_enabled(l)) << "access " << a << " level " << l << " without configuration";
    }
  common_setup.cfg_loaded = true;
  // Level 7 behaves like level 0: level 1 is enabled and level 2 is not.
  common_setup.acc_level = 7;  // unknown levels count as read only
  EXPECT_TRUE(access_enabled(1));
  EXPECT_FALSE(access_enabled(2));
}

// ---------------------------------------------------------------------------
// Decimals

TEST_F(ParamTab, GetDecpResolvesEveryCode) {
  // Codes seen in the cases: -1 reads register 82. -2 reads register 82 clamped to 0..3, so 40
  // gives 3. -3 and -5 take the sensor code from register 99 or 30; codes above 20 read as 20 and
  // negative codes read as 0. -4 reads register 82 unless a vaq model has a temperature sensor. -6
  // is fixed per kyr model.
  struct tc {
    const char* what;
    int model;
    int row;
    int r82, r99, r30;
    int expected;
  } cases[] = {
      {"fixed 3", m_qor20, 1, 2, 0, 0, 3},
      {"fixed 0", m_vaq21, 53, 2, 0, 0, 0},
      {"-1 register 82", m_qor21, 13, 2, 0, 0, 2},
      {"-2 register 82", m_vaq21, 22, 1, 19, 0, 1},
      {"-2 register 82 damaged high", m_vaq21, 22, 40, 19, 0, 3},
      {"-2 register 82 damaged negative", m_vaq21, 22, -2, 19, 0, 0},
      {"-3 mA signal", m_vaq20, 16, 0, 19, 0, 3},
      {"-3 600 Ohm", m_vaq20, 16, 0, 12, 0, 1},
      {"-3 mV signal", m_vaq20, 16, 0, 20, 0, 2},
      {"-3 thermocouple", m_vaq20, 16, 3, 3, 0, 0},
      {"-3 code beyond 20 reads as 20", m_vaq20, 16, 0, 25, 0, 2},
      {"-3 negative code reads as 0", m_vaq20, 16, 0, -3, 0, 0},
      {"-4 qor: register 82", m_qor20, 33, 1, 3, 0, 1},
      {"-4 kyr: register 82", m_kyr_dv, 33, 2, 19, 0, 2},
      {"-4 vaq physical: register 82", m_vaq21, 33, 1, 19, 0, 1},
      {"-4 vaq temperature: sensor decimals", m_vaq21, 33, 3, 9, 0, 0},
      {"-5 mV calibration", m_vaq21, 134, 0, 0, 20, 2},
      {"-5 thermocouple calibration", m_vaq21, 134, 3, 0, 3, 0},
      {"-6 KYR-DX", m_kyr_dx, 2, 3, 0, 0, 1},
      {"-6 KYR-DV", m_kyr_dv, 2, 0, 0, 0, 2},
      {"-6 KYR3-DP LoV", m_kyr3_dp_lov, 155, 0, 0, 0, 3},
      {"-6 KYR4-DP", m_kyr4_dp, 8, 0, 0, 0, 1},
  };
  // Each case sets registers 82, 99 and 30, because the registers are not cleared between cases
  // and a value left from the previous case would otherwise leak in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    use_model(c.model);
    set_reg(82, c.r82);
    set_reg(99, c.r99);
    set_reg(30, c.r30);
    EXPECT_EQ(get_decp(row(c.row)), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Limits

TEST_F(ParamTab, LimitSourcesFollowModelSensorAndRegisters) {
  // Sensor codes come from register 99. The same code depends on the model variant: code 9 gives
  // Pt100 -200..800 on VAQ21 and Ni120 -70..300 on the Ni120 variants, and code 0 gives type N on
  // ThN and type B on VAQ21. Code 99 reads as 20, giving -3500..7000 like the mV calibration case.
  // Source 3 reads registers 80 and 81 as signed 16-bit values, orders them, and falls back to the
  // sensor range for vaq temperature sensors.
  struct tc {
    const char* what;
    int model;
    int row;
    std::vector<std::pair<int, int>> regs;  // register, value
    int min, max;
  } cases[] = {
      {"0: the row's limits", m_qor20, 1, {}, 0, 21000},
      {"0: no limit", m_qor20, 161, {}, 0, 0},
      {"2: Pt100 on VAQ21", m_vaq21, 16, {{99, 9}}, -200, 800},
      {"2: Ni120 on VAQ21-Ni120", m_vaq21_ni120, 16, {{99, 9}}, -70, 300},
      {"2: Ni120 on VAQ20-Ni120", m_vaq20_ni120, 17, {{99, 11}}, -70, 300},
      {"2: type N on VAQ21-ThN", m_vaq21_thn, 16, {{99, 0}}, -40, 1000},
      {"2: type B on VAQ21", m_vaq21, 16, {{99, 0}}, 0, 1800},
      {"2: type D on VAQ21-ThC/D", m_vaq21_thcd, 17, {{99, 7}}, 0, 2320},
      {"2: type XK on VAQ21-ThXK", m_vaq21_thxk, 17, {{99, 8}}, 0, 800},
      {"2: mA signal", m_vaq20, 16, {{99, 19}}, -20000, 20000},
      {"2: code beyond 20", m_vaq20, 16, {{99, 99}}, -3500, 7000},
      {"3: qor uses the physical range", m_qor20, 33, {{80, -500}, {81, 1500}, {99, 3}}, -500, 1500},
      {"3: kyr uses the physical range", m_kyr_dx, 48, {{80, 0}, {81, 1000}}, 0, 1000},
      {"3: vaq physical sensor", m_vaq21, 38, {{99, 19}, {80, 4000}, {81, 20000}}, 4000, 20000},
      {"3: vaq temperature sensor", m_vaq21, 38, {{99, 3}, {80, 4000}, {81, 20000}}, -200, 1200},
      {"3: inverted physical range", m_vaq20, 48, {{99, 12}, {80, 1000}, {81, -100}}, -100, 1000},
      {"3: physical range read as 16-bit", m_qor21, 33, {{80, 0x1FFFF}, {81, 10}}, -1, 10},
      {"4: Pt100 calibration sensor", m_vaq21, 127, {{0, 10}, {99, 19}}, -200, 800},
      {"4: Ni120 calibration sensor", m_vaq20_ni120, 128, {{0, 11}}, -70, 300},
      {"5: mV calibration", m_vaq21, 134, {{30, 20}, {99, 9}}, -3500, 7000},
      {"5: thermocouple K calibration", m_vaq21, 135, {{30, 3}}, -200, 1200},
      {"5: type XK calibration", m_vaq21_thxk, 135, {{30, 8}}, 0, 800},
      {"6: KYR-DX", m_kyr_dx, 2, {}, 0, 16000},
      {"6: KYR-DV", m_kyr_dv, 4, {}, 0, 8000},
      {"6: KYR-DP-LoV", m_kyr_dp_lov, 8, {}, -30000, 30000},
      {"6: KYR-DP-HiV", m_kyr_dp_hiv, 10, {}, -11000, 11000},
      {"6: KYR3-DP LoV", m_kyr3_dp_lov, 155, {}, -10000, 10000},
      {"6: KYR3-DP HiV", m_kyr3_dp_hiv, 157, {}, -30000, 30000},
      {"6: KYR3-DX LoV", m_kyr3_dx_lov, 2, {}, 0, 12000},
      {"6: KYR3-DX AC", m_kyr3_dx_ac, 2, {}, 0, 30000},
      {"6: KYR3-DX HiV", m_kyr3_dx_hiv, 2, {}, 0, 11000},
      {"6: KYR4-DX DC", m_kyr4_dx_dc, 2, {}, 0, 16000},
      {"6: KYR4-DX AC", m_kyr4_dx_ac, 2, {}, 0, 16000},
      {"6: KYR4-DP", m_kyr4_dp, 2, {}, -11000, 11000},
  };
  // Registers are cleared per case because each case sets a different subset of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dev_regs.fill(0);
    use_model(c.model);
    for (auto [r, v] : c.regs) set_reg(r, v);
    // Looking the row up through the current model first makes the limits apply to the row the
    // control would actually use, not to a row of another family.
    const t_param_row* r = find_param_row(QString::fromLatin1(row(c.row).name));
    ASSERT_EQ(r, &row(c.row));
    EXPECT_EQ(param_limits(*r), (t_param_limits{c.min, c.max}));
  }
}

// Register 10 gives the minimum and register 11 the maximum.
TEST_F(ParamTab, LimitSourceOneReadsTheNamedRegisters) {
  // No row of the table uses it; a row that did would take its limits from two registers.
  const t_param_row r{"txt_probe", pk_value, ls_registers, 0, 0, 0, 5, 10, 11, 0, kRowAll, 2};
  set_reg(10, -40);
  set_reg(11, 0x10064);  // only the low 16 bits count: 100
  EXPECT_EQ(param_limits(r), (t_param_limits{-40, 100}));
  // Register 4000 lies beyond the range the limit source accepts, so no limit applies at all.
  const t_param_row bad{"txt_probe", pk_value, ls_registers, 0, 0, 0, 5, 10, 4000, 0, kRowAll, 2};
  EXPECT_TRUE(param_limits(bad).unlimited());
}

// Output-range rows (kind 1) keep 0..220 as stored limits. Only the shown limits halve in voltage
// mode, for example 220 becomes 110. The same holds for a model of each family.
TEST_F(ParamTab, OutputValueLimitsAreHalvedInVoltageMode) {
  struct tc {
    int row, aout, min, max, shown_min, shown_max;
  } cases[] = {
      {26, 0, 0, 220, 0, 220},
      {26, 1, 0, 220, 0, 110},
      {32, 1, 0, 220, 0, 110},
      {28, 1, 0, 99, 0, 99},  // an ordinary value keeps its limits in voltage mode
  };
  for (int model : {m_vaq20, m_qor21, m_kyr4_dp})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "model " << model << " row " << c.row << " mode " << c.aout);
      use_model(model, c.aout);
      EXPECT_EQ(param_limits(row(c.row)), (t_param_limits{c.min, c.max}));
      EXPECT_EQ(shown_limits(row(c.row)), (t_param_limits{c.shown_min, c.shown_max}));
    }
}

// ---------------------------------------------------------------------------
// Values as shown

TEST_F(ParamTab, EditValuesAreSigned16BitAndOutputValuesHalvedInVoltageMode) {
  // The shown value is the register's low 16 bits read as signed. In voltage mode, kind-1 rows are
  // halved with truncation, so 40 becomes 20 and -3 becomes -1.
  set_reg(105, 40);
  EXPECT_EQ(edit_shown_value(row(26)), 40);
  use_model(m_vaq21, 1);
  EXPECT_EQ(edit_shown_value(row(26)), 20);
  set_reg(105, -3);
  EXPECT_EQ(edit_shown_value(row(26)), -1);  // toward zero
  set_reg(97, 0x1FFFF);
  // Register 97 = 0x1FFFF has low word 0xFFFF, which reads as -1.
  EXPECT_EQ(edit_shown_value(row(16)), -1);  // kind 0 is not halved
  // Text rows have no edit value.
  EXPECT_EQ(edit_shown_value(row(166)), std::nullopt);
}

TEST_F(ParamTab, ComboIndexFromMaskedBitFieldMinusOffset) {
  // Masking with 0xFF00 and shifting down gives 3; subtracting the offset of 1 gives item 2. A
  // masked value of 0 gives -1, which clamp_item_index raises to 0.
  set_reg(113, 0x0380);
  EXPECT_EQ(combo_item_index(row(167)), 2);  // address 3, offset 1
  set_reg(113, 0x0080);
  EXPECT_EQ(combo_item_index(row(167)), -1);
  EXPECT_EQ(clamp_item_index(-1, 247), 0);
  // 0x0409 & 0xC is 0x8, shifted down by 2 gives 2. 0x0409 & 0x3 gives 1.
  set_reg(84, 0x0409);
  EXPECT_EQ(combo_item_index(row(42)), 2);  // cmb_al2_fun, bits 2-3
  EXPECT_EQ(combo_item_index(row(41)), 1);  // cmb_al2_typ, bits 0-1
  // Row 15 has no mask, so the full unsigned low word 65535 is the index. clamp_item_index limits
  // an index to the item count minus 1, and to 0 for an empty list.
  set_reg(99, -1);  // unsigned low 16 bits: beyond the list
  EXPECT_EQ(combo_item_index(row(15)), 65535);
  EXPECT_EQ(clamp_item_index(65535, 21), 20);
  EXPECT_EQ(clamp_item_index(3, 0), 0);
}

TEST_F(ParamTab, FlagGroupCombosCompleteTheirGroupWhenShown) {
  use_model(m_vaq21);
  // 0x80 is one bit of the group 0x287. Any bit of the group counts as set, and reading the index
  // writes the whole group back into register 75.
  set_reg(75, 0x0080);
  const t_param_row* act6 = find_param_row(u"cmb_aout_act6");
  ASSERT_EQ(row_no(act6), 63);
  EXPECT_EQ(combo_item_index(*act6), 1);
  EXPECT_EQ(reg(75), 0x0287);
  // With every group bit clear, the index is 0 and the other bits are left untouched.
  set_reg(75, 0x0287 ^ 0xFFFF);
  EXPECT_EQ(combo_item_index(*act6), 0);
  EXPECT_EQ(reg(75), 0x0287 ^ 0xFFFF);
}

// Item index from the two flags: 0 means neither flag, 1 means flag A only, 2 means both and 3
// means flag B only. Reading also completes any partly set group in either register.
TEST_F(ParamTab, RelayCombosReadBothFlagsAndCompleteThem) {
  struct tc {
    int model, row;
    int r_first, first, r_second, second;
    int index, first_after, second_after;
  } cases[] = {
      // vaq relay 1, source 1: flag A 0x1000 in register 83, flag B 0x40 in register 70
      {m_vaq21, 64, 83, 0x0000, 70, 0x0000, 0, 0x0000, 0x0000},
      {m_vaq21, 64, 83, 0x1005, 70, 0x0000, 1, 0x1005, 0x0000},
      {m_vaq21, 64, 83, 0x1000, 70, 0x0040, 2, 0x1000, 0x0040},
      {m_vaq21, 64, 83, 0x0004, 70, 0x0040, 3, 0x0004, 0x0040},
      // vaq relay 4, source 6: groups 0xA1C0 and 0x287 come back complete
      {m_vaq20, 87, 86, 0x0040, 127, 0x0002, 2, 0xA1C0, 0x0287},
      // qor relay 2, source 5: both flags in register 87
      {m_qor20, 108, 87, 0x0001, 87, 0x0001, 1, 0x0001, 0x0001},
      {m_qor20, 108, 87, 0x0801, 87, 0x0801, 2, 0x0801, 0x0801},
      {m_kyr_dx, 108, 87, 0x0800, 87, 0x0800, 3, 0x0800, 0x0800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " first " << c.first << " second " << c.second);
    dev_regs.fill(0);
    use_model(c.model);
    // The relay row must be the one the model's lookup chooses, because the row number alone does
    // not fix the family.
    ASSERT_EQ(row_no(find_param_row(QString::fromLatin1(row(c.row).name))), c.row);
    set_reg(c.r_first, c.first);
    set_reg(c.r_second, c.second);
    EXPECT_EQ(combo_item_index(row(c.row)), c.index);
    EXPECT_EQ(reg(c.r_first), c.first_after);
    EXPECT_EQ(reg(c.r_second), c.second_after);
  }
}

// Row 126 maps codes 9, 10 and 11 to items 0, 1 and 2; any other code gives -1. Row 133 maps codes
// 0 to 8 to themselves and code 20 to item 9; codes 9 and 15 give -1, codes above 20 read as 20,
// and negative codes read as 0.
TEST_F(ParamTab, CalibrationSensorCombosMapCodesToItems) {
  struct tc {
    int row, code, index;
  } cases[] = {
      {126, 9, 0}, {126, 10, 1}, {126, 11, 2},  {126, 12, -1}, {126, 0, -1}, {126, -5, -1}, {133, 0, 0},
      {133, 8, 8}, {133, 20, 9}, {133, 15, -1}, {133, 9, -1},  {133, 99, 9}, {133, -3, 0},
  };
  for (const auto& c : cases) {
    set_reg(row(c.row).reg, c.code);
    EXPECT_EQ(combo_item_index(row(c.row)), c.index) << "row " << c.row << " code " << c.code;
  }
  // A check-box row has no combo index.
  EXPECT_EQ(combo_item_index(row(125)), std::nullopt);  // check box kind
}

TEST_F(ParamTab, CheckBoxesGaugesAndScrollBars) {
  // Only the low 16 bits are tested against the mask. 0x10100 leaves bit 7 clear.
  set_reg(113, 0x0180);
  EXPECT_EQ(check_state(row(125)), true);
  set_reg(113, 0x10100);  // bit 7 clear in the low 16 bits
  EXPECT_EQ(check_state(row(125)), false);
  // One register, 108, holds both check boxes: mask 0x2 for row 6 and mask 0x1 for row 29.
  set_reg(108, 0x2);
  EXPECT_EQ(check_state(row(6)), true);
  EXPECT_EQ(check_state(row(29)), false);
  EXPECT_EQ(check_state(row(26)), std::nullopt);

  // 32-bit gauge in registers 1, 2 (low word first)
  set_reg(1, 0x1200);
  set_reg(2, 0x007A);
  // 0x007A1200 is 8000000, the row's max_val. Progress scales the raw value from 0..max_val onto
  // the given range.
  EXPECT_EQ(gauge_raw_value(row(129)), 8000000);
  EXPECT_EQ(gauge_progress(row(129), 0, 100), 100);
  set_reg(1, 0x0900);
  set_reg(2, 0x003D);  // 4000000
  EXPECT_EQ(gauge_progress(row(129), 0, 100), 50);
  // 0x00F40900 is 16000000, twice full scale; progress clamps it to the top of the range. A high
  // word of 0xFFFF makes the value negative, which clamps to the bottom.
  set_reg(2, 0x00F4);  // beyond full scale
  EXPECT_EQ(gauge_progress(row(129), 0, 100), 100);
  set_reg(1, 0);
  set_reg(2, 0xFFFF);  // negative
  EXPECT_EQ(gauge_progress(row(129), 0, 100), 0);
  // 16-bit gauge
  set_reg(6, 255);
  // Row 160 has max_val 255, so 51 maps to 51 * 1000 / 255 = 200.
  EXPECT_EQ(gauge_progress(row(160), 0, 1000), 1000);
  set_reg(6, 51);
  EXPECT_EQ(gauge_progress(row(160), 0, 1000), 200);

  // scroll bars: low 16 bits, clamped; the table has none inverted
  set_reg(57, 0x10123);
  // 0x123 is 291, inside 0..1000. Against a top of 200 it clamps to 200.
  EXPECT_EQ(scroll_position(row(161), 0, 1000), 0x123);
  EXPECT_EQ(scroll_position(row(161), 0, 200), 200);
  // The probe differs from row 161 only in the first number after ls_row, set to 1, and that alone
  // gives the mirrored position 1000 - 291.
  const t_param_row inverted{"scr_probe", pk_value, ls_row, 1, 0, 0, 57, 0, 0, 0, kRowAll, 3};
  EXPECT_EQ(scroll_position(inverted, 0, 1000), 1000 - 0x123);
}

// ---------------------------------------------------------------------------
// Default parameter sets against the table

// Items in the lists of the kind-0 combo boxes.
int combo_item_count(std::string_view name) {
  // Item counts of the kind-0 combos. An unknown name gives -1, which fails the ASSERT_GT below.
  static const std::map<std::string_view, int> counts = {
      {"cmb_sens_type", 21}, {"cmb_qor_phys_decp", 4}, {"cmb_vaq_phys_decp", 4}, {"cmb_dev_addr", 247},
      {"cmb_al1_typ", 4},    {"cmb_al2_typ", 4},       {"cmb_al3_typ", 4},       {"cmb_al4_typ", 4},
      {"cmb_al1_fun", 3},    {"cmb_al2_fun", 3},       {"cmb_al3_fun", 3},       {"cmb_al4_fun", 3},
  };
  const auto it = counts.find(name);
  return it == counts.end() ? -1 : it->second;
}

// The check covers every model in both output modes. Each model's default set is loaded into the
// parameter block, and every row that model actually uses is read back the way its control would
// show it.
TEST_F(ParamTab, DefaultSetsLieInsideTheLimitsOfEveryModelAndOutputMode) {
  for (int model = 0; model < kModelCount; ++model) {
    for (int aout : {0, 1}) {
      dev_regs.fill(0);
      const auto set = default_param_set(model);
      ASSERT_EQ(static_cast<int>(set.size()), param_count(model)) << "model " << model;
      // The default set must fill exactly param_count registers, as asserted above, before it is
      // copied behind kParamBase.
      std::copy(set.begin(), set.end(), dev_regs.begin() + kParamBase);
      use_model(model, aout);
      for (const auto& r : param_tab) {
        const QString name = QString::fromLatin1(r.name);
        if (find_param_row(name) != &r) continue;  // the control uses another row on this model
        SCOPED_TRACE(testing::Message() << dev_tab[model].name << (aout ? " voltage " : " current ") << "row "
                                        << row_no(&r) << " " << r.name << " register " << r.reg);
        // Value fields must lie inside the shown limits, which are halved in voltage mode. Their
        // resolved decimals must lie in 0..3.
        if (name.startsWith("txt_") && (r.kind == pk_value || r.kind == pk_out_value)) {
          const t_param_limits l = shown_limits(r);
          const std::int32_t v = *edit_shown_value(r);
          EXPECT_TRUE(l.admits(v)) << v << " outside " << l.min << " .. " << l.max;
          EXPECT_GE(get_decp(r), 0);
          EXPECT_LE(get_decp(r), 3);
        } else if (name.startsWith("txt_") && r.kind == pk_text) {
          // Text must decode to characters with codes of at least 32, so a default text contains
          // no control characters or zero padding.
          const QString text = unpack_text(dev_regs, param_address(r), r.decp);
          EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32; }))
              << text.toStdString();
        } else if (name.startsWith("cmb_")) {
          // combo_item_index may rewrite registers to complete a flag group. An unchanged image
          // proves the default set holds each group either fully set or fully clear.
          const reg_image before = dev_regs;
          const int index = *combo_item_index(r);
          EXPECT_TRUE(before == dev_regs) << "a flag group of the default set is only partly set";
          int count = 0;
          switch (r.kind) {
            case pk_value:
              count = combo_item_count(r.name);
              break;
            case pk_flag_group:
              count = 2;
              break;
            case pk_relay:
              count = 4;
              break;
            default:
              // For example, row 126 has max_val 2 and so 3 items, and row 133 has max_val 9 and
              // so 10 items.
              count = r.max_val + 1;
              break;  // calibration sensors: items min .. max
          }
          ASSERT_GT(count, 0);
          EXPECT_GE(index, 0);
          EXPECT_LT(index, count);
        } else if (name.startsWith("gag_")) {
          // The raw gauge value must lie between 0 and the row's full scale, max_val.
          const std::int64_t g = *gauge_raw_value(r);
          EXPECT_GE(g, 0);
          EXPECT_LE(g, r.max_val);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kvl
