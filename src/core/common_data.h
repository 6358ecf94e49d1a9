#pragma once
// Shared state of the program: the three register images and the two shared records.
// Everything here lives for the whole run and is touched only on the user-interface thread.
#include <QString>
#include <array>
#include <cstdint>

namespace kvl {

constexpr int kRegCount = 11001;  // Modbus addresses 0 .. 11000
constexpr int kParamBase = 1000;  // parameter register r lives at 1000 + r
constexpr int kTextBase = 2000;  // description text, 2000 .. 2999
constexpr int kTextEnd = 2999;

using reg_image = std::array<std::int32_t, kRegCount>;

// A register cell read as the device holds it: its low 16 bits, signed.
constexpr std::int32_t reg_low16(std::int32_t v) { return static_cast<std::int16_t>(v & 0xFFFF); }

extern reg_image dev_regs;  // the edited parameter set
extern reg_image ol_regs;  // what polling and identification read from the device
extern reg_image chk_regs;  // read-back just before programming

struct t_common_setup {
  int com_num = 0;
  int mod_addr = 1;
  int dev_mode = 0x100;
  int aout_mode = 0;
  QString comment_str;
  bool comment_chg = false;
  bool cfg_loaded = false;
  QString pass_1;
  QString pass_2;
  QString current_pass;
  int acc_level = 0;
  int param_crc = 0;
  QString compare_str;
};

struct t_ol_status {
  int decp_ol = 0;
  int decp_alarm = 0;
  int rng_min = 0;
  int rng_max = 0;
  QString dsp_unit;
  int sensor_id = 0;
  bool th_rl_mode = false;
  bool t_comp_mode = false;
  int al_count = 0;
  bool reset_err_mem = false;
};

extern t_common_setup common_setup;
extern t_ol_status ol_status;

}  // namespace kvl
