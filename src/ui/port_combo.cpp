#include "ui/port_combo.h"

namespace kvl {

void port_combo::showPopup() {
  emit opening();
  QComboBox::showPopup();
}

}  // namespace kvl
