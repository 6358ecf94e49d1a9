/*
 * Parses the command-line tool's arguments: a fixed table of commands with their valued options,
 * flags and positional-argument counts, a parser that checks an argument list against it, and
 * validators for numbers, addresses, address lists, times and configuration sources.
 * parse_command_line looks each command up through find_command in command_defs; callers then
 * apply the value parsers to the option strings it collected. Every parser reports failure as an
 * empty optional plus a message written into the caller's error string, which is left untouched on
 * success.
 */
#include "cli/cli_args.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kvl::cli {

const std::vector<t_command_def>& command_defs() {
  // Commands that reach a device take the time-outs of network ports as well.
  auto with_net = [](std::set<QString> valued) {
    // Every command but ports gets both time-out options, so diff, export and report, which name
    // their device inside an argument, still accept them.
    valued.insert(QStringLiteral("--connect-timeout"));
    valued.insert(QStringLiteral("--answer-timeout"));
    return valued;
  };
  // Each entry gives the name, the options that take a value, the flags, then the least and most
  // positional arguments; built once, so pointers returned by find_command stay valid for the
  // program's life.
  static const std::vector<t_command_def> defs = {
      {"ports", {}, {}, 0, 0},
      {"scan", with_net({"--port", "--from", "--to", "--timeout", "--pause"}), {}, 0, 0},
      {"read", with_net({"--port", "--addr", "-o"}), {"--yes"}, 0, 0},
      {"program", with_net({"--port", "--addr"}), {"--with-calibration", "--serial", "--yes"}, 1, 1},
      {"diff", with_net({}), {"--yes"}, 2, 2},
      {"export", with_net({"-o"}), {"--yes"}, 1, 1},
      {"report", with_net({"-o"}), {"--yes"}, 1, 1},
      {"monitor", with_net({"--port", "--addr", "--interval", "--count", "-o"}), {}, 0, 0},
  };
  return defs;
}

const t_command_def* find_command(const QString& name) {
  // Exact, case-sensitive match by linear search; an unknown name gives nullptr.
  for (const t_command_def& s : command_defs())
    if (name == QLatin1String(s.name)) return &s;
  return nullptr;
}

std::optional<t_command_line> parse_command_line(const QStringList& argv, QString& error) {
  t_command_line cl;
  const t_command_def* def = nullptr;
  bool options_end = false;
  for (qsizetype i = 0; i < argv.size(); ++i) {
    const QString& a = argv[i];
    // The four global options are recognised anywhere before --, even ahead of the command, and -h
    // is stored as --help so callers check one key.
    if (!options_end && (a == QLatin1String("--json") || a == QLatin1String("--help") || a == QLatin1String("-h") ||
                         a == QLatin1String("--version"))) {
      cl.options[a == QLatin1String("-h") ? QStringLiteral("--help") : a] = QString();
      continue;
    }
    // After --, every argument is positional, so a file name that starts with - can be passed.
    if (!options_end && a == QLatin1String("--")) {
      options_end = true;
      continue;
    }
    // A lone - has size 1 and falls through to be taken as a command name or a positional
    // argument.
    if (!options_end && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
      // Command options are only known once the command is, so any other option before it is
      // rejected.
      if (!def) {
        error = QStringLiteral("unknown option %1 (the command comes first; see --help)").arg(a);
        return std::nullopt;
      }
      QString name = a, value;
      bool inline_value = false;
      // Only long options split at =: --port=COM5 gives name --port and value COM5, while -o=x
      // stays whole and is reported unknown.
      if (const qsizetype eq = a.indexOf(QLatin1Char('=')); eq > 0 && a.startsWith(QLatin1String("--"))) {
        name = a.left(eq);
        value = a.mid(eq + 1);
        inline_value = true;
      }
      if (def->valued.count(name)) {
        if (!inline_value) {
          if (i + 1 >= argv.size()) {
            error = QStringLiteral("option %1 needs a value").arg(name);
            return std::nullopt;
          }
          // The next argument is taken as the value even if it starts with -, so --port --addr
          // sets the port to the text --addr.
          value = argv[++i];
        }
        // Repeating a valued option is an error; a repeated flag just sets the same empty entry
        // again.
        if (cl.options.count(name)) {
          error = QStringLiteral("option %1 given twice").arg(name);
          return std::nullopt;
        }
        cl.options[name] = value;
      } else if (def->flags.count(name)) {
        if (inline_value) {
          error = QStringLiteral("option %1 takes no value").arg(name);
          return std::nullopt;
        }
        cl.options[name] = QString();
      } else {
        error = QStringLiteral("unknown option %1 for command %2").arg(a, cl.command);
        return std::nullopt;
      }
      continue;
    }
    // The first argument that is not an option names the command; all later ones are positional.
    if (!def) {
      def = find_command(a);
      if (!def) {
        error =
            QStringLiteral("unknown command '%1' (commands: ports, scan, read, program, diff, export, report, monitor)")
                .arg(a);
        return std::nullopt;
      }
      cl.command = a;
      continue;
    }
    cl.args << a;
  }
  // Help or version needs no command and skips the argument-count checks, so a bare --help
  // succeeds.
  if (cl.has(QStringLiteral("--help")) || cl.has(QStringLiteral("--version"))) return cl;
  if (!def) {
    error = QStringLiteral("no command given (see --help)");
    return std::nullopt;
  }
  // Example: diff with one file has 1 argument against min_args 2 and fails here; with three,
  // args[2] is named as unexpected.
  if (cl.args.size() < def->min_args) {
    error = QStringLiteral("%1: missing argument (see --help)").arg(cl.command);
    return std::nullopt;
  }
  if (cl.args.size() > def->max_args) {
    error = QStringLiteral("%1: unexpected argument '%2'").arg(cl.command, cl.args[def->max_args]);
    return std::nullopt;
  }
  return cl;
}

std::optional<int> parse_int(const QString& text, int lo, int hi, const char* what, QString& error) {
  // At most nine digits keeps toInt inside int range, so no overflow check is needed; blanks
  // around the text are trimmed, but the error shows the text as given.
  static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,9}$"));
  if (!digits.match(text.trimmed()).hasMatch()) {
    error = QStringLiteral("%1 is not a whole number: '%2'").arg(QString::fromLatin1(what), text);
    return std::nullopt;
  }
  const int v = text.trimmed().toInt();
  if (v < lo || v > hi) {
    error = QStringLiteral("%1 %2 is outside %3..%4").arg(QString::fromLatin1(what)).arg(v).arg(lo).arg(hi);
    return std::nullopt;
  }
  return v;
}

std::optional<int> parse_address(const QString& text, QString& error) {
  return parse_int(text, 1, 247, "address", error);
}

std::optional<std::vector<int>> parse_address_list(const QString& text, QString& error) {
  std::vector<int> out;
  if (text.trimmed().isEmpty()) {
    error = QStringLiteral("no address given");
    return std::nullopt;
  }
  // An empty part, as in 1,,2, fails the number check in parse_address.
  for (const QString& part : text.split(QLatin1Char(','))) {
    const QString p = part.trimmed();
    // The dash is searched from the second character, so a leading minus is no range: -5 goes to
    // parse_address whole and fails its 1..247 range.
    const qsizetype dash = p.indexOf(QLatin1Char('-'), 1);
    int first = 0, last = 0;
    if (dash > 0) {
      const auto a = parse_address(p.left(dash), error);
      if (!a) return std::nullopt;
      const auto b = parse_address(p.mid(dash + 1), error);
      if (!b) return std::nullopt;
      if (*b < *a) {
        error = QStringLiteral("address range %1 runs backwards").arg(p);
        return std::nullopt;
      }
      first = *a, last = *b;
    } else {
      const auto a = parse_address(p, error);
      if (!a) return std::nullopt;
      first = last = *a;
    }
    // Addresses already present are skipped, keeping first-seen order: 1-3,2,8 gives 1, 2, 3, 8.
    for (int x = first; x <= last; ++x)
      if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  }
  return out;
}

std::optional<int> parse_seconds_ms(const QString& text, QString& error) {
  // Up to five whole digits and three decimals, no sign or exponent: 0.5 gives 500 ms, 1.0005 is
  // refused, and the largest accepted 86400 s gives 86,400,000 ms, which fits in int.
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,5}([.][0-9]{1,3})?$"));
  if (!number.match(text.trimmed()).hasMatch()) {
    error = QStringLiteral("not a time in seconds: '%1' (for example 0.5)").arg(text);
    return std::nullopt;
  }
  const double s = text.trimmed().toDouble();
  if (s > 86400.0) {
    error = QStringLiteral("time %1 s is longer than a day").arg(text);
    return std::nullopt;
  }
  return static_cast<int>(std::lround(s * 1000.0));
}

std::optional<t_set_source> parse_set_source(const QString& text, QString& error) {
  t_set_source s;
  // Anything without the dev: prefix is a file path, taken as is with no check that it exists.
  if (!text.startsWith(QLatin1String("dev:"))) {
    if (text.isEmpty()) {
      error = QStringLiteral("empty file name");
      return std::nullopt;
    }
    s.path = text;
    return s;
  }
  const QString rest = text.mid(4);
  // The last colon separates the address, so the port may hold colons itself: dev:tcp:[::1]:4001:3
  // gives port tcp:[::1]:4001 and address 3.
  const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
  // No colon at all (-1) or one at the start (an empty port) names no device.
  if (colon <= 0) {
    error = QStringLiteral("'%1' names no device; write dev:PORT:ADDRESS, e.g. dev:COM5:1").arg(text);
    return std::nullopt;
  }
  const auto a = parse_address(rest.mid(colon + 1), error);
  if (!a) return std::nullopt;
  s.device = true;
  s.port = rest.left(colon);
  s.address = *a;
  return s;
}

bool command_draws(const QStringList& argv) {
  // Skips the global options and decides on the first other argument: true only when it is report;
  // an empty list gives false.
  for (const QString& a : argv) {
    if (a == QLatin1String("--json") || a == QLatin1String("--help") || a == QLatin1String("-h") ||
        a == QLatin1String("--version"))
      continue;
    return a == QLatin1String("report");
  }
  return false;
}

QString usage_text() {
  // The command names here and in parse_command_line's unknown-command message are written out by
  // hand, so a new entry in command_defs needs both texts changed as well.
  return QStringLiteral(
      "korvalis8-cli: Korvalis 8 without windows: reads, programs, compares, exports, reports and watches\n"
      "VAQ, QOR and KYR transmitters with the same operations and files as the program korvalis8.\n"
      "\n"
      "Usage: korvalis8-cli COMMAND [OPTIONS] [--json]\n"
      "\n"
      "Commands:\n"
      "  ports                         ports the program lists (with their device files), and\n"
      "                                ports that exist but cannot be opened, with the reason\n"
      "  scan --port P [--from A] [--to B] [--timeout MS] [--pause MS]\n"
      "                                bus scan: address, model, serial number, tag per device;\n"
      "                                addresses 1..247 by default, --timeout: answer time-out per\n"
      "                                request (default: from the frame length at 9600 baud),\n"
      "                                --pause: between two addresses (default 200)\n"
      "  read --port P --addr A -o FILE\n"
      "                                reads the device into a configuration file; FILE may be a\n"
      "                                folder (name: model_serial, extension by family)\n"
      "  program --port P --addr LIST [--with-calibration] [--serial] [--yes] FILE\n"
      "                                programs FILE into each address of LIST (e.g. 1-8,12) and\n"
      "                                reads every device back register by register\n"
      "  diff X Y                      parameters that differ (caption, both values with units);\n"
      "                                X, Y: a configuration file or dev:PORT:ADDRESS\n"
      "                                exit 0 equal, 1 different, 2 error\n"
      "  export X -o OUT.csv           the export listing of a file or device (-o - : standard output)\n"
      "  report X -o OUT.pdf           the commissioning report of a file or device as PDF (A4):\n"
      "                                identity, every parameter of the pages, calibration values,\n"
      "                                checksum\n"
      "  monitor --port P --addr A [--interval S] [--count N] [-o LOG.csv]\n"
      "                                online values once per interval (default 1 s) as CSV: time\n"
      "                                (ISO 8601), measured value, output, alarms, error flags;\n"
      "                                Ctrl+C ends it\n"
      "\n"
      "Ports: COMn as the program lists them (COM5), a device path (/dev/ttyUSB0,\n"
      "/dev/serial/by-id/..., /dev/pts/N), tcp:HOST:PORT for a serial-to-Ethernet gateway that\n"
      "passes the line's bytes through (RTU over TCP), or mbtcp:HOST:PORT for a gateway that\n"
      "speaks Modbus TCP (the address goes as unit identifier). IPv6: tcp:[::1]:4001.\n"
      "Addresses: 1..247.\n"
      "\n"
      "Options:\n"
      "  --yes       answers the program's questions (overwrite, serial number) with yes; without\n"
      "              it they are asked on a terminal and refused otherwise\n"
      "  --serial    also writes the serial number of the file\n"
      "  --with-calibration  also writes the calibration data of the file\n"
      "  --json      machine-readable results on standard output\n"
      "  --connect-timeout MS  network ports: time to establish the connection (default 3000)\n"
      "  --answer-timeout MS   network ports: time the gateway may add to the line time of an\n"
      "              answer at 9600 baud (default 1000)\n"
      "  --help, --version\n"
      "\n"
      "Exit status: 0 success, 1 the operation failed (or diff: the sets differ), 2 bad input.\n");
}

}  // namespace kvl::cli
