/*
 * Builds the shared parts of the program's windows: a Liberation Sans font at 15 pixels, a dialog
 * that gets its object name, that font and modality, and push buttons made through make_named that
 * get a minimum size and are never auto-default.
 */
#include "ui/window_setup.h"

#include <QPushButton>

#include "ui/window_button.h"

namespace kvl {

QFont program_font() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(15);
  return f;
}

void init_program_dialog(QDialog* dlg, const char* name) {
  dlg->setObjectName(QString::fromLatin1(name));
  dlg->setFont(program_font());
  dlg->setModal(true);
}

}  // namespace kvl

namespace kvl {

QPushButton* window_button(QWidget* parent, const char* name, QSize min_size) {
  auto* b = make_named<QPushButton>(parent, name);
  b->setMinimumSize(min_size);
  b->setAutoDefault(false);
  return b;
}

}  // namespace kvl
