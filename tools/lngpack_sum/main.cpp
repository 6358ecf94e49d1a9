// lngpack_sum: sets the checksum line of a language pack so that Korvalis loads it.
//
//   lngpack_sum <pack file>           write the correct checksum line into the file
//   lngpack_sum --check <pack file>   only report whether the pack would load
//
// The pack is a UTF-16 little endian text with the 640 texts in table order; a 641st line (the
// old checksum, e.g. "00000000" of the basic-language export) is replaced. The file is rewritten
// through a temporary file beside it, so a failure leaves the old file as it was.
//
// Exit codes: 0 done (or --check: the pack is valid), 1 the pack is refused or cannot be
// written (or --check: the pack would not load), 2 usage error.
#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <cstdio>

#include "texts/lang_pack.h"

namespace {

void print(std::FILE* to, const QString& s) {
  std::fputs(s.toLocal8Bit().constData(), to);
  std::fputc('\n', to);
}

int usage() {
  print(stderr,
        QStringLiteral("usage: lngpack_sum <file.lngpack>\n"
                       "       lngpack_sum --check <file.lngpack>\n"
                       "Writes the checksum line (line 641) of a Korvalis language pack, or with --check\n"
                       "tells whether the pack would be loaded.\n"
                       "The pack is UTF-16 little endian text: 640 texts in table order, then the checksum line."));
  return 2;
}

int check(const QString& path) {
  QString log;
  if (!kvl::load_language_pack(path, log)) {
    print(stderr, path + QStringLiteral(": ") + log.trimmed());
    return 1;
  }
  print(stdout, path + QStringLiteral(": checksum correct, the pack loads"));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file size limit makes the oversized write fail with its error instead of ending the tool.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication app(argc, argv);
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
    usage();
    return 0;
  }
  bool only_check = false;
  if (!args.isEmpty() && args.front() == QStringLiteral("--check")) {
    only_check = true;
    args.removeFirst();
  }
  if (args.size() != 1 || args.front().isEmpty() || args.front().startsWith(u'-')) return usage();
  const QString path = args.front();
  if (only_check) return check(path);

  QString error;
  if (!kvl::write_pack_checksum(path, &error)) {
    print(stderr, path + QStringLiteral(": ") + error);
    return 1;
  }
  print(stdout, path + QStringLiteral(": checksum line written"));
  return 0;
}
