#pragma once
// Restore files: the parameter set of every device as it was first read, one work-directory
// file per model name and serial number.
#include <QString>
#include <functional>
#include <memory>

namespace kvl {

struct t_param_set;

// The window side: the caption of the device type panel and the enabled state of the menu
// item menm_restore. Until the window installs its own, the dev_tab name of the current model
// and a plain flag (restore_menu_enabled) stand in.
struct t_restore_hooks {
  std::function<QString()> dev_type_caption;
  std::function<void(bool)> set_menu_enabled;
};
void set_restore_hooks(t_restore_hooks hooks);
// State of the menu item as last set through the hooks (starts enabled).
bool restore_menu_enabled();

// The serial number text of dev_regs (parameter registers 123 to 126), trimmed of leading and
// trailing characters with codes 32 or less.
QString restore_serial_number();

// Work-directory file name of the restore file for a device type and serial number:
// "\" + type + "_" + serial number, both made safe for a file name.
QString restore_file_name(const QString& dev_type, const QString& ser_num);

// Called by the read paths once the read set is in dev_regs and the form state is refreshed:
// writes the restore file of this device when it does not exist yet (and disables the menu
// item), otherwise enables the menu item. A blank serial number does nothing.
void save_restore_point();

// The set the restore command would bring back, read without taking it over: the program's set
// with the parameter block of its restore point. nullptr, after a message, when the set has no
// serial number or there is no restore point for it (or its block does not read).
std::unique_ptr<t_param_set> restore_point_set();

// Logic of the restore command without the window refresh: asks about unsaved changes, reads
// the restore file (text 65 when there is none) and takes it over (text 53). True when the
// parameters were replaced.
bool restore_parameters_logic();

}  // namespace kvl
