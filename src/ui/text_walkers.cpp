// Text walkers: put the texts in use onto the controls of a window and onto menu items.
#include "ui/text_walkers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "texts/text_table.h"

namespace kvl {

namespace {


QString caption_of(const QWidget* c, int w) {
  return display_caption(control_text(c->objectName(), text_role::caption, w));
}

QString hint_of(const QString& name, int w) { return display_caption(control_text(name, text_role::hint, w)); }

// The widgets directly inside a container, in child order.
QList<QWidget*> child_widgets(QWidget* parent) {
  QList<QWidget*> out;
  for (QObject* o : parent->children()) {
    if (auto* cw = qobject_cast<QWidget*>(o); cw && !cw->isWindow()) out.append(cw);
  }
  return out;
}

void apply_children(QWidget* parent, int w) {
  for (QWidget* child : child_widgets(parent)) apply_control_texts(child, w);
}

void apply_menu_item(QAction* a, int w) {
  if (a->isSeparator() || a->text() == QLatin1String("-")) return;
  const QString name = menu_item_name(a);
  a->setText(display_caption(control_text(name, text_role::caption, w)));
  const QString hint = hint_of(name, w);
  a->setToolTip(hint);
  a->setStatusTip(hint);
  if (QMenu* sub = a->menu()) {
    for (QAction* s : sub->actions()) apply_menu_item(s, w);
  }
}

}  // namespace

bool is_exempt_name(const QString& name) { return name.startsWith(QLatin1Char('x')); }

text_target classify_for_texts(const QWidget* w) {
  if (is_exempt_name(w->objectName())) return text_target::exempt;
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    // A value panel shows what the program puts there; a picture shows its image.
    if (l->objectName().startsWith(QLatin1String("pnl_"))) return text_target::panel;
    if (!l->pixmap().isNull()) return text_target::other;
    return text_target::label;
  }
  if (qobject_cast<const QCheckBox*>(w)) return text_target::check_box;
  if (qobject_cast<const QLineEdit*>(w)) return text_target::edit;
  if (qobject_cast<const QRadioButton*>(w)) return text_target::radio;
  if (qobject_cast<const QToolButton*>(w)) return text_target::tool_button;
  if (qobject_cast<const QPushButton*>(w)) return text_target::button;
  if (qobject_cast<const QComboBox*>(w)) return text_target::combo_box;
  if (qobject_cast<const QGroupBox*>(w)) return text_target::group_box;
  if (qobject_cast<const QTabWidget*>(w)) return text_target::page_control;
  // Plain containers: exactly QWidget or QFrame (their subclasses are display controls).
  const QMetaObject* mo = w->metaObject();
  if (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject) return text_target::panel;
  return text_target::other;
}

void apply_control_texts(QWidget* c, int w) {
  if (!c) return;
  const QString name = c->objectName();
  switch (classify_for_texts(c)) {
    case text_target::exempt:
    case text_target::edit:
    case text_target::other:
      return;
    case text_target::label: {
      auto* l = static_cast<QLabel*>(c);
      l->setText(caption_of(c, w));
      l->setToolTip(hint_of(name, w));
      return;
    }
    case text_target::check_box:
    case text_target::radio:
    case text_target::button: {
      auto* b = static_cast<QAbstractButton*>(c);
      b->setText(caption_of(c, w));
      b->setToolTip(hint_of(name, w));
      return;
    }
    case text_target::tool_button:
      c->setToolTip(hint_of(name, w));
      return;
    case text_target::combo_box: {
      auto* cb = static_cast<QComboBox*>(c);
      cb->setToolTip(hint_of(name, w));
      const QString items = control_text(name, text_role::caption, w);
      if (!items.isEmpty()) {
        cb->clear();
        cb->addItems(split_item_list(items));
      }
      return;
    }
    case text_target::group_box:
      static_cast<QGroupBox*>(c)->setTitle(caption_of(c, w));
      apply_children(c, w);
      return;
    case text_target::panel:
      apply_children(c, w);
      return;
    case text_target::page_control: {
      auto* pc = static_cast<QTabWidget*>(c);
      for (int i = 0; i < pc->count(); ++i) {
        QWidget* page = pc->widget(i);
        pc->setTabText(i, caption_of(page, w));
        apply_children(page, w);
      }
      return;
    }
  }
}

QString menu_item_name(const QAction* a) {
  if (!a->objectName().isEmpty()) return a->objectName();
  if (a->menu()) return a->menu()->objectName();
  return {};
}

void apply_menu_texts(QMenuBar* m, int w) {
  if (!m) return;
  for (QAction* a : m->actions()) apply_menu_item(a, w);
}

void apply_menu_texts(QMenu* m, int w) {
  if (!m) return;
  for (QAction* a : m->actions()) apply_menu_item(a, w);
}

void apply_window_texts(QWidget* window, int w) {
  if (!window) return;
  window->setWindowTitle(form_caption_text(w));
  apply_children(window, w);
}

}  // namespace kvl
