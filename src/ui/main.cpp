// Program entry: application, visual style, font, title, the windows in their order, event loop.
#include <QApplication>
#include <csignal>

#include "ui/dlg_box.h"
#include "ui/main_form.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
  // A file size limit makes an oversized write fail with its error (and the old file stay)
  // instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);  // no command-line arguments are read
  kvl::apply_program_look();  // before any window exists

  // The message dialog reports while the main window initialises.
  kvl::install_message_dialog();
  kvl::TMain_Form w;
  w.FormCreate();
  if (w.startup_failed) return 1;  // work directory missing: end without writing settings
  kvl::create_dialog_windows();

  w.restore_place();
  w.show();
  return app.exec();
}
