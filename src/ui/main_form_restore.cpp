// Showing the register image in the bound controls of the main window.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/param_tab.h"
#include "ui/main_form.h"

namespace kvl {

bool form_busy = false;

namespace {

bool is_tab_sheet(const QWidget* w) {
  if (w->metaObject() != &QWidget::staticMetaObject) return false;
  const QWidget* stack = w->parentWidget();
  return stack && qobject_cast<const QStackedWidget*>(stack) && stack->parentWidget() &&
         qobject_cast<const QTabWidget*>(stack->parentWidget());
}

void restore_children(QWidget* parent) {
  for (QObject* o : parent->children()) {
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) restore_control(w);
  }
}

void restore_edit(QLineEdit* e, const t_param_row& row) {
  if (row.kind == pk_text) {
    e->setText(unpack_shown_text(dev_regs, param_address(row), row.decp));
    return;
  }
  if (const auto v = edit_shown_value(row)) e->setText(fmt_fixed(*v, get_decp(row)));
}

}  // namespace

void restore_control(QWidget* c) {
  if (!c) return;
  const QString name = c->objectName();
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    if (const t_param_row* row = find_param_row(name)) restore_edit(e, *row);
    return;
  }
  if (auto* cb = qobject_cast<QComboBox*>(c)) {
    if (const t_param_row* row = find_param_row(name))
      if (const auto i = combo_item_index(*row)) cb->setCurrentIndex(clamp_item_index(*i, cb->count()));
    return;
  }
  if (auto* chk = qobject_cast<QCheckBox*>(c)) {
    if (const t_param_row* row = find_param_row(name))
      if (const auto on = check_state(*row)) chk->setChecked(*on);
    return;
  }
  if (auto* bar = qobject_cast<QScrollBar*>(c)) {
    // A trim bar switched off (by the access level or a running trim) keeps its position.
    if (bar->testAttribute(Qt::WA_Disabled)) return;
    if (const t_param_row* row = find_param_row(name))
      if (const auto pos = scroll_position(*row, bar->minimum(), bar->maximum())) bar->setValue(*pos);
    return;
  }
  if (auto* gauge = qobject_cast<QProgressBar*>(c)) {
    if (const t_param_row* row = find_param_row(name))
      if (const auto p = gauge_progress(*row, gauge->minimum(), gauge->maximum())) gauge->setValue(*p);
    return;
  }
  if (qobject_cast<QGroupBox*>(c)) {
    restore_children(c);
    return;
  }
  if (auto* pc = qobject_cast<QTabWidget*>(c)) {
    for (int i = 0; i < pc->count(); ++i) restore_children(pc->widget(i));
    return;
  }
  if (is_tab_sheet(c)) {
    restore_children(c);
    return;
  }
  if (auto* memo = qobject_cast<QPlainTextEdit*>(c)) {
    memo->setPlainText(common_setup.comment_str);
    return;
  }
  // Labels, panels (the port and address lists on the status panel among them) and everything
  // else: left alone.
}

void TMain_Form::restore_form() {
  // Nested fills (a refresh inside a refresh) leave the flag as the outer one set it.
  const bool was_busy = form_busy;
  form_busy = true;
  restore_children(this);
  // Events raised by the filling arrive while busy. The user's input waits for the event loop,
  // so no click or key lands in the middle of a refresh.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  form_busy = was_busy;
}

}  // namespace kvl
