/*
 * Maps the entered password to an access level and the level to the enabled state of controls.
 * update_access_state is the entry point. It enables the file commands by cfg_loaded, stores the
 * derived level in common_setup and builds the status text. It then sets the program commands and
 * walks the window's governed controls. The level must be stored first, because access_status_text
 * and the one-argument apply_access_levels read common_setup.
 */
#include "ui/access.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include "core/common_data.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"

namespace kvl {

namespace {

// Empty until set_access_status_sink is called; update_access_state checks it before calling.
std::function<void(const QString&)> g_status_sink;

bool exempt(const QWidget* w) { return w->objectName().startsWith(QLatin1Char('x')); }

// Non-widget children such as actions and layouts fail the cast and are skipped. Widgets requiring
// level 0 are never touched.
void walk(QWidget* parent, const std::function<bool(int)>& enabled) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || exempt(w)) continue;
    // Containers are not changed themselves; their children are walked instead.
    if (access_kind_of(w) == access_kind::container) {
      walk(w, enabled);
      continue;
    }
    const int req = required_level(w);
    if (req > 0) w->setEnabled(enabled(req));
  }
}

// Every descendant with the name is changed; when none exists, nothing happens.
void enable_named(QWidget* root, const char* name, bool on) {
  const QString n = QString::fromLatin1(name);
  // Menu commands are actions, the rest widgets; either may carry the name.
  for (QAction* a : root->findChildren<QAction*>(n)) a->setEnabled(on);
  for (QWidget* w : root->findChildren<QWidget*>(n)) w->setEnabled(on);
}

}  // namespace

// pass_2 is tested first, so when both stored passwords are equal the entry gets level 2.
int derive_access_level(const QString& current, const QString& pass_1, const QString& pass_2) {
  if (current == pass_2) return 2;
  if (current == pass_1) return 1;
  return 0;
}

// Level 1 allows up to 2, so controls requiring 3 stay off. Level 0 allows up to 1; required 2 at
// level 0 gives false. Without a configuration, nothing is enabled.
bool access_enabled(int required, int level, bool cfg_loaded) {
  if (!cfg_loaded) return false;
  switch (level) {
    case 2:
      return true;
    case 1:
      return required <= 2;
    default:
      return required <= 1;
  }
}

// Levels above 2 count as full; negative levels count as read only.
int access_status_msg(bool cfg_loaded, int level) {
  if (!cfg_loaded) return kMsgNoConfiguration;
  if (level >= 2) return kMsgLevelFull;
  return level == 1 ? kMsgLevelParam : kMsgLevelRead;
}

QString access_status_text() { return msg_text(access_status_msg(common_setup.cfg_loaded, common_setup.acc_level)); }

// Nothing is enabled unless both a port is selected and a configuration is loaded.
t_program_cmds program_cmd_state(int level, bool cfg_loaded, bool port_selected) {
  t_program_cmds c;
  if (!port_selected || !cfg_loaded) return c;
  if (level >= 1) c.save_prog = c.prog_param = true;
  if (level >= 2) c.prog_cal = true;
  return c;
}

// Button types not listed here, such as tool buttons, fall through to container and only have
// their children walked.
access_kind access_kind_of(const QWidget* w) {
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
      qobject_cast<const QScrollBar*>(w))
    return access_kind::param;
  if (qobject_cast<const QLabel*>(w) || qobject_cast<const QPushButton*>(w) || qobject_cast<const QRadioButton*>(w))
    return access_kind::text;
  return access_kind::container;
}

int text_access_level(const QString& name) {
  for (const int i : rows_with_key(name)) {
    // The break relies on rows_with_key returning ascending indices, so every later row is also an
    // added one.
    if (i >= kTextRows) break;  // the added rows carry no access levels
    const t_lbl_row& row = lbl_tab[static_cast<std::size_t>(i)];
    if (row.kind != tk_hint) return row.req_level;
  }
  return 0;
}

int required_level(const QWidget* w) {
  const QString name = w->objectName();
  // Unnamed widgets get 0, so the walk leaves them alone.
  if (name.isEmpty()) return 0;
  switch (access_kind_of(w)) {
    case access_kind::param:
      return param_access_level(name);
    case access_kind::text:
      return text_access_level(name);
    case access_kind::container:
      break;
  }
  return 0;
}

void apply_access_levels(QWidget* root, const std::function<bool(int)>& enabled) {
  if (root) walk(root, enabled);
}

void apply_access_levels(QWidget* root) {
  apply_access_levels(root, [](int req) { return access_enabled(req); });
}

QString update_access_state() { return update_access_state(main_window()); }

QString update_access_state(QWidget* w) {
  t_common_setup& cs = common_setup;
  if (w) {
    enable_named(w, "menm_save", cs.cfg_loaded);
    enable_named(w, "menm_export", cs.cfg_loaded);
    enable_named(w, "menm_report", cs.cfg_loaded);
    enable_named(w, "menm_cmp_file", cs.cfg_loaded);
    enable_named(w, "menm_cmp_restore", cs.cfg_loaded);
  }
  // Stored before the status text and the walk, which both read acc_level.
  cs.acc_level = derive_access_level(cs.current_pass, cs.pass_1, cs.pass_2);
  QString status = access_status_text();
  if (w) {
    auto* com = w->findChild<QComboBox*>(QStringLiteral("cmb_com_num"));
    // A missing combo box or one with no current item counts as no port, which disables all three
    // program commands.
    const bool port = com && com->currentIndex() >= 0;
    const t_program_cmds cmds = program_cmd_state(cs.acc_level, cs.cfg_loaded, port);
    enable_named(w, "cmd_save_prog", cmds.save_prog);
    enable_named(w, "menm_prog_param", cmds.prog_param);
    enable_named(w, "menm_prog_cal", cmds.prog_cal);
    apply_access_levels(w);
  }
  if (g_status_sink) g_status_sink(status);
  return status;
}

void set_access_status_sink(std::function<void(const QString&)> sink) { g_status_sink = std::move(sink); }

bool check_new_password(const QString& stored, const QString& current, const QString& new_pass, const QString& repeat) {
  // The stored password is checked first, so a wrong current entry is reported even when the new
  // entries also differ.
  if (current != stored) {
    dlg_error(msg_text(kMsgPassWrong));
    return false;
  }
  if (new_pass != repeat) {
    dlg_error(msg_text(kMsgPassMismatch));
    return false;
  }
  return true;
}

}  // namespace kvl
