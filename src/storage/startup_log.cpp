/*
 * Collects start-up lines in one shared string and writes them to the work directory only when at
 * least one was added.
 */
#include "storage/startup_log.h"

#include "storage/work_dir.h"

namespace kvl {

QString startup_log;

void add_startup_log_line(const QString& line) { startup_log += line + QStringLiteral("\r\n"); }

bool write_startup_log() {
  if (startup_log.isEmpty()) return true;
  QString text = startup_log;
  for (QChar& c : text)
    if (c.unicode() > 0xFF) c = QLatin1Char('?');
  return write_work_file(kStartupLogFile, text);
}

}  // namespace kvl
