#pragma once
// The start-up log: a few lines collected while the program starts, written to the work
// directory as "\Korvalis_init.log" only when something was logged.
#include <QString>

namespace kvl {

inline const QString kStartupLogFile = QStringLiteral("\\Korvalis_init.log");

// Lines ending in CR LF; emptied at the beginning of start-up.
extern QString startup_log;

// Appends one line and its CR LF.
void add_startup_log_line(const QString& line);

// Writes the log when it is not empty. Characters the container cannot hold (above U+00FF,
// e.g. in an error text of the system) are written as "?". True when nothing had to be
// written or the file was written.
bool write_startup_log();

}  // namespace kvl
