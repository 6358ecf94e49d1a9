/*
 * Maps calibration buttons and list entries to device commands, picks the five monitored values
 * M0..M4 from the live registers by command set, decides tick by tick when they have settled, and
 * writes a finished run's values into the calibration registers of the register image. A caller
 * sends cal_command's result, resets the run with cal_reset_run, then feeds each read's
 * cal_monitored values to cal_tick until it returns settled or comm_failed, and passes the last
 * values to store_cal_values. All functions work on caller-owned data; the constant table kSetRegs
 * is the only shared state.
 */
#include "calibration/input_cal.h"

#include "core/device_model.h"

namespace kvl {

namespace {

// Returns -1, 0 or 1; taking a long long lets cal_tick pass the difference of two ints without
// overflow.
int sign_of(long long d) { return (d > 0) - (d < 0); }

constexpr int P(int reg) { return reg; }  // marks a register pair in the set table
constexpr int R44 = -44;  // register 44 as stored (one register)

// Monitored registers M0..M4 of each set.
constexpr std::array<std::array<int, kCalValueCount>, 4> kSetRegs = {{
    {P(28), P(32), P(36), R44, P(34)},  // A
    {P(28), P(30), P(32), P(32), P(32)},  // B
    {P(32), P(34), P(34), P(34), P(38)},  // C
    {P(28), P(30), P(32), P(28), P(28)},  // D
}};

int pair(const reg_image& img, int r) { return join_words(img[r], img[r + 1]); }

void store_pair(reg_image& img, int r, int v) { split_words(img, r, v); }

}  // namespace

cal_set cal_set_of(int cmd) {
  const auto u = static_cast<unsigned>(cmd);
  // The unsigned cast sends every negative command, such as kCalNoCommand, past all ranges into D;
  // 20 belongs to A, not C.
  if (u <= 8u || u == 20u) return cal_set::A;
  if (u >= 9u && u <= 17u) return cal_set::B;
  if (u == 18u || u == 19u) return cal_set::C;
  return cal_set::D;
}

cal_values cal_monitored(int cmd, const reg_image& img) {
  cal_values out{};
  const auto& regs = kSetRegs[static_cast<int>(cal_set_of(cmd))];
  // A negative table entry names one register read directly (R44 reads img[44]); a positive one
  // names the pair starting there.
  for (int i = 0; i < kCalValueCount; ++i) out[i] = regs[i] < 0 ? img[-regs[i]] : pair(img, regs[i]);
  return out;
}

void cal_reset_run(t_cal_meas& m) {
  m.init_cnt = 2;
  m.com_err_cnt = 0;
  m.meas_ok.fill(false);
}

cal_tick_result cal_tick(t_cal_meas& m, bool read_ok, const cal_values& values) {
  if (!read_ok) {
    ++m.com_err_cnt;
    return m.com_err_cnt > kCalMaxReadFailures ? cal_tick_result::comm_failed : cal_tick_result::running;
  }
  m.com_err_cnt = 0;
  m.curr_cal = values;
  if (m.init_cnt > 0) {
    --m.init_cnt;
  } else {
    bool all = true;
    for (int i = 0; i < kCalValueCount; ++i) {
      // Differences in 64 bits: two raw values far apart must not wrap into the wrong sign.
      m.last_sign[i] = sign_of(static_cast<long long>(m.last_last_cal[i]) - m.last_cal[i]);
      m.curr_sign[i] = sign_of(static_cast<long long>(m.last_cal[i]) - m.curr_cal[i]);
      // Example: readings 100, 105, 103 give last_sign -1 and curr_sign +1, so the value turned
      // and counts as settled; meas_ok then stays true until cal_reset_run.
      if (m.last_sign[i] == 0 || m.curr_sign[i] == 0 || m.last_sign[i] != m.curr_sign[i]) m.meas_ok[i] = true;
      all = all && m.meas_ok[i];
    }
    if (all) return cal_tick_result::settled;
  }
  m.last_last_cal = m.last_cal;
  m.last_cal = m.curr_cal;
  return cal_tick_result::running;
}

bool cal_needs_sensor(cal_button b) {
  return b == cal_button::pt100_1 || b == cal_button::pt100_2 || b == cal_button::th_1 || b == cal_button::th_2;
}

std::optional<int> cal_command(cal_button b, int list_item) {
  switch (b) {
    case cal_button::pt100_1:
    case cal_button::pt100_2:
      // Pt100 entries 0..2 become commands 9..11; -1 (nothing chosen) or an entry out of range
      // gives an empty result.
      if (list_item < 0 || list_item > 2) return std::nullopt;
      return 9 + list_item;  // 2-, 3-, 4-wire
    case cal_button::th_1:
    case cal_button::th_2:
      if (list_item < 0 || list_item > 9) return std::nullopt;
      // Entry 9 sends 20, which cal_set_of files under set A together with 0..8.
      return list_item == 9 ? 20 : list_item;  // thermocouples 0..8, then the mV input
    case cal_button::r600_1:
    case cal_button::r600_2:
      return 12;
    case cal_button::r5000_1:
    case cal_button::r5000_2:
      return 15;
    case cal_button::curr_1:
    case cal_button::curr_2:
    case cal_button::volt_1:
    case cal_button::volt_2:
      return 19;
    case cal_button::qor_1:
    case cal_button::qor_2:
    case cal_button::isupl:
      return kCalNoCommand;
  }
  return std::nullopt;
}

cal_store_result store_cal_values(cal_button b, int cmd, const cal_values& m, bool th_tvg, reg_image& img) {
  using B = cal_button;
  const bool second = b == B::pt100_2 || b == B::th_2 || b == B::r600_2 || b == B::r5000_2 || b == B::curr_2 ||
                      b == B::volt_2 || b == B::qor_2;
  // Second-point registers sit two above the first for pairs (1001 then 1003) and one above for
  // single registers (1000 then 1001).
  const int n = second ? 1 : 0;  // offset of the second point
  // Registers 25 and 26 are read before any store and are used for 1059 and 1062 at the end.
  const int r25 = img[25];
  const int r26 = img[26];

  switch (b) {
    case B::pt100_1:
    case B::pt100_2:
      // Command 10 is the 3-wire entry (9 plus list item 1).
      store_pair(img, 1001 + 2 * n, cmd == 10 ? m[0] : m[0] - m[1]);  // 3-wire: M0 alone
      store_pair(img, 1063, m[2]);
      break;
    case B::th_1:
    case B::th_2:
      store_pair(img, 1031 + 2 * n, m[2]);
      store_pair(img, 1007, m[4]);
      store_pair(img, 1063, m[1]);
      img[1037 + n] = th_tvg ? (m[3] & 0xFFFF) : 0;
      break;
    case B::r600_1:
    case B::r600_2:
      store_pair(img, 1009 + 2 * n, m[0]);
      store_pair(img, 1063, m[2]);
      break;
    case B::r5000_1:
    case B::r5000_2:
      store_pair(img, 1015 + 2 * n, m[0]);
      store_pair(img, 1063, m[2]);
      break;
    case B::curr_1:
    case B::curr_2:
    case B::volt_1:
    case B::volt_2: {
      // Example: an M4 of 2,699,999 returns loop_open before anything, 1059 and 1062 included, is
      // written.
      if (m[4] < kLoopClosedMin) return cal_store_result::loop_open;
      const bool curr = b == B::curr_1 || b == B::curr_2;
      store_pair(img, (curr ? 1039 : 1045) + 2 * n, m[0]);
      store_pair(img, 1021, m[4]);
      break;
    }
    case B::qor_1:
    case B::qor_2:
      img[1000 + n] = m[0] & 0x7FFF;
      img[1002 + n] = m[1] & 0x7FFF;
      img[1005] = m[2] & 0x7FFF;
      break;
    case B::isupl:
      img[1006] = (r25 >> 8) & 0xFF;
      break;
  }

  // 1059 is written for every stored button; 1062 takes the low byte for the qor buttons, the
  // whole register for the others, and is left alone for isupl.
  img[1059] = r26 & 0xFF;
  if (b == B::qor_1 || b == B::qor_2)
    img[1062] = r25 & 0xFF;
  else if (b != B::isupl)
    img[1062] = r25;  // the vaq buttons keep the whole register
  return cal_store_result::stored;
}

}  // namespace kvl
