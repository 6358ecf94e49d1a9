// Main window: comparing the set in the window with a file, the device or its restore point.
#include <QFileInfo>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/common_data.h"
#include "core/user_messages.h"
#include "device/read_device.h"
#include "storage/restore_file.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "texts/text_table.h"
#include "ui/compare_window.h"
#include "ui/file_dialogs.h"
#include "ui/main_form.h"

namespace kvl {

namespace {

// The same file types as the load command.
QString config_file_filter() {
  return msg_text(kMsgOpenFileType) + QStringLiteral(" (*.vaq;*.qor;*.kyr)|*.vaq;*.qor;*.kyr");
}

QString without_dots(QString s) {
  while (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s;
}

// Selects, in every page control above `w`, the page that holds it. False when one of those
// pages has its tab hidden (the page is not shown for the current model or state).
bool select_pages_of(QWidget* w) {
  for (QWidget* c = w; c && !c->isWindow(); c = c->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(c->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs) continue;
    const int i = tabs->indexOf(c);
    if (i < 0) continue;
    if (!tabs->isTabVisible(i)) return false;
    tabs->setCurrentIndex(i);
  }
  return true;
}

}  // namespace

void TMain_Form::show_comparison(const t_param_set& other, const QString& other_name) {
  const std::unique_ptr<t_param_set> mine = current_param_set();
  // The checksum follows every change: the list holds what a person sets.
  const std::vector<t_param_diff> diffs = without_followers(compare_sets(*mine, other));
  Tcompare_window& w = compare_window();
  connect(&w, &Tcompare_window::show_control, this, &TMain_Form::show_control, Qt::UniqueConnection);
  w.show_diffs(diffs, other_name);
  w.show();
  w.raise();
  w.activateWindow();
}

bool TMain_Form::show_control(const QString& name) {
  auto* c = qobject_cast<QWidget*>(find_main_control(name));
  if (!c || c->isHidden()) return false;
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (!select_pages_of(c)) return false;
  // Program code moves the focus: entering the field by this starts nothing (see eventFilter).
  if (c->isEnabled() && c->focusPolicy() != Qt::NoFocus) c->setFocus(Qt::OtherFocusReason);
  return true;
}

void TMain_Form::menm_cmp_fileClick() {
  const QString path = pick_open_file(QString(), config_file_filter(), without_dots(msg_text(kMsgCmpFileMenu)));
  if (path.isEmpty()) return;
  const std::unique_ptr<t_param_set> other = file_param_set(path);
  if (!other) {
    dlg_error(msg_text(kMsgConfigInvalid));
    return;
  }
  show_comparison(*other, msg_text(kMsgCmpFile).arg(QFileInfo(path).fileName()));
}

void TMain_Form::menm_cmp_deviceClick() {
  t_param_set device;
  if (read_device_set(device) != read_outcome::ok) return;
  show_comparison(device, msg_text(kMsgCmpDevice));
}

void TMain_Form::menm_cmp_restoreClick() {
  const std::unique_ptr<t_param_set> point = restore_point_set();
  if (!point) return;
  show_comparison(*point, msg_text(kMsgCmpRestorePoint));
}

}  // namespace kvl
