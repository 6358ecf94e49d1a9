// The smallest Qt Widgets program that shows a main window: the yardstick the start-up
// benchmark holds the real program against (same toolkit, same build, same display).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Minimal"));
  w.menuBar()->addMenu(QStringLiteral("File"));
  w.setCentralWidget(new QLabel(QStringLiteral("Hello")));
  w.statusBar()->showMessage(QStringLiteral("Ready"));
  w.resize(640, 480);
  w.show();
  return app.exec();
}
