#pragma once
// Online polling: what one cycle of the polling timer decides, as plain functions on register
// images. The main window applies the results to its controls by name.
//
// A cycle opens the port, writes a requested error-memory reset, reads the identification and
// measurement block 0..64 into ol_regs, checks the device, re-reads the parameter block after
// every (re)connection and shows live values; four failed cycles in a row switch to off-line.
#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "core/common_data.h"

namespace kvl {

class TModbSerial;

// Consecutive failed polling cycles; reaching kPollFailLimit switches to off-line mode.
extern int poll_err_cnt;
constexpr int kPollFailLimit = 4;

// Registers of the identification and measurement block used by polling.
constexpr int kOlBlockCount = 65;  // registers 0 .. 64
constexpr int kRegFw = 4;
constexpr int kRegErrAct = 5;       // current error flags
constexpr int kRegErrMem = 6;       // error memory flags
constexpr int kRegColdJunction = 44;
constexpr int kRegMeas = 48;
constexpr int kRegMeasBar = 49;
constexpr int kRegOutRaw = 50;
constexpr int kRegLoopNew = 62;     // loop resistance, firmware above 415
constexpr int kRegLoopOld = 64;     // loop resistance, firmware 415 or below
constexpr int kLoopFwLimit = 415;
constexpr std::array<int, 4> kRegAlarmActive = {52, 53, 54, 56};

// Both online bars run from 0 to 1000, upside down (the value grows upward).
constexpr int kBarMax = 1000;

// ---------------------------------------------------------------------------------------------
// Arithmetic

// Integer mapping of x from [x0, x1] to [y0, y1], truncating toward zero; 0 when x1 == x0.
// Computed without overflow for any 32-bit inputs; a result outside the 32-bit range is clamped.
int scale_linear(int x, int x0, int x1, int y0, int y1);

// Slider position that shows v on an upside-down vertical bar of range [lo, hi]: hi - clamp(v).
int bar_position(int v, int lo = 0, int hi = kBarMax);

// ---------------------------------------------------------------------------------------------
// Outcome of a cycle and what the window shows for it

enum class poll_outcome { connected, wrong_device, no_answer, no_port };

struct t_poll_report {
  QString panel0;              // status panel 0 (connection state)
  bool set_panel1 = false;     // panel 1 is written (else it keeps the identification's text)
  QString panel1;
  bool off_line = false;       // check the off-line box (its click handler runs)
  bool clear_params_read = false;
  int err_cnt = 0;             // poll_err_cnt after the cycle (before the off-line box resets it)
};

// Status texts, counter and off-line switch for the outcome of a cycle, given the failure
// count before it.
t_poll_report poll_report(poll_outcome outcome, int err_cnt_before);

// ---------------------------------------------------------------------------------------------
// Error flags of the device-status page

struct t_err_flag {
  const char* stem;  // chk_<stem>_a (register 5) and chk_<stem>_m (register 6)
  int bit_vaq;       // bit for the vaq family, -1: not updated
  int bit_other;     // bit for the qor and kyr families
};
extern const std::array<t_err_flag, 11> err_flag_tab;
// Bit of a row for a model, -1 when the row is not updated for it.
int err_flag_bit(const t_err_flag& row, int model);

// ---------------------------------------------------------------------------------------------
// The request of a cycle

// Error-memory reset when requested (register 6 := the current error flags of register 5 as last
// read; ol[6] becomes 0), then the read of registers 0..64 into ol. A failed reset write returns
// false and leaves the request set, so the next cycle tries again.
bool poll_request(TModbSerial& port, int mod_addr, reg_image& ol, t_ol_status& st);

// ---------------------------------------------------------------------------------------------
// Online display

// Named control assignments, applied by the window in order.
struct t_ui_update {
  std::vector<std::pair<QString, QString>> texts;
  std::vector<std::pair<QString, bool>> visible;
  std::vector<std::pair<QString, bool>> checked;
  std::vector<std::pair<QString, bool>> red;       // font colour red (true) or black
  std::vector<std::pair<QString, int>> slider_pos;
  // The text assigned to `name` (the last one), empty when none.
  QString text_of(const QString& name) const;
  bool has_text(const QString& name) const;
};

// Decimals of the online display, as the device reports them (0..3; anything else is clamped).
int clamp_decp(int decp);

// Derives ol_status from the parameter block in ol (after each parameter read by polling) for
// the model index and output mode, and returns the layout of the online page.
t_ui_update setup_online_display(const reg_image& ol, int model, int aout_mode, t_ol_status& st);

// Flags, values, bars and alarm colours from ol.
t_ui_update update_online_values(const reg_image& ol, const t_ol_status& st, int model, int aout_mode);

// ---------------------------------------------------------------------------------------------
// Enabling by port selection and off-line state

struct t_comm_state {
  bool read_enabled = false;  // cmd_read_param and menm_dev_read
  bool tabs_visible = false;  // tab_status and tab_online
};
t_comm_state comm_commands_state(bool port_selected, bool off_line);

// Status panel text: four blanks and the text.
QString status_text(const QString& text);

}  // namespace kvl
