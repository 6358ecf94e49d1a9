// Restore files of the first-read parameter sets.
#include "storage/restore_file.h"

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "storage/config_file.h"
#include "storage/set_view.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"

namespace kvl {

namespace {
// Registers 123 to 126 hold the kSerialChars characters of the serial number.
constexpr int kSerialReg = kParamBase + 123;  // serial number: parameter registers 123 .. 126
constexpr int kSerialChars = 8;

// Function-local, so that the window may install its hooks from a static initialiser.
t_restore_hooks& hooks() {
  // Starts with empty functions; each one is tested before it is called, so the fallbacks below
  // apply until set_restore_hooks installs the window's own.
  static t_restore_hooks h;
  return h;
}
// Mirrors the last state given to set_menu, so restore_menu_enabled answers even when no hook is
// installed.
bool g_menu_enabled = true;

QString dev_type_caption() {
  if (hooks().dev_type_caption) return hooks().dev_type_caption();
  return QString::fromUtf8(dev_tab[static_cast<size_t>(model_index())].name);
}

void set_menu(bool on) {
  g_menu_enabled = on;
  if (hooks().set_menu_enabled) hooks().set_menu_enabled(on);
}
}  // namespace

void set_restore_hooks(t_restore_hooks h) { hooks() = std::move(h); }
bool restore_menu_enabled() { return g_menu_enabled; }

QString restore_serial_number() { return trim_blanks(unpack_text(dev_regs, kSerialReg, kSerialChars)); }

QString restore_file_name(const QString& dev_type, const QString& ser_num) {
  return QLatin1Char('\\') + safe_name_piece(dev_type) + QLatin1Char('_') + safe_name_piece(ser_num);
}

void save_restore_point() {
  const QString sn = restore_serial_number();
  // Without a serial number no file is written and the menu state is left as it was.
  if (sn.isEmpty()) return;
  const QString name = restore_file_name(dev_type_caption(), sn);
  // An existing restore file is never overwritten, so it keeps the set as the device was first
  // read.
  if (work_file_exists(name)) {
    set_menu(true);
    return;
  }
  write_work_file(name, param_block_text());
  // Only the call that writes the file disables the menu item; a later call for the same device
  // finds the file and enables it.
  set_menu(false);
}

std::unique_ptr<t_param_set> restore_point_set() {
  const QString sn = restore_serial_number();
  if (sn.isEmpty()) {
    dlg_error(msg_text(kMsgCmpNoSerial));
    return nullptr;
  }
  const QString dev_type = dev_type_caption();
  const QString name = restore_file_name(dev_type, sn);
  if (!work_file_exists(name)) {
    dlg_error(msg_text(kMsgCmpNoRestorePoint).arg(dev_type.trimmed(), sn));
    return nullptr;
  }
  const QString block = read_work_file(name);
  // The program's set is copied before parsing and held by a param_set_scope until the return; the
  // set made by parse_param_block is copied out by current_param_set while that scope is still
  // alive.
  const std::unique_ptr<t_param_set> now = current_param_set();
  const param_set_scope keep(*now);
  // A block that does not parse gives nullptr without a message from this function.
  if (!parse_param_block(block)) return nullptr;
  return current_param_set();
}

bool restore_parameters_logic() {
  if (!confirm_discard_changes()) return false;
  const QString name = restore_file_name(dev_type_caption(), restore_serial_number());
  if (!work_file_exists(name)) {
    dlg_error(msg_text(kMsgNoRestoreFile));
    return false;
  }
  // The question about unsaved changes comes first, so answering no leaves the parameters
  // untouched.
  if (!parse_param_block(read_work_file(name))) return false;
  dlg_info(msg_text(kMsgRestored));
  return true;
}

}  // namespace kvl
