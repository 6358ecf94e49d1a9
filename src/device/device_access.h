#pragma once
// Guard that keeps device operations (read, program, calibration) and the polling cycle apart.
//
// All of this runs on the user-interface thread. The polling timer belongs to the main window;
// the window installs poll_timer_hook so that code below the window layer can switch it.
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

// Stops the polling timer. When a polling cycle is running, switches the timer on again and
// returns false: the operation must not start. On true the caller ends with end_device_access.
bool begin_device_access();
// Switches the polling timer on again and removes the hourglass cursor.
void end_device_access();

// Scoped form: begin_device_access on construction; when it succeeded, end_device_access on
// destruction (whatever path leaves the scope).
class device_access_scope {
 public:
  device_access_scope() : ok_(begin_device_access()) {}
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
