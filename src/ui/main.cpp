// Program entry: application, visual style, font, main window.
#include <QApplication>
#include <QFont>
#include <QScreen>

#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kvl::apply_visual_style(QStringLiteral("Aqua Light Slate"));
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(15);
  QApplication::setFont(f);
  QApplication::setApplicationDisplayName(QStringLiteral("Korvalis8"));

  kvl::init_texts();
  kvl::TMain_Form w;
  kvl::set_main_window(&w);  // dialogs centre over it, the access walk runs over it
  w.restore_lng_main();
  w.apply_main_menu_texts();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {  // centred on the screen
    QRect frame = w.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    w.move(frame.topLeft());
  }
  w.show();
  return app.exec();
}
