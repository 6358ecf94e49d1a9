#pragma once
// Guard that keeps device operations (read, program, calibration) and the polling cycle apart.
//
// All of this runs on the user-interface thread. The polling timer belongs to the main window;
// the window installs poll_timer_hook so that code below the window layer can switch it.
#include <QString>
#include <functional>

namespace kvl {

// Set while a polling cycle runs; a device operation must not start then.
extern bool poll_busy;
// Set once the polling has read the parameter block of the connected device into ol_regs;
// cleared when the model or output mode changed and after programming, so the next cycle re-reads it.
extern bool ol_params_read;

// Switches the polling timer (Timer1) off (false) or on (true). Installed by the main window;
// while unset, switching is a no-op.
extern std::function<void(bool on)> poll_timer_hook;
// Shows (true) or removes (false) the hourglass cursor. Installed by the main window.
extern std::function<void(bool on)> busy_cursor_hook;

void set_poll_timer(bool on);
void set_busy_cursor(bool on);

// The window side of the device operations (reading, programming, identification). Installed by
// the main window; every member may stay unset (then the effect is skipped, or the stated default
// is used), so the operations also run without a window.
struct t_device_hooks {
  // Status bar panel 0..2 := text (the window adds its leading blanks).
  std::function<void(int panel, const QString& text)> status_text;
  // One of the identity panels pnl_ser_num, pnl_tag_num, pnl_fw_version := text.
  std::function<void(const QString& panel, const QString& text)> panel_text;
  // Model change after the identification found another model or output mode; dev_mode and
  // aout_mode of common_setup already hold the new values.
  std::function<void()> model_change;
  // Refresh after a complete read: texts of the model, bound controls from dev_regs, the
  // identity panels, the form state (the restore point and the message follow it).
  std::function<void()> read_refresh;
  // The description as it stands in the memo (default: common_setup.comment_str).
  std::function<QString()> memo_text;
  // True when the serial-number field is editable (default: false).
  std::function<bool()> serial_editable;
};
void set_device_hooks(t_device_hooks hooks);
const t_device_hooks& device_hooks();

// What the line is about to be used for.
enum class device_use {
  operation,  // reading, programming, calibrating: the user's command takes the device over
  trim,  // a forced-output write of the output trimming, or its confirmation read
  polling,  // a cycle of the on-line polling
};

// Work that has to reach the device before the line is used for something else (the output
// trimming installs the release of an output it may have left forced). Runs with the polling
// timer off and no polling cycle under way; returns a message for the user when that work
// failed, empty otherwise. Unset: nothing to do.
extern std::function<QString(device_use use)> before_access_hook;
// Runs before_access_hook; the message it returns (empty when there is none).
QString run_before_access(device_use use);

// Stops the polling timer. When a polling cycle is running, switches the timer on again and
// returns false: the operation must not start. Otherwise runs the work due before this use of
// the line (a failure of it is shown as a device message; the operation still starts). On true
// the caller ends with end_device_access.
bool begin_device_access(device_use use = device_use::operation);
// Switches the polling timer on again and removes the hourglass cursor.
void end_device_access();

// Messages of the device operations (read, program, scan). The port of modb_serial is closed
// and the hourglass removed before the dialog shows: no dialog may wait with the line held, so
// that a crash meanwhile cannot leave the port locked for other programs.
void device_error(const QString& text);
void device_info(const QString& text);
// A message text with a further line (CR LF) of details; the text alone when detail is empty.
QString with_detail(const QString& text, const QString& detail);

// Scoped form: begin_device_access on construction; when it succeeded, end_device_access on
// destruction (whatever path leaves the scope).
class device_access_scope {
 public:
  explicit device_access_scope(device_use use = device_use::operation) : ok_(begin_device_access(use)) {}
  ~device_access_scope() {
    if (ok_) end_device_access();
  }
  device_access_scope(const device_access_scope&) = delete;
  device_access_scope& operator=(const device_access_scope&) = delete;
  explicit operator bool() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace kvl
