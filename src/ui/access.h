#pragma once
// Access levels: 0 read only, 1 parametrising, 2 full access. The level is derived afresh from
// the password last entered and the two stored passwords whenever the screen state is refreshed;
// the main window's controls are then enabled by the level each one requires.
#include <QString>
#include <functional>

#include "core/param_tab.h"  // access_enabled(required) under common_setup

class QWidget;

namespace kvl {

// Level of an entered password: 2 when it equals pass_2, else 1 when it equals pass_1, else 0.
// Exact, case-sensitive comparison of whole strings; two empty strings are equal.
int derive_access_level(const QString& current, const QString& pass_1, const QString& pass_2);

// Enabled state of a control requiring `required` (0 .. 3) at `level` (the rule behind
// access_enabled(required), which reads common_setup).
bool access_enabled(int required, int level, bool cfg_loaded);

// Message number of the status text: kMsgNoConfiguration without a configuration, else
// kMsgLevelRead, kMsgLevelParam, kMsgLevelFull for level 0..2.
int access_status_msg(bool cfg_loaded, int level);
// The status bar text for the current common_setup (panel 2 of the main window).
QString access_status_text();

// Enabled state of the three program commands.
struct t_program_cmds {
  bool save_prog = false;  // cmd_save_prog "Geräteparameter programmieren"
  bool prog_param = false;  // menm_prog_param "Parameter programmieren"
  bool prog_cal = false;  // menm_prog_cal "Parameter und Kalibrierung programmieren"
  bool operator==(const t_program_cmds&) const = default;
};
t_program_cmds program_cmd_state(int level, bool cfg_loaded, bool port_selected);

// How the access walk treats a widget.
enum class access_kind {
  container,  // not changed itself, children visited (group boxes, panels, pages, ...)
  param,  // check box, edit, combo box, scroll bar: level from the binding table
  text,  // label, push button, radio button: level from the text table
};
access_kind access_kind_of(const QWidget* w);

// Required level of a label, button or radio button: the first text-table row with this name
// that is not a hint row; 0 when none.
int text_access_level(const QString& name);
// Required level of a widget by its kind (0 for containers and unnamed widgets).
int required_level(const QWidget* w);

// Walks the children of `root` depth first in child order. Widgets named "x..." are skipped with
// everything inside. A governed widget with a required level above 0 is enabled exactly when
// `enabled(required)`; every other widget keeps its state.
void apply_access_levels(QWidget* root, const std::function<bool(int)>& enabled);
// The same for common_setup's level.
void apply_access_levels(QWidget* root);

// Derives common_setup.acc_level and applies it to the main window registered with
// set_main_window (menu commands menm_save, menm_export and the comparisons with a file and the
// restore point, the program commands, the governed
// controls). Returns the status text, which also goes to the status sink when one is set.
QString update_access_state();
// The same on a given window.
QString update_access_state(QWidget* main_window);
// Receives the status text after every update_access_state (the main window's status panel 2).
void set_access_status_sink(std::function<void(const QString&)> sink);

// Checks a password change: the current entry must equal the stored password (text 91 otherwise),
// then the new entry its repetition (text 90 otherwise). Errors are shown with dlg_error.
bool check_new_password(const QString& stored, const QString& current, const QString& new_pass, const QString& repeat);

}  // namespace kvl
