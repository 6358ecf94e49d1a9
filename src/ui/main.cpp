// Program entry: application, visual style, font, main window.
#include <QApplication>
#include <QFont>

#include "texts/text_table.h"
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
  w.restore_lng_main();
  w.apply_main_menu_texts();
  w.show();
  return app.exec();
}
