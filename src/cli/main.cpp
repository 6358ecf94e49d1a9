// korvalis8-cli: the program without windows.
#include <QCoreApplication>
#include <QStringList>

#include "cli/cli_run.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  return kvl::cli::run(args);
}
