#pragma once
// korvalis8-cli: the commands without windows. Each runs the operation the main window runs
// (reading, programming, bus scan, polling, configuration files, export) and prints its result.
#include <QStringList>

namespace kvl::cli {

// Runs the command line (without the program name); returns the exit status: 0 success,
// 1 the operation failed (diff: the sets differ), 2 bad input or a failure before any work.
int run(const QStringList& argv);

}  // namespace kvl::cli
