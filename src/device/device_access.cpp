/*
 * Holds the shared flags and window hooks that keep device operations and polling apart. Each hook
 * is called only when it is set, so these functions do nothing harmful without a window.
 * begin_device_access and end_device_access bracket an operation around the polling timer, and
 * device_error and device_info release the port before any dialog shows.
 */
#include "device/device_access.h"

#include "core/user_messages.h"
#include "modbus/serial_io.h"

namespace kvl {

bool poll_busy = false;
bool ol_params_read = false;
std::function<void(bool)> poll_timer_hook;
std::function<void(bool)> busy_cursor_hook;
std::function<QString(device_use)> before_access_hook;

namespace {
// A function-local static exists on first use, whatever the order of static initialisation.
t_device_hooks& hooks_store() {
  static t_device_hooks h;
  return h;
}
}  // namespace

void set_device_hooks(t_device_hooks hooks) { hooks_store() = std::move(hooks); }
const t_device_hooks& device_hooks() { return hooks_store(); }

void set_poll_timer(bool on) {
  if (poll_timer_hook) poll_timer_hook(on);
}

void set_busy_cursor(bool on) {
  if (busy_cursor_hook) busy_cursor_hook(on);
}

QString run_before_access(device_use use) { return before_access_hook ? before_access_hook(use) : QString(); }

bool begin_device_access(device_use use) {
  set_poll_timer(false);
  // The timer goes off before the check so that no new cycle starts meanwhile; a running cycle
  // gets the timer back and the operation is refused.
  if (poll_busy) {
    set_poll_timer(true);
    return false;
  }
  // A failed pre-access step is only reported, and the operation still goes ahead.
  if (const QString m = run_before_access(use); !m.isEmpty()) device_error(m);
  return true;
}

void device_error(const QString& text) {
  modb_serial.close_com();
  set_busy_cursor(false);
  dlg_error(text);
}

void device_info(const QString& text) {
  modb_serial.close_com();
  set_busy_cursor(false);
  dlg_info(text);
}

QString with_detail(const QString& text, const QString& detail) {
  if (detail.isEmpty()) return text;
  return text + QStringLiteral("\r\n") + detail;
}

void end_device_access() {
  set_poll_timer(true);
  set_busy_cursor(false);
}

}  // namespace kvl
