// The plain readers of the command line: port names, address lists, set sources, options.
#include <gtest/gtest.h>

#include "cli/cli_args.h"
#include "modbus/port_name.h"

namespace kvl {
namespace {

// Refused rows are checked only for kind invalid and a non-empty error; their other fields go
// unchecked. The accepted and refused COM rows bound the number to 1 through 256 with no leading
// zero: "COM256" passes, while "COM0", "COM257" and "COM05" fail.
TEST(PortName, ReadsEachFormAndRefusesMalformedNames) {
  struct row {
    const char* text;
    port_name_kind kind;
    int com;
    const char* path_or_host;
    int tcp_port;
  };
  // Bracketed hosts are stored without their brackets ("[::1]" gives "::1"). An unbracketed or
  // unclosed IPv6 host is refused, as are ports 0 and 65536.
  const row rows[] = {
      {"COM5", port_name_kind::com, 5, "", 0},
      {"com1", port_name_kind::com, 1, "", 0},
      {"COM256", port_name_kind::com, 256, "", 0},
      {"/dev/ttyUSB0", port_name_kind::path, 0, "/dev/ttyUSB0", 0},
      {"/dev/serial/by-id/usb-FTDI_RS485-if00-port0", port_name_kind::path, 0,
       "/dev/serial/by-id/usb-FTDI_RS485-if00-port0", 0},
      {"/dev/pts/7", port_name_kind::path, 0, "/dev/pts/7", 0},
      {"tcp:gw.local:4001", port_name_kind::tcp, 0, "gw.local", 4001},
      {"tcp:192.168.0.7:502", port_name_kind::tcp, 0, "192.168.0.7", 502},
      {"mbtcp:plc-3:502", port_name_kind::mbtcp, 0, "plc-3", 502},
      {"mbtcp:[::1]:1502", port_name_kind::mbtcp, 0, "::1", 1502},
      // Refused
      {"", port_name_kind::invalid, 0, "", 0},
      {"COM0", port_name_kind::invalid, 0, "", 0},
      {"COM257", port_name_kind::invalid, 0, "", 0},
      {"COM05", port_name_kind::invalid, 0, "", 0},
      {"COM", port_name_kind::invalid, 0, "", 0},
      {"COM5x", port_name_kind::invalid, 0, "", 0},
      {"ttyUSB0", port_name_kind::invalid, 0, "", 0},
      {"/dev/", port_name_kind::invalid, 0, "", 0},
      {"tcp:host", port_name_kind::invalid, 0, "", 0},
      {"tcp::502", port_name_kind::invalid, 0, "", 0},
      {"tcp:host:0", port_name_kind::invalid, 0, "", 0},
      {"tcp:host:65536", port_name_kind::invalid, 0, "", 0},
      {"tcp:host:50x", port_name_kind::invalid, 0, "", 0},
      {"mbtcp:::1:502", port_name_kind::invalid, 0, "", 0},
      {"mbtcp:[::1:502", port_name_kind::invalid, 0, "", 0},
      {"tcp:a b:502", port_name_kind::invalid, 0, "", 0},
  };
  for (const row& r : rows) {
    // Labels any failure with the input text, so one bad row among many can be found.
    SCOPED_TRACE(r.text);
    const t_port_name p = parse_port_name(r.text);
    EXPECT_EQ(p.kind, r.kind);
    // A refused name must give a reason, so an empty error string would fail here even when the
    // kind is right.
    if (r.kind == port_name_kind::invalid) {
      EXPECT_FALSE(p.error.empty());
      continue;
    }
    EXPECT_TRUE(p.error.empty());
    EXPECT_EQ(p.com_num, r.com);
    // Path names are compared through p.path and all other kinds through p.host, so COM rows also
    // demand an empty host.
    EXPECT_EQ(r.kind == port_name_kind::path ? p.path : p.host, r.path_or_host);
    EXPECT_EQ(p.tcp_port, r.tcp_port);
    // Written back, the name reads the same.
    const t_port_name again = parse_port_name(port_name_text(p));
    // Only the written-back form must be stable. "com1" may be written back as another text, but
    // parsing that text must give the same kind and the same text again.
    EXPECT_EQ(again.kind, p.kind);
    EXPECT_EQ(port_name_text(again), port_name_text(p));
  }
}

// Addresses run from 1 to 247, and the list keeps first-seen order without repeats: "2,2,1-2"
// gives {2, 1}. Any bad element, such as "1,,2", "5-3" or a range reaching 0 or 248, refuses the
// whole list instead of clipping it.
TEST(AddressList, RangesAndSingleAddressesInTheOrderGiven) {
  struct row {
    const char* text;
    std::vector<int> want;  // empty: refused
  };
  const row rows[] = {
      {"1", {1}},
      {"247", {247}},
      {"1-3", {1, 2, 3}},
      {"1-8,12", {1, 2, 3, 4, 5, 6, 7, 8, 12}},
      {"12, 3-4", {12, 3, 4}},
      {"2,2,1-2", {2, 1}},
      {"0", {}},
      {"248", {}},
      {"1-248", {}},
      {"0-3", {}},
      {"5-3", {}},
      {"", {}},
      {"1,,2", {}},
      {"a", {}},
      {"1-", {}},
      {"-3", {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    QString error;
    const auto got = cli::parse_address_list(QString::fromLatin1(r.text), error);
    if (r.want.empty()) {
      EXPECT_FALSE(got.has_value());
      EXPECT_FALSE(error.isEmpty());
    } else {
      // ASSERT rather than EXPECT, so the optional is never dereferenced when empty; the error
      // text is printed to show why it was refused.
      ASSERT_TRUE(got.has_value()) << error.toStdString();
      EXPECT_EQ(*got, r.want);
    }
  }
}

// Text without "dev:" is taken as a file path. With it, the address is what follows the final
// colon, so a port name that holds colons, like "tcp:gw:4001", stays whole.
TEST(SetSource, FilesAndDevices) {
  QString error;
  auto s = cli::parse_set_source(QStringLiteral("kessel.vaq"), error);
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->device);
  EXPECT_EQ(s->path, "kessel.vaq");
  s = cli::parse_set_source(QStringLiteral("dev:COM5:17"), error);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->device);
  EXPECT_EQ(s->port, "COM5");
  EXPECT_EQ(s->address, 17);
  s = cli::parse_set_source(QStringLiteral("dev:tcp:gw:4001:3"), error);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->port, "tcp:gw:4001");
  EXPECT_EQ(s->address, 3);
  for (const char* bad : {"dev:COM5", "dev:COM5:0", "dev:COM5:248", "dev::1", ""}) {
    SCOPED_TRACE(bad);
    // Clearing first means each refusal must write its own message rather than pass on the
    // previous one.
    error.clear();
    EXPECT_FALSE(cli::parse_set_source(QString::fromLatin1(bad), error));
    EXPECT_FALSE(error.isEmpty());
  }
}

// Options may stand before or after the file argument, in "--port=COM5" or "--port COM5" form.
// Words that are not options collect in args.
TEST(CommandLine, OptionsBelongToTheirCommand) {
  QString error;
  auto cl = cli::parse_command_line({"program", "--port=COM5", "--addr", "1-3", "--yes", "f.vaq", "--json"}, error);
  ASSERT_TRUE(cl) << error.toStdString();
  EXPECT_EQ(cl->command, "program");
  EXPECT_EQ(cl->value("--port"), "COM5");
  EXPECT_EQ(cl->value("--addr"), "1-3");
  EXPECT_TRUE(cl->has("--yes"));
  EXPECT_TRUE(cl->has("--json"));
  EXPECT_EQ(cl->args, QStringList{"f.vaq"});

  struct row {
    QStringList argv;
    const char* says;
  };
  // Each refusal must name its cause. "--port COM5 read" shows the command has to come first, and
  // "scan --yes" shows an option is accepted only by the commands it belongs to.
  const row bad[] = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command"},
      {{"--port", "COM5", "read"}, "unknown option"},
      {{"scan", "--yes"}, "unknown option"},
      {{"read", "--port"}, "needs a value"},
      {{"read", "--yes=1"}, "takes no value"},
      {{"scan", "--from", "1", "--from", "2"}, "twice"},
      {{"diff", "a.vaq"}, "missing argument"},
      {{"export", "a.vaq", "b.vaq", "-o", "x.csv"}, "unexpected argument"},
  };
  for (const row& r : bad) {
    SCOPED_TRACE(r.argv.join(' ').toStdString());
    error.clear();
    EXPECT_FALSE(cli::parse_command_line(r.argv, error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(r.says))) << error.toStdString();
  }
  // --help and --version need no command.
  EXPECT_TRUE(cli::parse_command_line({"--help"}, error));
  EXPECT_TRUE(cli::parse_command_line({"--version"}, error));
}

// Fault caught: the report started without the toolkit's drawing side (it would end the program
// at the first font), or every command paying for it.
TEST(CommandLine, OnlyTheReportDraws) {
  // Leading options are skipped and only the command word decides: "export report" is false
  // because "report" there is a file argument.
  EXPECT_TRUE(cli::command_draws({"report", "a.vaq", "-o", "a.pdf"}));
  EXPECT_TRUE(cli::command_draws({"--json", "report", "a.vaq"}));
  EXPECT_FALSE(cli::command_draws({"export", "report", "-o", "x.csv"}));  // a file named "report"
  EXPECT_FALSE(cli::command_draws({"--help"}));
  EXPECT_FALSE(cli::command_draws({}));
  // The report command takes a device source and --answer-timeout without complaint.
  QString error;
  EXPECT_TRUE(cli::parse_command_line({"report", "dev:COM5:1", "-o", "r.pdf", "--answer-timeout", "500"}, error))
      << error.toStdString();
}

// Seconds are read with a decimal point only, so "0,5", a sign, an exponent and "100000" are
// refused. For example, "2.5" becomes 2500.
TEST(Seconds, IntervalsAsMilliseconds) {
  QString error;
  EXPECT_EQ(cli::parse_seconds_ms("0.2", error), 200);
  EXPECT_EQ(cli::parse_seconds_ms("1", error), 1000);
  EXPECT_EQ(cli::parse_seconds_ms("2.5", error), 2500);
  for (const char* bad : {"", "-1", "0,5", "abc", "1e3", "100000"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(cli::parse_seconds_ms(QString::fromLatin1(bad), error));
  }
}

}  // namespace
}  // namespace kvl
