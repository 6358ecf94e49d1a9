#include "ui/port_combo.h"

#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace kvl {

void port_combo::showPopup() {
  emit opening();
  QComboBox::showPopup();
}

QString port_combo::shown_text() const {
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The label is drawn one pixel inside the edit field on either side.
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  return opt.fontMetrics.elidedText(opt.currentText, Qt::ElideLeft, field.width() - 2);
}

bool port_combo::event(QEvent* e) {
  // A tooltip the window gives the box wins; otherwise a shortened name is shown in full.
  if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && shown_text() != currentText()) {
    QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), currentText(), this);
    return true;
  }
  return QComboBox::event(e);
}

// As QComboBox draws itself, with the text shortened at the left instead of cut off at the right.
void port_combo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  painter.drawComplexControl(QStyle::CC_ComboBox, opt);
  opt.currentText = shown_text();
  painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

}  // namespace kvl
