#pragma once
// What every window of the program shares when it is built: the program font, the frame of a
// fixed-size modal dialog, and controls created under their object names (the names the text,
// binding and access walkers look for).
#include <QDialog>
#include <QFont>
#include <QString>
#include <QWidget>

namespace kvl {

// The program's font: Liberation Sans (metric-compatible with Arial) at 15 pixels.
QFont program_font();

// Window flags of the program's fixed-size dialogs with a title bar and a close box.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Names a dialog, gives it the program font and makes it modal.
void init_program_dialog(QDialog* dlg, const char* name);

// A control of class T under `parent`, named `name`.
template <class T>
T* make_named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

}  // namespace kvl
