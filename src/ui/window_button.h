#pragma once
// The push buttons of the program's secondary windows (compare, traffic): at least the given size,
// and never the window's default button, so Return stays with the control that has the keyboard.
#include <QSize>

class QPushButton;
class QWidget;

namespace kvl {

QPushButton* window_button(QWidget* parent, const char* name, QSize min_size);

}  // namespace kvl
