#pragma once
// Reading the command line of korvalis8-cli: the command, its options and arguments, address
// lists and the other values, each with a one-line reason when it is refused. Plain functions.
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kvl::cli {

// The command line split up: the command, its options (name -> value; "" for a flag) and the
// arguments, in order.
struct t_command_line {
  QString command;
  std::map<QString, QString> options;
  QStringList args;
  bool has(const QString& name) const { return options.count(name) != 0; }
  QString value(const QString& name, const QString& fallback = {}) const {
    const auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

// What a command takes: options with a value and flags (long names with "--", "-o" for the
// output). A few options are known to every command: --json, --help, --yes is not one of them.
struct t_command_def {
  const char* name;
  std::set<QString> valued;  // "--port", "-o", ...
  std::set<QString> flags;  // "--yes", ...
  int min_args;
  int max_args;
};

// The commands and what they take.
const std::vector<t_command_def>& command_defs();
const t_command_def* find_command(const QString& name);

// Splits argv (without the program name). "--opt=value" and "--opt value" both work for an
// option with a value; "--" ends the options. --json, --help and --version are taken anywhere.
// Empty with the reason in `error` when something is not understood.
std::optional<t_command_line> parse_command_line(const QStringList& argv, QString& error);

// A Modbus address 1 .. 247.
std::optional<int> parse_address(const QString& text, QString& error);
// Addresses and ranges: "1-8,12". In the order given, each once.
std::optional<std::vector<int>> parse_address_list(const QString& text, QString& error);
// A whole number within [lo, hi]; `what` names it in the error.
std::optional<int> parse_int(const QString& text, int lo, int hi, const char* what, QString& error);
// Seconds with a fraction ("0.2", "1"), as milliseconds 0 .. 86 400 000.
std::optional<int> parse_seconds_ms(const QString& text, QString& error);

// A source of a parameter set on the command line: a configuration file, or a device
// "dev:PORT:ADDRESS" (the address after the last colon, so "dev:/dev/ttyUSB0:3" works).
struct t_set_source {
  bool device = false;
  QString path;  // the file
  QString port;  // the port name
  int address = 0;
};
std::optional<t_set_source> parse_set_source(const QString& text, QString& error);

// True when the command of argv (without the program name) draws pages (report): it needs the
// toolkit's fonts and painting, not just its core.
bool command_draws(const QStringList& argv);

// The usage text of --help.
QString usage_text();

}  // namespace kvl::cli
