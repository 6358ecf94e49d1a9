// Polling decisions: the arithmetic of the online bars, the status texts and the off-line rule,
// the online layout and values taken from a register image, and the request of a cycle against
// the simulator (error-memory reset).
#include <gtest/gtest.h>

#include <memory>

#include "core/conversions.h"
#include "core/device_model.h"
#include "device/polling.h"
#include "device_fixture.h"
#include "texts/text_table.h"

namespace kvl {
namespace {

// Each test starts from an all-zero register image and a default status, so param() and unit() set
// only what the test names and nothing is left over from the previous test.
class PollLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    init_texts();
    set_dec_sep(QLatin1Char('.'));
    img_ = std::make_unique<reg_image>();
    img_->fill(0);
    st_ = t_ol_status{};
  }
  reg_image& ol() { return *img_; }
  void param(int r, int v) { ol()[kParamBase + r] = v; }
  // Packs the unit text into the 8 registers that begin at parameter 115, where the physical
  // layout reads the user's unit.
  void unit(const char* text) { pack_text(ol(), kParamBase + 115, 8, QString::fromUtf8(text)); }

  std::unique_ptr<reg_image> img_;
  t_ol_status st_;
};

// Worked row: 500 in 0..1000 onto 4000..20000 gives 4000 + 500 * 16000 / 1000 = 12000; the last
// row would exceed the int range and comes back as 2147483647.
TEST_F(PollLogic, ScaleLinear) {
  struct row {
    int x, x0, x1, y0, y1, want;
  } rows[] = {
      {500, 0, 1000, 4000, 20000, 12000},
      {0, 0, 1000, 4000, 20000, 4000},
      {7, 0, 3, 0, 10, 23},  // 70 / 3 = 23.3 -> 23
      {-7, 0, 3, 0, 10, -23},  // truncation toward zero, not floor
      {5, 5, 5, 4000, 20000, 0},  // equal calibration points
      {1, 0, 2, 10, 0, 5},  // falling mapping
      {32767, -32768, 32767, -30000, 30000, 30000},
      {2000000000, 0, 1, 0, 2000000000, 2147483647},  // clamped, no overflow
  };
  for (const auto& r : rows)
    EXPECT_EQ(scale_linear(r.x, r.x0, r.x1, r.y0, r.y1), r.want) << r.x << " " << r.x0 << " " << r.x1;
}

// The bar runs from 1000 at the bottom down to 0 at the top: 1000 minus the value, kept within
// 0..1000, so 250 gives 750, -40 gives 1000 and 5000 gives 0.
TEST_F(PollLogic, BarPositionIsUpsideDownAndClamped) {
  EXPECT_EQ(bar_position(0), 1000);
  EXPECT_EQ(bar_position(250), 750);
  EXPECT_EQ(bar_position(1000), 0);
  EXPECT_EQ(bar_position(-40), 1000);
  EXPECT_EQ(bar_position(5000), 0);
}

// The count from each report is fed into the next call, as the poller does; after three failures
// err_cnt is 3, and the fourth failure is the one that goes off-line.
TEST_F(PollLogic, FourFailedCyclesGoOffLine) {
  int cnt = 0;
  for (int cycle = 1; cycle <= 3; ++cycle) {
    const t_poll_report r = poll_report(poll_outcome::no_answer, cnt);
    cnt = r.err_cnt;
    EXPECT_EQ(r.panel0, "Verbindungsaufbau...") << cycle;
    EXPECT_TRUE(r.set_panel1);
    EXPECT_EQ(r.panel1, "Keine Verbindung");
    EXPECT_FALSE(r.off_line) << cycle;
    EXPECT_TRUE(r.clear_params_read);
  }
  // A wrong device counts like a failure but keeps the identification's text in panel 1.
  const t_poll_report fourth = poll_report(poll_outcome::wrong_device, cnt);
  EXPECT_TRUE(fourth.off_line);
  EXPECT_EQ(fourth.panel0, "Off-Line Modus");
  EXPECT_FALSE(fourth.set_panel1);

  const t_poll_report ok = poll_report(poll_outcome::connected, 3);
  EXPECT_EQ(ok.err_cnt, 0);
  EXPECT_EQ(ok.panel0, "Verbunden");
  EXPECT_TRUE(ok.set_panel1);
  EXPECT_TRUE(ok.panel1.isEmpty());
  EXPECT_FALSE(ok.clear_params_read);

  // A missing port goes off-line on the first cycle and leaves the failure count at 0.
  const t_poll_report port = poll_report(poll_outcome::no_port, 0);
  EXPECT_TRUE(port.off_line);
  EXPECT_EQ(port.panel0, "Off-Line Modus");
  EXPECT_EQ(port.panel1, "Schnittstelle nicht initialisiert");
  EXPECT_EQ(port.err_cnt, 0);

  // status_text puts four spaces before the text, and still returns them for an empty text.
  EXPECT_EQ(status_text("Verbunden"), "    Verbunden");
  EXPECT_EQ(status_text(QString()), "    ");
}

// In the cases shown, read_enabled follows the first argument, and the tabs are visible only with
// the first true and the second false.
TEST_F(PollLogic, CommandsFollowPortAndOffLine) {
  EXPECT_FALSE(comm_commands_state(false, false).read_enabled);
  EXPECT_FALSE(comm_commands_state(false, false).tabs_visible);
  EXPECT_TRUE(comm_commands_state(true, true).read_enabled);
  EXPECT_FALSE(comm_commands_state(true, true).tabs_visible);
  EXPECT_TRUE(comm_commands_state(true, false).tabs_visible);
}

// Range -200..1200 with one decimal is kept as -2000..12000; the eleven measuring labels run
// evenly, so label 5 is -200 + 5 * 1400 / 10 = 500.0. The output labels run 0..20 mA, so label 3
// is 6.
TEST_F(PollLogic, ThermocoupleLayout) {
  param(99, 3);  // Th NiCr/Ni Typ K
  param(97, -200);
  param(98, 1200);
  for (int k = 0; k < 4; ++k) param(109 + k, 100 * (k + 1));
  const t_ui_update u = setup_online_display(ol(), m_vaq21, 0, st_);
  EXPECT_EQ(st_.sensor_id, 3);
  EXPECT_EQ(st_.rng_min, -2000);
  EXPECT_EQ(st_.rng_max, 12000);
  EXPECT_EQ(st_.decp_ol, 1);
  EXPECT_EQ(st_.decp_alarm, 0);
  EXPECT_TRUE(st_.th_rl_mode);
  EXPECT_TRUE(st_.t_comp_mode);
  EXPECT_EQ(st_.al_count, 3);
  EXPECT_EQ(st_.dsp_unit, "°C");
  EXPECT_EQ(u.text_of("xlbl_ol_bar_meas_u"), "[°C]");
  EXPECT_EQ(u.text_of("xlbl_ol_al2_u"), "°C");
  EXPECT_EQ(u.text_of("xlbl_scale_m_0"), "-200.0");
  EXPECT_EQ(u.text_of("xlbl_scale_m_5"), "500.0");
  EXPECT_EQ(u.text_of("xlbl_scale_m_10"), "1200.0");
  EXPECT_EQ(u.text_of("xlbl_ol_out_u"), "mA");
  EXPECT_EQ(u.text_of("xlbl_scale_out_3"), "6");
  EXPECT_EQ(u.text_of("xlbl_scale_out_10"), "20");
  EXPECT_EQ(u.text_of("pnl_ol_al3"), "300");
  // Searches from the end because a name can be set more than once and the last value counts; -1
  // means the name was never set.
  auto vis = [&u](const char* n) {
    for (auto it = u.visible.rbegin(); it != u.visible.rend(); ++it)
      if (it->first == QLatin1String(n)) return it->second ? 1 : 0;
    return -1;
  };
  EXPECT_EQ(vis("pnl_ol_al4"), 0);
  EXPECT_EQ(vis("lbl_ol_al3"), 1);
  EXPECT_EQ(vis("pnl_ol_rl"), 1);
  EXPECT_EQ(vis("xlbl_ol_comp_u"), 1);

  // Pt100: temperature without loop resistance or cold junction.
  param(99, 10);
  const t_ui_update pt = setup_online_display(ol(), m_vaq20, 1, st_);
  EXPECT_FALSE(st_.th_rl_mode);
  EXPECT_FALSE(st_.t_comp_mode);
  EXPECT_EQ(st_.al_count, 4);
  EXPECT_EQ(pt.text_of("xlbl_ol_bar_out_u"), "[V]");
  EXPECT_EQ(pt.text_of("xlbl_scale_out_3"), "3");
}

// Parameters 80, 81 and 82 are range begin, range end and decimals; with begin 1000, end 0 and two
// decimals the labels step by -1.00 from 10.00 at the bottom to 0.00 at the top.
TEST_F(PollLogic, PhysicalLayoutAndReversedRange) {
  param(80, 1000);
  param(81, 0);  // range end below its begin
  param(82, 2);
  unit("bar");
  const t_ui_update u = setup_online_display(ol(), m_qor20, 0, st_);
  EXPECT_EQ(st_.decp_ol, 2);
  EXPECT_EQ(st_.decp_alarm, 2);
  EXPECT_FALSE(st_.t_comp_mode);
  EXPECT_EQ(st_.dsp_unit, "bar");
  EXPECT_EQ(u.text_of("xlbl_ol_bar_meas_u"), "[bar]");
  // The labels run evenly from the begin at the bottom to the end at the top.
  EXPECT_EQ(u.text_of("xlbl_scale_m_0"), "10.00");
  EXPECT_EQ(u.text_of("xlbl_scale_m_1"), "9.00");
  EXPECT_EQ(u.text_of("xlbl_scale_m_9"), "1.00");
  EXPECT_EQ(u.text_of("xlbl_scale_m_10"), "0.00");

  // A vaq device with a physical sensor shows the user's unit, decimals from the device clamped.
  param(99, 19);
  // Nine decimals from the device are clamped to 3 for the shown value.
  param(82, 9);
  setup_online_display(ol(), m_vaq21, 0, st_);
  EXPECT_EQ(st_.dsp_unit, "bar");
  EXPECT_EQ(st_.decp_ol, 3);
  EXPECT_FALSE(st_.t_comp_mode);
}

// The same active bits map to different flags by family: bit 8 is flag 5 on the vaq and flag 6 on
// qor/kyr, bit 3 is flag 3 on the vaq and flag 1 on qor/kyr; memory bit 10 sets 5_m on qor/kyr
// only.
TEST_F(PollLogic, ErrorFlagsByFamily) {
  ol()[kRegErrAct] = (1 << 8) | (1 << 3);
  ol()[kRegErrMem] = 1 << 10;
  auto checked = [](const t_ui_update& u, const char* n) {
    for (const auto& [name, on] : u.checked)
      if (name == QLatin1String(n)) return on ? 1 : 0;
    return -1;
  };
  const t_ui_update vaq = update_online_values(ol(), st_, m_vaq21, 0);
  EXPECT_EQ(checked(vaq, "chk_dev_err_5_a"), 1);  // bit 8 on vaq
  EXPECT_EQ(checked(vaq, "chk_dev_err_3_a"), 1);  // bit 3 on vaq
  EXPECT_EQ(checked(vaq, "chk_dev_err_1_a"), 0);
  EXPECT_EQ(checked(vaq, "chk_dev_err_6_a"), -1);  // not updated on vaq
  EXPECT_EQ(checked(vaq, "chk_dev_err_5_m"), 0);

  const t_ui_update qor = update_online_values(ol(), st_, m_kyr_dx, 0);
  EXPECT_EQ(checked(qor, "chk_dev_err_6_a"), 1);  // bit 8 on qor/kyr
  EXPECT_EQ(checked(qor, "chk_dev_err_1_a"), 1);  // bit 3
  EXPECT_EQ(checked(qor, "chk_dev_err_5_m"), 1);  // bit 10
  EXPECT_EQ(checked(qor, "chk_dev_err_3_a"), 0);
}

// With one decimal 2345 shows as 234.5 and the cold junction 2199 as 21.9 (cut, not rounded);
// output 600 between calibration points 200 and 1000 is 4 + 400 / 800 * 16 = 12.000 mA, and its
// bar, 12 of 20 mA, stands at 1000 - 600.
TEST_F(PollLogic, LiveValues) {
  st_.decp_ol = 1;
  st_.th_rl_mode = true;
  ol()[kRegMeas] = 2345;
  ol()[kRegColdJunction] = 2199;  // 21.99 degrees -> 21.9
  ol()[kRegMeasBar] = 4567;
  ol()[kRegFw] = 416;
  ol()[kRegLoopNew] = 1250;
  ol()[kRegOutRaw] = 600;
  param(57, 200);
  param(58, 1000);
  // Registers 52 and 56 light alarms 1 and 4; 55 is set to show that a neighbour register turns no
  // alarm red.
  ol()[52] = 1;
  ol()[56] = 1;
  ol()[55] = 1;  // not an alarm register
  t_ui_update u = update_online_values(ol(), st_, m_vaq21_thn, 0);
  EXPECT_EQ(u.text_of("pnl_ol_meas"), "234.5");
  EXPECT_EQ(u.text_of("pnl_ol_comp"), "21.9");
  EXPECT_EQ(u.text_of("pnl_ol_rl"), "1.250");
  EXPECT_EQ(u.text_of("pnl_ol_out"), "12.000");  // (600-200)/(800) of 4..20 mA
  ASSERT_EQ(u.slider_pos.size(), 2u);
  EXPECT_EQ(u.slider_pos[0], std::make_pair(QStringLiteral("trk_ol_meas"), 1000 - 456));
  EXPECT_EQ(u.slider_pos[1], std::make_pair(QStringLiteral("trk_ol_out"), 1000 - 600));
  const std::vector<std::pair<QString, bool>> red = {
      {"pnl_ol_al1", true}, {"pnl_ol_al2", false}, {"pnl_ol_al3", false}, {"pnl_ol_al4", true}};
  EXPECT_EQ(u.red, red);

  // Sensor break: no measured value; an open loop; old firmware reads register 64.
  ol()[kRegErrAct] = 1 << 5;
  ol()[kRegLoopNew] = 20000;
  u = update_online_values(ol(), st_, m_vaq21, 0);
  EXPECT_EQ(u.text_of("pnl_ol_meas"), kNoValueText);
  EXPECT_EQ(u.text_of("pnl_ol_comp"), "21.9");
  EXPECT_EQ(u.text_of("pnl_ol_rl"), kNoValueText);
  ol()[kRegErrAct] = 1 << 4;
  ol()[kRegFw] = 415;
  ol()[kRegLoopOld] = 12;
  u = update_online_values(ol(), st_, m_vaq21, 0);
  EXPECT_EQ(u.text_of("pnl_ol_comp"), kNoValueText);
  EXPECT_EQ(u.text_of("pnl_ol_rl"), "1.2");
  ol()[kRegLoopOld] = 5000;
  EXPECT_EQ(update_online_values(ol(), st_, m_vaq21, 0).text_of("pnl_ol_rl"), kNoValueText);

  // qor/kyr: bits 5 and 6 hide the value, bit 4 does not; no cold junction or loop.
  ol()[kRegErrAct] = 1 << 4;
  u = update_online_values(ol(), st_, m_qor21, 0);
  EXPECT_EQ(u.text_of("pnl_ol_meas"), "234.5");
  EXPECT_FALSE(u.has_text("pnl_ol_comp"));
  EXPECT_FALSE(u.has_text("pnl_ol_rl"));
  ol()[kRegErrAct] = 1 << 6;
  EXPECT_EQ(update_online_values(ol(), st_, m_qor21, 0).text_of("pnl_ol_meas"), kNoValueText);
}

// Equal calibration points make scale_linear return 0, so the text is 0.000 and the bar sits at
// kBarMax; in voltage mode points 100 and 900 stand for 2 V and 10 V, so raw 500 gives 2 + 400 /
// 800 * 8 = 6.000 V.
TEST_F(PollLogic, EqualOutputCalibrationShowsZeroAtTheBottom) {
  ol()[kRegOutRaw] = 900;
  param(57, 500);
  param(58, 500);
  t_ui_update u = update_online_values(ol(), st_, m_qor20, 0);
  EXPECT_EQ(u.text_of("pnl_ol_out"), "0.000");
  EXPECT_EQ(u.slider_pos[1].second, kBarMax);
  // Voltage output uses the 2 V / 10 V points.
  param(51, 100);
  param(52, 900);
  ol()[kRegOutRaw] = 500;
  u = update_online_values(ol(), st_, m_qor20, 1);
  EXPECT_EQ(u.text_of("pnl_ol_out"), "6.000");
  EXPECT_EQ(u.slider_pos[1].second, 1000 - 600);
}

// ---------------------------------------------------------------------------------------------
// The request of a cycle against the simulator

class PollRequestSim : public test::DeviceSimTest {};

// The simulator starts with active errors 40; the first plain cycle reads them, so the reset that
// follows writes back exactly the flags that were read.
TEST_F(PollRequestSim, ErrorMemoryResetSendsTheCurrentFlags) {
  start_sim({"addr=1,model=QOR20,errors=40"});
  ASSERT_TRUE(modb_serial.setup_port(kCom, 2, parity_even));
  t_ol_status st;
  ASSERT_TRUE(poll_request(modb_serial, 1, ol_regs, st));
  EXPECT_EQ(ol_regs[kRegErrAct], 40);
  sim_.clear_log();

  st.reset_err_mem = true;
  ASSERT_TRUE(poll_request(modb_serial, 1, ol_regs, st));
  EXPECT_FALSE(st.reset_err_mem);
  const auto log = requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].fn, 16);
  EXPECT_EQ(log[0].start, kRegErrMem);
  EXPECT_EQ(log[0].values, std::vector<int>{40});
  EXPECT_EQ(log[1].fn, 3);
  EXPECT_EQ(log[1].start, 0);
  EXPECT_EQ(log[1].count, kOlBlockCount);

  // A failed write leaves the request set for the next cycle and skips the read.
  sim_.clear_log();
  // The simulator stays silent once on a function 16 request: the write fails, the read is skipped
  // (one request in the log), the reset stays pending and the next cycle completes it.
  ASSERT_TRUE(sim_.ok("fault 1 silence count=1 fn=16"));
  st.reset_err_mem = true;
  EXPECT_FALSE(poll_request(modb_serial, 1, ol_regs, st));
  EXPECT_TRUE(st.reset_err_mem);
  EXPECT_EQ(ol_regs[kRegErrMem], 0);
  EXPECT_EQ(requests().size(), 1u);
  EXPECT_TRUE(poll_request(modb_serial, 1, ol_regs, st));
  EXPECT_FALSE(st.reset_err_mem);
}

}  // namespace
}  // namespace kvl
