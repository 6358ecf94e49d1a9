#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Korvalis 8"));
  w.resize(1000, 700);
  w.show();
  return app.exec();
}
