#include "ui/window_setup.h"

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
