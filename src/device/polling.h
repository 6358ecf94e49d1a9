#pragma once
// Online polling: what one cycle of the polling timer decides, as plain functions on register
// images. The main window applies the results to its controls by name.
//
// A cycle opens the port, writes a requested error-memory reset, reads the identification and
// measurement block 0..64 into ol_regs, checks the device, re-reads the parameter block after
// every (re)connection and shows live values; four failed cycles in a row switch to off-line.
#include <QString>
#include <array>
#include <functional>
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
constexpr int kRegErrAct = 5;  // current error flags
constexpr int kRegErrMem = 6;  // error memory flags
constexpr int kRegColdJunction = 44;
constexpr int kRegMeas = 48;
constexpr int kRegMeasBar = 49;
constexpr int kRegOutRaw = 50;
constexpr int kRegLoopNew = 62;  // loop resistance, firmware above 415
constexpr int kRegLoopOld = 64;  // loop resistance, firmware 415 or below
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
  QString panel0;  // status panel 0 (connection state)
  bool set_panel1 = false;  // panel 1 is written (else it keeps the identification's text)
  QString panel1;
  bool off_line = false;  // check the off-line box (its click handler runs)
  bool clear_params_read = false;
  int err_cnt = 0;  // poll_err_cnt after the cycle (before the off-line box resets it)
};

// Status texts, counter and off-line switch for the outcome of a cycle, given the failure
// count before it. `detail` follows the text of panel 1 after ": " in a *no port* cycle (why the
// port did not open, port_failure_detail) and a *no answer* cycle (port and address,
// no_answer_detail).
t_poll_report poll_report(poll_outcome outcome, int err_cnt_before, const QString& detail = {});

// ---------------------------------------------------------------------------------------------
// Error flags of the device-status page

struct t_err_flag {
  const char* stem;  // chk_<stem>_a (register 5) and chk_<stem>_m (register 6)
  int bit_vaq;  // bit for the vaq family, -1: not updated
  int bit_other;  // bit for the qor and kyr families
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
// One cycle of the polling timer

struct t_ui_update;

// What a polling cycle needs from the window; each member may stay unset.
struct t_poll_view {
  // True while the page shown is tab_status or tab_online (live values are shown only then).
  std::function<bool()> online_page_shown;
  // Applies named assignments (online layout, live values) to the window's controls.
  std::function<void(const t_ui_update&)> apply;
};

struct t_poll_cycle {
  bool ran = false;  // false: off-line (the claim was given up) or a cycle was already running
  poll_outcome outcome = poll_outcome::no_port;
  t_poll_report report;  // what the status bar shows; off_line: the window checks chk_off_line
  // What the window tells in a message after the cycle: the work due before polling failed (an
  // output left forced could not be released), and a refusal the window tells once it has gone
  // off-line (the port is in use by another program); empty otherwise.
  QString message;
};

// One cycle of the polling timer on modb_serial at common_setup.com_num / mod_addr.
//
// While on-line the program holds a claim on its port (TModbSerial::claim_port): taken by the
// first cycle, kept across the per-cycle open and close, so neither another program nor a
// second instance of this one can take the line between two cycles; another port number moves
// the claim. A port that cannot be claimed or opened (in use elsewhere, vanished, no
// permission) gives the claim up and ends as *no port*, with the reason after text 20.
//
// off_line (chk_off_line checked): gives the claim up and returns; nothing is sent.
// Otherwise, unless a cycle is running (poll_busy): the work due before the line is polled
// (run_before_access), error-memory reset when requested, the
// identification block, the device check, the parameter block after each (re)connection (taking
// the device's set over through read_refresh and a restore point while no set is loaded), the
// online layout and live values through `view`; then the port is closed (the claim stays).
// poll_err_cnt, ol_params_read and the status panels (device hooks) follow the report; a
// report with off_line has already given the claim up. The port is closed before the window
// takes a set over, so no dialog of that step waits with the line held.
t_poll_cycle poll_cycle(bool off_line, const t_poll_view& view);

// Gives up the claim the polling holds on its port: going off-line (chk_off_line checked by the
// user), another port chosen, shutdown. Closes the port too.
void poll_release_port();

// ---------------------------------------------------------------------------------------------
// Online display

// Named control assignments, applied by the window in order.
struct t_ui_update {
  std::vector<std::pair<QString, QString>> texts;
  std::vector<std::pair<QString, bool>> visible;
  std::vector<std::pair<QString, bool>> checked;
  std::vector<std::pair<QString, bool>> red;  // font colour red (true) or black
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
