// The model-dependent form state as data: pages, groups and fields per model, sensor type and
// square-root bits; the error-reaction grid; the output trim controls.
#include <gtest/gtest.h>

#include <map>

#include "core/device_model.h"
#include "core/form_state.h"
#include "core_fixture.h"

namespace kvl {
namespace {

class FormStateTest : public test::CoreState {};

std::map<QString, bool> as_map(const t_visibility_list& l) {
  std::map<QString, bool> m;
  for (const auto& [n, v] : l) m[n] = v;
  return m;
}

// Shown state of a name in the list; the name must be in it.
::testing::AssertionResult shown(const t_visibility_list& l, const char* name, bool want) {
  const auto m = as_map(l);
  const auto it = m.find(QString::fromLatin1(name));
  if (it == m.end()) return ::testing::AssertionFailure() << name << " is not decided";
  if (it->second != want) return ::testing::AssertionFailure() << name << " shown = " << it->second;
  return ::testing::AssertionSuccess();
}

TEST_F(FormStateTest, PagesAndGroupsByFamily) {
  dev_regs[1099] = 19;
  const t_form_state vaq = form_state(m_vaq21, 0, dev_regs);
  for (const char* p : {"tab_inp_vaq", "tab_cal_pt100", "tab_cal_rui"}) EXPECT_TRUE(shown(vaq.shown, p, true));
  for (const char* p : {"tab_inp_qor", "tab_cal_qor", "lbl_dev_err_6", "chk_dev_err_6_a", "grp_al_4"})
    EXPECT_TRUE(shown(vaq.shown, p, false));
  EXPECT_TRUE(shown(vaq.shown, "grp_al_3", true));
  EXPECT_EQ(vaq.grad_below, 3);
  EXPECT_EQ(vaq.dev_type, QStringLiteral("VAQ21"));
  EXPECT_EQ(vaq.output_mode_msg, 13);

  // VAQ21 -> KYR3-DP HiV: the qor/kyr input page, two alarms, the MIN field stays (DP model),
  // no supply-circuit group.
  const t_form_state kyr = form_state(m_kyr3_dp_hiv, 1, dev_regs);
  for (const char* p : {"tab_inp_qor", "tab_cal_qor", "txt_qor_lim_min", "lbl_qor_lim_min", "lbl_dev_err_6"})
    EXPECT_TRUE(shown(kyr.shown, p, true));
  for (const char* p : {"tab_inp_vaq", "tab_cal_pt100", "tab_cal_rui", "grp_al_3", "grp_al_4", "grp_cal_isupl"})
    EXPECT_TRUE(shown(kyr.shown, p, false));
  EXPECT_EQ(kyr.grad_below, 2);
  EXPECT_EQ(kyr.output_mode_msg, 14);

  const t_form_state qor = form_state(m_qor20, 0, dev_regs);
  EXPECT_TRUE(shown(qor.shown, "grp_cal_isupl", true));
  EXPECT_TRUE(shown(qor.shown, "grp_al_4", true));
  EXPECT_EQ(qor.grad_below, 4);
}

TEST_F(FormStateTest, SupervisionMinHiddenOnDxAndDvModels) {
  for (int m = m_qor20; m < kModelCount; ++m) {
    const bool dx_dv = m == m_kyr_dx || m == m_kyr_dv || (m >= m_kyr3_dx_lov && m <= m_kyr4_dx_ac);
    SCOPED_TRACE(dev_tab[m].name);
    EXPECT_TRUE(shown(form_state(m, 0, dev_regs).shown, "txt_qor_lim_min", !dx_dv));
  }
}

TEST_F(FormStateTest, SensorTypeDecidesPhysicalGroupAndLeadResistance) {
  struct {
    int code;
    bool phys;
    bool lead;
  } cases[] = {{12, true, true}, {13, true, false},  {3, false, false},
               {9, false, true}, {-3, false, false}, {25, true, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.code);
    dev_regs[1099] = c.code;
    const t_visibility_list l = form_state(m_vaq20, 0, dev_regs).shown;
    EXPECT_TRUE(shown(l, "grp_vaq_meas_phy", c.phys));
    EXPECT_TRUE(shown(l, "txt_vaq_lead", c.lead));
    EXPECT_TRUE(shown(l, "lbl_vaq_lead_u", c.lead));
  }
}

// A cell holding more than one 16-bit word (a file written by another tool, a word read as
// unsigned) is taken as the device takes it, as everywhere else the sensor code is read: the
// physical group and the lead field then agree with the limits and the sensor list.
TEST_F(FormStateTest, SensorCodeReadAsTheDeviceWordLikeEverywhereElse) {
  for (int raw : {0xFFFF, 0x1000C, 0x8009, 0x10013}) {
    SCOPED_TRACE(raw);
    dev_regs[1099] = raw;
    const t_sensor_row& s = sensor_tab[sensor_code(0)];
    const t_visibility_list l = form_state(m_vaq20, 0, dev_regs).shown;
    EXPECT_TRUE(shown(l, "grp_vaq_meas_phy", s.physical));
    EXPECT_TRUE(shown(l, "txt_vaq_lead", s.two_wire));
    dev_regs[1030] = raw;
    EXPECT_EQ(th_cal_unit(dev_regs), sensor_code_reg(30) == 20 ? QStringLiteral("mV") : QStringLiteral("°C"));
  }
}

TEST_F(FormStateTest, SquareRootsExcludeEachOther) {
  struct {
    int bits;
    bool in_box;
    bool out_box;
  } cases[] = {{0, true, true}, {1, false, true}, {2, true, false}};
  for (auto c : cases) {
    dev_regs[1108] = c.bits;
    const t_visibility_list l = form_state(m_qor21, 0, dev_regs).shown;
    EXPECT_TRUE(shown(l, "chk_qor_meas_sqr", c.in_box)) << c.bits;
    EXPECT_TRUE(shown(l, "chk_aout_sqr", c.out_box)) << c.bits;
  }
}

TEST_F(FormStateTest, RelayGridFollowsAlarmFunctionsAndErrorRows) {
  // QOR20: four alarms; alarm 4 without a function hides relay column 4.
  for (int r = 83; r <= 86; ++r) dev_regs[kParamBase + r] = 0x5;
  dev_regs[1086] = 0x0001;
  t_visibility_list l = relay_grid_state(m_qor20, dev_regs);
  EXPECT_TRUE(shown(l, "lbl_rel3_act", true));
  EXPECT_TRUE(shown(l, "cmb_rel3_act7", true));
  EXPECT_TRUE(shown(l, "lbl_rel4_act", false));
  for (int j = 1; j <= 7; ++j) EXPECT_TRUE(shown(l, QStringLiteral("cmb_rel4_act%1").arg(j).toLatin1(), false));
  EXPECT_TRUE(shown(l, "txt_supv_meas_3", false));
  for (const char* n : {"cmb_aout_act3", "cmb_aout_act5", "cmb_aout_act7", "lbl_err_src7"})
    EXPECT_TRUE(shown(l, n, true));
  EXPECT_EQ(as_map(l).count(QStringLiteral("cmb_aout_act1")), 0u);  // the fixed rows are not touched

  // VAQ21: six rows (no row 7), supervision fields 3 and 4; three alarms: relay 4 never in use.
  dev_regs[1086] = 0x5;
  l = relay_grid_state(m_vaq21, dev_regs);
  for (const char* n : {"txt_supv_meas_3", "txt_supv_meas_4", "cmb_rel1_act3", "cmb_rel1_act5", "cmb_rel3_act6"})
    EXPECT_TRUE(shown(l, n, true));
  for (const char* n : {"cmb_rel1_act7", "cmb_aout_act7", "lbl_err_src7", "lbl_rel4_act", "cmb_rel4_act1"})
    EXPECT_TRUE(shown(l, n, false));

  // KYR-DX: rows 3 and 5 hidden, row 7 shown; two alarms.
  l = relay_grid_state(m_kyr_dx, dev_regs);
  for (const char* n : {"cmb_aout_act3", "cmb_aout_act5", "cmb_rel1_act3", "cmb_rel2_act5", "lbl_rel3_act"})
    EXPECT_TRUE(shown(l, n, false));
  for (const char* n : {"cmb_aout_act7", "cmb_rel2_act7", "cmb_rel1_act6"}) EXPECT_TRUE(shown(l, n, true));
  EXPECT_FALSE(relay_in_use(m_kyr_dx, dev_regs, 3));
  EXPECT_FALSE(relay_in_use(-1, dev_regs, 1));
}

TEST_F(FormStateTest, OutputTrimControlsAndUnits) {
  const t_outcal_state cur = outcal_state(0);
  EXPECT_TRUE(shown(cur.shown, "scr_cal_4ma", true));
  EXPECT_TRUE(shown(cur.shown, "scr_cal_2v", false));
  EXPECT_EQ(cur.low_label, QStringLiteral("4 mA"));
  EXPECT_EQ(cur.high_label, QStringLiteral("20 mA"));
  const t_outcal_state volt = outcal_state(1);
  EXPECT_TRUE(shown(volt.shown, "scr_cal_10v", true));
  EXPECT_TRUE(shown(volt.shown, "scr_cal_20ma", false));
  EXPECT_EQ(volt.low_label, QStringLiteral("2 V"));
  EXPECT_EQ(volt.high_label, QStringLiteral("10 V"));

  dev_regs[1030] = 20;
  EXPECT_EQ(th_cal_unit(dev_regs), QStringLiteral("mV"));
  dev_regs[1030] = 3;
  EXPECT_EQ(th_cal_unit(dev_regs), QStringLiteral("°C"));
  dev_regs[1030] = 99;  // clamped to 20
  EXPECT_EQ(th_cal_unit(dev_regs), QStringLiteral("mV"));
  EXPECT_EQ(th_cal_codes().size(), 10u);
  EXPECT_EQ(th_cal_codes().back(), 20);
  EXPECT_EQ(pt100_cal_codes(), (std::vector<int>{9, 10, 11}));
  EXPECT_EQ(sens_type_codes().size(), 21u);
}

}  // namespace
}  // namespace kvl
