// korvalis8-cli: the program without windows.
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "cli/cli_args.h"
#include "cli/cli_run.h"

namespace {

// The toolkit's notes while it starts its graphical side (such as a missing runtime folder) are
// no concern of the user: the program reports what went wrong itself, in one line.
void quiet_notes(QtMsgType type, const QMessageLogContext&, const QString& msg) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  const QByteArray b = msg.toLocal8Bit() + '\n';
  std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  std::unique_ptr<QCoreApplication> app;
  if (kvl::cli::command_draws(args)) {
    // The report draws pages with fonts, which needs the graphical side of the toolkit but no
    // screen: the offscreen platform, unless the user chose one (a display that cannot be
    // reached would end the program before it starts).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    qInstallMessageHandler(quiet_notes);
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  args = QCoreApplication::arguments();
  args.removeFirst();
  return kvl::cli::run(args);
}
