// Main window: Configuration files, export and restore.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/read_device.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/restore_file.h"
#include "texts/text_table.h"
#include "ui/file_dialogs.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace kvl {

namespace {

QString label_text(const TMain_Form& f, const char* name) {
  const auto* l = f.ctl<QLabel>(QString::fromLatin1(name));
  return l ? l->text() : QString();
}

// The window side of the restore points: the device type panel and the menu item. Without a
// window the model name of the table and the plain flag stand in.
const bool restore_hooks_installed = [] {
  t_restore_hooks h;
  h.dev_type_caption = [] {
    if (Main_Form) return label_text(*Main_Form, "pnl_dev_type");
    return QString::fromUtf8(dev_tab[static_cast<size_t>(model_index())].name);
  };
  h.set_menu_enabled = [](bool on) {
    if (!Main_Form) return;
    if (auto* a = Main_Form->ctl<QAction>(QStringLiteral("menm_restore"))) a->setEnabled(on);
  };
  set_restore_hooks(std::move(h));
  return true;
}();

// The tab widget and index of a tab sheet (a page widget of a QTabWidget).
QTabWidget* tab_of(const QWidget* page, int& index) {
  auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
  auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
  index = tabs ? tabs->indexOf(const_cast<QWidget*>(page)) : -1;
  return index >= 0 ? tabs : nullptr;
}

// What the export needs of one control: its own visible flag (a tab sheet: its tab is shown),
// and the text it shows.
t_exp_control describe_control(const QObject* o) {
  t_exp_control c;
  if (!o) return c;
  c.found = true;
  const auto* w = qobject_cast<const QWidget*>(o);
  if (!w) return c;  // a menu item or similar: found, listed as nothing
  int index = -1;
  if (QTabWidget* tabs = tab_of(w, index)) {
    c.visible = tabs->isTabVisible(index);
    c.kind = exp_kind::caption;
    c.text = tabs->tabText(index);
    return c;
  }
  c.visible = !w->isHidden();
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    c.kind = exp_kind::caption, c.text = l->text();
  } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
    c.kind = exp_kind::caption, c.text = g->title();
  } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
    c.kind = exp_kind::text, c.text = e->text();
  } else if (const auto* b = qobject_cast<const QComboBox*>(w)) {
    c.kind = exp_kind::text, c.text = b->currentText();
  } else if (const auto* k = qobject_cast<const QCheckBox*>(w)) {
    c.kind = exp_kind::check, c.text = k->text(), c.checked = k->isChecked();
  }
  return c;
}

// Containers that the control search enters: page controls (with their page stacks), tab
// sheets, group boxes and panels (frames).
bool enters(const QObject* o) {
  if (qobject_cast<const QTabWidget*>(o) || qobject_cast<const QStackedWidget*>(o) || qobject_cast<const QGroupBox*>(o))
    return true;
  const auto* w = qobject_cast<const QWidget*>(o);
  if (!w) return false;
  int index = -1;
  if (tab_of(w, index)) return true;
  // Panels: plain frames and container widgets, but not the value panels (labels) or edits.
  return !qobject_cast<const QLabel*>(o) &&
         (qobject_cast<const QFrame*>(o) || w->metaObject() == &QWidget::staticMetaObject);
}

const QObject* search_children(const QObject* parent, const QString& name) {
  for (const QObject* child : parent->children()) {
    if (child->objectName() == name) return child;
    if (enters(child))
      if (const QObject* hit = search_children(child, name)) return hit;
  }
  return nullptr;
}

}  // namespace

QObject* TMain_Form::find_main_control(const QString& name) const {
  if (const QObject* hit = search_children(this, name)) return const_cast<QObject*>(hit);
  // Menu items live below the menu bar and the pop-up menus.
  return findChild<QObject*>(name);
}

void TMain_Form::menm_saveClick() {
  if (!common_setup.cfg_loaded) return;  // the menu item is off then; nothing to save
  const QString ext = QString::fromLatin1(dev_tab[static_cast<size_t>(model_index())].file_ext);
  // Offered as the file name: device type and serial number, as the panels show them.
  const QString proposed = proposed_config_name(label_text(*this, "pnl_dev_type"), label_text(*this, "pnl_ser_num"));
  const QString path = pick_new_file(msg_text(kMsgSaveCaption), ext, msg_text(kMsgSaveFileType), proposed);
  if (path.isEmpty()) return;
  // The file gets the description the user sees, typed changes included (the same text a
  // programming run sends to the device).
  // Filling the field (a read, a load, Escape) clears the document's modified flag; typing sets it.
  if (auto* memo = ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo")); memo && memo->document()->isModified()) {
    common_setup.comment_str = memo->toPlainText();
    memo->document()->setModified(false);
  }
  if (!save_config_file(path)) return;
  dlg_info(msg_text(kMsgConfigSaved));
  common_setup.compare_str = param_block_text();
}

void TMain_Form::menm_loadClick() {
  if (!confirm_discard_changes()) return;
  const QString filter = msg_text(kMsgOpenFileType) + QStringLiteral(" (*.vaq;*.qor;*.kyr)|*.vaq;*.qor;*.kyr");
  const QString path = pick_open_file(QString(), filter, msg_text(kMsgOpenCaption));
  if (path.isEmpty()) return;
  const int old_mode = common_setup.dev_mode;
  const int old_aout = common_setup.aout_mode;
  if (!load_config_file(path)) {
    dlg_error(msg_text(kMsgConfigInvalid));
    return;
  }
  dlg_info(msg_text(kMsgConfigLoaded));
  common_setup.cfg_loaded = true;
  show_dev_ident(0);
  model_index();  // normalises a dev_mode that is no model bit
  // A set of another model or output mode switches the window over (sensor lists included);
  // otherwise texts, form state and values are refreshed.
  if (common_setup.dev_mode != old_mode || common_setup.aout_mode != old_aout)
    model_changed(*this);
  else
    refresh_form(*this);
}

void TMain_Form::menm_exportClick() {
  const QString path = pick_new_file(msg_text(kMsgExportCaption), QStringLiteral("csv"), msg_text(kMsgExportFileType));
  if (path.isEmpty()) return;
  const QString text = build_export_text(
      [this](const QString& name) { return describe_control(find_main_control(name)); }, export_list_separator());
  write_export_file(path, text, true);
}

void TMain_Form::restore_parameters() {
  restore_parameters_logic();
  refresh_form(*this);
}

void TMain_Form::menm_restoreClick() { restore_parameters(); }

}  // namespace kvl
