// korvalis8-cli as a user runs it: the real binary against the simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <memory>

#include "cli_fixture.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "modbus/serial_io.h"
#include "storage/config_file.h"
#include "storage/sum_file.h"

namespace kvl::test {
namespace {

// Three devices at addresses 1 to 3. "%20" stands for a space, which scan prints decoded ("KESSEL
// 1"). Address 3 holds another model, used to provoke a programming refusal.
const std::vector<std::string> kBus = {
    "addr=1,model=VAQ21,serial=11111111,tag=KESSEL%201,text=Erster%20Kessel",
    "addr=2,model=VAQ21,serial=22222222,tag=KESSEL%202",
    "addr=3,model=QOR21,serial=33333333,tag=PUMPE",
};

// If standard output is not JSON, fromJson gives a null document, so later lookups come out empty
// instead of throwing.
QJsonDocument json_of(const cli_result& r) { return QJsonDocument::fromJson(r.out.toUtf8()); }

// The entry of `ports --json` for `port`; empty when it is not listed.
QJsonObject port_entry(const cli_result& r, const QString& port) {
  for (const QJsonValue v : json_of(r).array())
    if (v.toObject()["port"].toString() == port) return v.toObject();
  // The empty object is the "not listed" result that callers check with isEmpty.
  return {};
}

class CliBus : public CliTest {
 protected:
  // The base SetUp must run first: it creates the configuration folder, under which the
  // simulator's work directory and COM5 link are placed.
  void SetUp() override {
    CliTest::SetUp();
    ASSERT_TRUE(start_sim(kBus));
  }
  // Device 1 read into a file of the files folder; its path.
  QString read_first() {
    // With a folder after -o, the tool picks the file name and prints the full path on standard
    // output, hence the trim. EXPECT is used because an ASSERT cannot return a QString.
    const cli_result r = run({"read", "--port", "COM5", "--addr", "1", "-o", files()});
    EXPECT_EQ(r.code, 0) << r;
    return r.out.trimmed();
  }
};

TEST_F(CliBus, ScanListsEveryDeviceOnce) {
  // Addresses 4 and 5 have no device, so only three device rows follow the header, in address
  // order.
  const cli_result r = run({"scan", "--port", pty(), "--from", "1", "--to", "5", "--pause", "0", "--timeout", "100"});
  ASSERT_EQ(r.code, 0) << r;
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << r;  // header and three devices
  EXPECT_TRUE(lines[1].startsWith("1 ")) << r;
  EXPECT_TRUE(lines[1].contains("VAQ21") && lines[1].contains("11111111") && lines[1].contains("KESSEL 1")) << r;
  EXPECT_TRUE(lines[3].contains("QOR21") && lines[3].contains("33333333") && lines[3].contains("PUMPE")) << r;
  EXPECT_TRUE(r.err.isEmpty()) << r;  // no progress without a terminal

  // Over COM5 the range 2 to 4 holds devices 2 and 3 only. The JSON lists just the devices that
  // answered.
  const cli_result j = run({"scan", "--port", "COM5", "--from", "2", "--to", "4", "--pause", "0", "--json"});
  ASSERT_EQ(j.code, 0) << j;
  const QJsonArray a = json_of(j).array();
  ASSERT_EQ(a.size(), 2) << j;
  EXPECT_EQ(a[0].toObject()["address"].toInt(), 2);
  EXPECT_EQ(a[0].toObject()["serial"].toString(), "22222222");
  EXPECT_EQ(a[1].toObject()["model"].toString(), "QOR21");
}

TEST_F(CliBus, PortsListTheSimulatorLineAsCom5) {
  const cli_result r = run({"ports", "--json"});
  ASSERT_EQ(r.code, 0) << r;
  const QJsonObject o = port_entry(r, "COM5");
  ASSERT_FALSE(o.isEmpty()) << r;
  EXPECT_TRUE(o["available"].toBool());
  EXPECT_EQ(o["device"].toString(), pty());
}

TEST_F(CliBus, PortsTellWhyAPortInUseCannotBeOpened) {
  // Another program holds the line (the claim of the window's on-line mode).
  TModbSerial other;
  other.set_ports_dir((work() + "/ports").toStdString());
  ASSERT_TRUE(other.claim_port(kCom));
  const cli_result r = run({"ports", "--json"});
  ASSERT_EQ(r.code, 0) << r;
  const QJsonObject o = port_entry(r, "COM5");
  ASSERT_FALSE(o.isEmpty()) << r;
  EXPECT_FALSE(o["available"].toBool());
  EXPECT_EQ(o["fault"].toString(), QString::fromLatin1(port_fault_name(port_fault::busy)));
  EXPECT_TRUE(o["reason"].toString().contains("COM5")) << r;
  const cli_result text = run({"ports"});
  // In text form each port is one tab-separated line, and a busy port's third column starts with
  // its reason.
  EXPECT_TRUE(
      text.out.contains(QRegularExpression("^COM5\\t\\S+\\tcannot be opened: ", QRegularExpression::MultilineOption)))
      << text;
  // A read of that port is refused with the same reason, on one line.
  const cli_result read = run({"read", "--port", "COM5", "--addr", "1", "-o", file("x.vaq")});
  // The refusal comes before anything is written, so x.vaq must not appear.
  EXPECT_EQ(read.code, 1) << read;
  EXPECT_TRUE(read.one_line_error()) << read;
  EXPECT_FALSE(QFileInfo::exists(file("x.vaq")));
}

TEST_F(CliBus, ReadSavesTheDevicesSetAsTheWindowNamesIt) {
  const QString path = read_first();
  // Without an explicit name, the file is named from the model and serial number.
  EXPECT_EQ(path, file("VAQ21_11111111.vaq"));
  ASSERT_TRUE(QFileInfo(path).isFile());
  // The file holds the device's parameter block and description.
  ASSERT_TRUE(load_config_file(path));
  // load_config_file fills the globals common_setup and dev_regs, which are compared here with
  // what the simulator holds.
  EXPECT_EQ(common_setup.dev_mode, 1 << 2);
  EXPECT_EQ(common_setup.comment_str, "Erster Kessel");
  const std::vector<int> dev = sim_.regs(1, 1000, 125);
  ASSERT_EQ(dev.size(), 125u);
  // Both sides are compared as signed 16-bit values: the file through reg_low16 and the simulator
  // register through the int16 cast.
  for (int i = 0; i < 125; ++i) EXPECT_EQ(reg_low16(dev_regs[1000 + i]), static_cast<std::int16_t>(dev[i])) << 1000 + i;

  // An explicit file name is taken as it is; --json tells what was read.
  const cli_result j = run({"read", "--port", pty(), "--addr", "3", "-o", file("pumpe.cfg"), "--json"});
  ASSERT_EQ(j.code, 0) << j;
  EXPECT_EQ(json_of(j)["file"].toString(), file("pumpe.cfg"));
  EXPECT_EQ(json_of(j)["model"].toString(), "QOR21");
  EXPECT_EQ(json_of(j)["serial"].toString(), "33333333");
}

TEST_F(CliBus, ProgramVerifiesEachAddressAndRefusesAnotherModel) {
  const QString f = read_first();
  ASSERT_TRUE(sim_.ok("set 1 1109 777"));  // the file differs from devices 1 and 2 only in this
  ASSERT_TRUE(sim_.ok("set 2 1109 555"));
  sim_.clear_log();
  // Device 3 is a QOR21 while the file comes from a VAQ21. One refusal makes the exit code 1 even
  // though devices 1 and 2 succeed.
  const cli_result r = run({"program", "--port", "COM5", "--addr", "1-3", "--yes", f});
  EXPECT_EQ(r.code, 1) << r;  // one device refused
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  // Header plus one line per address, in the order given.
  ASSERT_EQ(lines.size(), 4) << r;
  EXPECT_TRUE(lines[1].startsWith("1 ") && lines[1].contains(" ok ") && lines[1].contains("read back as written")) << r;
  EXPECT_TRUE(lines[2].startsWith("2 ") && lines[2].contains(" ok ")) << r;
  EXPECT_TRUE(lines[3].startsWith("3 ") && lines[3].contains("refused") && lines[3].contains("QOR21") &&
              lines[3].contains("VAQ21"))
      << r;
  EXPECT_TRUE(r.one_line_error()) << r;
  // Devices 1 and 2 hold the file's value again; nothing was written to device 3.
  EXPECT_EQ(sim_.regs(1, 1109), sim_.regs(2, 1109));
  EXPECT_NE(sim_.regs(1, 1109), std::vector<int>{777});
  int to_three = 0, to_two = 0;
  // writes() holds function-16 requests since clear_log. No write to address 3 shows the model
  // check runs before any write.
  for (const auto& [addr, start] : writes()) {
    to_three += addr == 3;
    to_two += addr == 2;
  }
  EXPECT_EQ(to_three, 0);
  EXPECT_GT(to_two, 0);

  // The same through --json: a summary per device.
  const cli_result j = run({"program", "--port", "COM5", "--addr", "2,3", "--yes", "--json", f});
  EXPECT_EQ(j.code, 1) << j;
  const QJsonArray devs = json_of(j)["devices"].toArray();
  ASSERT_EQ(devs.size(), 2) << j;
  EXPECT_EQ(devs[0].toObject()["result"].toString(), "ok");
  EXPECT_GT(devs[0].toObject()["compared"].toInt(), 50);
  EXPECT_EQ(devs[1].toObject()["result"].toString(), "refused");
}

// When every device succeeds, the exit code is 0 and nothing goes to standard error.
TEST_F(CliBus, ProgramOfAllGoodDevicesEndsWithZero) {
  const QString f = read_first();
  const cli_result r = run({"program", "--port", pty(), "--addr", "1,2", "--yes", f});
  EXPECT_EQ(r.code, 0) << r;
  EXPECT_TRUE(r.err.isEmpty()) << r;
}

TEST_F(CliBus, ProgramReportsAReadBackThatFails) {
  const QString f = read_first();
  // The device takes the writes, then stops answering reads of the alarm values.
  ASSERT_TRUE(sim_.ok("fault 2 silence fn=3 reg=1109"));
  const cli_result r = run({"program", "--port", "COM5", "--addr", "2", "--yes", f});
  EXPECT_EQ(r.code, 1) << r;
  // The failure must be named as a failed read-back, not as a failed write.
  EXPECT_TRUE(r.out.contains("failed") && r.out.contains("read-back")) << r;
  EXPECT_TRUE(r.one_line_error()) << r;
}

TEST_F(CliBus, DiffOfADeviceAndTheFileItWasProgrammedFrom) {
  const QString f = read_first();
  // Programming first makes the device equal to the file, so the diff that follows must be empty
  // with exit code 0.
  ASSERT_EQ(run({"program", "--port", "COM5", "--addr", "1", "--yes", f}).code, 0);
  cli_result d = run({"diff", QStringLiteral("dev:COM5:1"), f});
  EXPECT_EQ(d.code, 0) << d;
  EXPECT_TRUE(d.out.isEmpty()) << d;

  // Alarm value 1 changed on the device: its caption and both values as the window shows them.
  const std::vector<int> before = sim_.regs(1, 1109);
  // Adding 250 changes only alarm value 1 on the device. Every other difference allowed in the
  // JSON is the checksum.
  ASSERT_TRUE(sim_.ok("set 1 1109 " + std::to_string(before[0] + 250)));
  d = run({"diff", QStringLiteral("dev:%1:1").arg(pty()), f, "--json"});
  EXPECT_EQ(d.code, 1) << d;
  const QJsonArray diffs = json_of(d)["differences"].toArray();
  bool alarm = false;
  for (const QJsonValue v : diffs) {
    const QJsonObject o = v.toObject();
    if (o["caption"].toString() == "Alarmwert" && o["section"].toString().contains("Alarm 1")) {
      alarm = true;
      EXPECT_NE(o["x"].toString(), o["y"].toString());
    } else {
      EXPECT_EQ(o["caption"].toString(), "Parameter CRC") << d;  // the checksum follows every change
    }
  }
  EXPECT_TRUE(alarm) << d;
  // In text form each difference is "section / caption: left | right". The left value belongs to
  // the first argument.
  d = run({"diff", f, QStringLiteral("dev:COM5:1")});
  EXPECT_EQ(d.code, 1) << d;
  EXPECT_TRUE(d.out.contains(
      QRegularExpression("^Alarme / Alarm 1[^/]*/ Alarmwert: \\S+ \\| \\S+$", QRegularExpression::MultilineOption)))
      << d;
  EXPECT_TRUE(d.out.contains(" | ")) << d;

  // Two devices of different serial numbers and tags.
  d = run({"diff", QStringLiteral("dev:COM5:1"), QStringLiteral("dev:COM5:2")});
  EXPECT_EQ(d.code, 1) << d;
  EXPECT_TRUE(d.out.contains("11111111 | 22222222")) << d;
}

TEST_F(CliBus, ADevicePathWithoutALinkWorksBesideAComPort) {
  // A second line that no ports folder links: named by its device path only.
  SimProcess other;
  // Started without --workdir, so this line gets no COM link and is reached only by its device
  // path.
  ASSERT_TRUE(other.start({"--device", "addr=1,model=VAQ21,serial=44444444,tag=KESSEL%201,text=Erster%20Kessel"}));
  const QString path = QString::fromStdString(other.pty_path());
  // Both orders make sure a device path and a COM name can be mixed on either side.
  for (const QStringList& order : {QStringList{QStringLiteral("dev:%1:1").arg(path), "dev:COM5:1"},
                                   QStringList{"dev:COM5:1", QStringLiteral("dev:%1:1").arg(path)}}) {
    const cli_result d = run({"diff", order[0], order[1]});
    EXPECT_EQ(d.code, 1) << d;
    EXPECT_TRUE(d.out.contains("44444444") && d.out.contains("11111111")) << d;
  }
  const cli_result s = run({"scan", "--port", path, "--to", "2", "--pause", "0"});
  EXPECT_EQ(s.code, 0) << s;
  EXPECT_TRUE(s.out.contains("44444444")) << s;
}

TEST_F(CliBus, ExportOfAFileAndOfADevice) {
  const QString f = read_first();
  const cli_result r = run({"export", f, "-o", file("kessel.csv")});
  ASSERT_EQ(r.code, 0) << r;
  QFile csv(file("kessel.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(csv.readAll());
  // Every line ends with CRLF, the last one included. The file is decoded as Latin-1 because the
  // export writes 8-bit text, which the umlaut check depends on.
  EXPECT_TRUE(text.endsWith("\r\n"));
  const QStringList lines = text.split("\r\n");
  // Both comma and semicolon separators are accepted.
  EXPECT_TRUE(lines.contains(QString::fromUtf8("Gerätetyp,VAQ21")) ||
              lines.contains(QString::fromUtf8("Gerätetyp;VAQ21")))
      << text.toStdString();
  EXPECT_TRUE(text.contains("11111111"));

  const cli_result dev = run({"export", "dev:COM5:1", "-o", "-"});
  ASSERT_EQ(dev.code, 0) << dev;
  // The text was decoded from Latin-1, so toLatin1 gives back the file's exact bytes for a
  // byte-for-byte match with standard output.
  EXPECT_EQ(dev.out_bytes, text.toLatin1());  // the file and the device it came from list the same
}

TEST_F(CliBus, MonitorWritesOneRowPerCycleWithRisingTimes) {
  // The header starts with "time", so its fifth character is the separator. An ASSERT inside the
  // lambda leaves only the lambda.
  auto check = [](const QStringList& lines) {
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("time"));
    QDateTime last;
    for (int i = 1; i < 4; ++i) {
      const QChar sep = lines[0][4];
      const QStringList cells = lines[i].split(sep);
      // Times must parse as ISO with milliseconds and rise strictly from row to row.
      const QDateTime t = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
      ASSERT_TRUE(t.isValid()) << cells[0].toStdString();
      if (last.isValid()) {
        EXPECT_GT(t, last);
      }
      last = t;
      EXPECT_FALSE(cells[1].isEmpty()) << lines[i].toStdString();  // measured value
      EXPECT_EQ(cells[4], "mA") << lines[i].toStdString();  // output unit
      EXPECT_TRUE(cells.last().isEmpty()) << lines[i].toStdString();  // status: connected
    }
  };
  const cli_result r = run({"monitor", "--port", "COM5", "--addr", "1", "--interval", "0.2", "--count", "3"});
  ASSERT_EQ(r.code, 0) << r;
  check(r.out.split('\n', Qt::SkipEmptyParts));

  // With -o, rows go to the file and standard output stays empty. Device 3 is checked with the
  // same rules.
  const cli_result l =
      run({"monitor", "--port", pty(), "--addr", "3", "--interval", "0.2", "--count", "3", "-o", file("log.csv")});
  ASSERT_EQ(l.code, 0) << l;
  EXPECT_TRUE(l.out.isEmpty());
  QFile log(file("log.csv"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  check(QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts));
}

TEST_F(CliBus, MonitorNamesTheErrorFlagsAsTheStatusPageCaptionsThem) {
  ASSERT_TRUE(sim_.ok("errors 2 72"));  // bits 3 and 6 of register 5
  // A single --json cycle prints one object, not an array.
  const cli_result r = run({"monitor", "--port", "COM5", "--addr", "2", "--count", "1", "--json"});
  ASSERT_EQ(r.code, 0) << r;
  const QJsonObject row = json_of(r).object();
  EXPECT_EQ(row["errors"].toArray().size(), 2) << r;
  EXPECT_EQ(row["error_memory"].toArray().size(), 2) << r;  // the memory collects the flags
  for (const QJsonValue v : row["errors"].toArray()) EXPECT_FALSE(v.toString().isEmpty()) << r;
  EXPECT_EQ(row["alarms"].toArray().size(), 4);
  EXPECT_TRUE(row["alarms"].toArray()[3].isNull()) << r;  // a VAQ21 has three alarms
  EXPECT_EQ(row["output_unit"].toString(), "mA");

  // Both the current flags and the error memory are cleared before the second run.
  ASSERT_TRUE(sim_.ok("errors 2 0"));
  ASSERT_TRUE(sim_.ok("errmem 2 0"));
  const cli_result clean = run({"monitor", "--port", "COM5", "--addr", "2", "--count", "1", "--json"});
  EXPECT_TRUE(json_of(clean)["errors"].toArray().isEmpty()) << clean;
}

// run() cannot stop a process from outside, so this test sets XDG_CONFIG_HOME itself, as run()
// does.
TEST_F(CliBus, MonitorWithoutCountRunsUntilItIsAskedToEnd) {
  QProcess p;
  p.setProgram(cli_binary());
  p.setArguments({"monitor", "--port", "COM5", "--addr", "2", "--interval", "0.1", "-o", file("endless.csv")});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_CONFIG_HOME", cfg());
  p.setProcessEnvironment(env);
  p.start();
  ASSERT_TRUE(p.waitForStarted(5000));
  QFile log(file("endless.csv"));
  // Waits up to 100 × 50 ms = 5 s for at least 200 bytes of log, enough for the header and some
  // rows.
  for (int i = 0; i < 100 && (!log.exists() || log.size() < 200); ++i) QThread::msleep(50);
  // terminate() asks the process to end. A normal exit with code 0 shows the tool handles that
  // request and closes the log instead of being killed.
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QStringList rows = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_GE(rows.size(), 2);
  // Every data row ends with a separator, meaning an empty status (connected).
  for (const QString& row : rows)
    EXPECT_TRUE(row.endsWith(',') || row.endsWith(';') || row.startsWith("time")) << row.toStdString();
}

TEST_F(CliBus, MonitorGoesOffLineWhenTheDeviceStopsAnswering) {
  // No device answers at address 9. The monitor must stop and exit 1 instead of running all ten
  // cycles.
  const cli_result r = run({"monitor", "--port", "COM5", "--addr", "9", "--interval", "0.05", "--count", "10"});
  EXPECT_EQ(r.code, 1) << r;
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 5) << r;  // header and four failed cycles
  EXPECT_TRUE(r.one_line_error()) << r;
}

// Bad input: a clear one-line error, a non-zero exit, no crash, no hang, no file left behind.
TEST_F(CliBus, BadInputIsRefusedWithOneLine) {
  const QString good = read_first();
  // The files below are used as inputs that must be refused: a damaged file, a container with a
  // good checksum but a bad value, and a folder named like a file.
  QFile damaged(file("damaged.vaq"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(
      "\xFE|not a configuration\x1A"
      "12345");
  damaged.close();
  // A container with a good checksum and a parameter that is no number.
  QByteArray payload = "\xFE|x|412|4|0||||||||";
  for (int i = 0; i < 139; ++i) payload += "1|";
  payload += "x|";
  ASSERT_TRUE(write_sum_file(file("bad_value.vaq"), QString::fromLatin1(payload)));
  ASSERT_TRUE(QDir().mkpath(file("folder.vaq")));
  // The log is cleared after read_first, so the check at the end sees only writes from the rows
  // below.
  sim_.clear_log();

  struct row {
    QStringList args;
    const char* says;  // part of the error line
    const char* not_made;  // a file that must not exist afterwards ("" none)
  };
  // Never created. The check after the loop shows no command made this folder.
  const QString missing_dir = file("no/such/folder");
  const row rows[] = {
      {{"read", "--port", "COM200", "--addr", "1", "-o", file("a.vaq")}, "COM200", "a.vaq"},
      {{"read", "--port", "/dev/no-such-tty", "--addr", "1", "-o", file("b.vaq")}, "no-such-tty", "b.vaq"},
      {{"read", "--port", "ttyUSB0", "--addr", "1", "-o", file("c.vaq")}, "unknown port name", "c.vaq"},
      {{"read", "--port", "COM5", "--addr", "0", "-o", file("d.vaq")}, "address 0", "d.vaq"},
      {{"read", "--port", "COM5", "--addr", "248", "-o", file("e.vaq")}, "address 248", "e.vaq"},
      {{"read", "--port", "COM5", "--addr", "9", "-o", file("f.vaq")}, "9", "f.vaq"},
      {{"read", "--port", "COM5", "--addr", "1", "-o", missing_dir + "/g.vaq"}, "does not exist", ""},
      {{"scan", "--port", "COM200", "--to", "2"}, "COM200", ""},
      {{"monitor", "--port", "COM200", "--addr", "1", "--count", "2", "-o", file("o.csv")}, "COM200", "o.csv"},
      {{"diff", good, "dev:COM200:1"}, "COM200", ""},
      {{"scan", "--port", "COM5", "--from", "0"}, "address 0", ""},
      {{"scan", "--port", "COM5", "--to", "248"}, "address 248", ""},
      {{"scan", "--port", "COM5", "--from", "9", "--to", "3"}, "before", ""},
      {{"monitor", "--port", "COM5", "--addr", "1", "--interval", "fast"}, "seconds", ""},
      {{"monitor", "--port", "COM5", "--addr", "1", "--count", "3", "-o", missing_dir + "/log.csv"},
       "does not exist",
       ""},
      {{"export", file("nothing.vaq"), "-o", file("i.csv")}, "no such file", "i.csv"},
      {{"export", file("folder.vaq"), "-o", file("j.csv")}, "folder", "j.csv"},
      {{"export", file("damaged.vaq"), "-o", file("k.csv")}, "damaged", "k.csv"},
      {{"export", file("bad_value.vaq"), "-o", file("l.csv")}, "damaged", "l.csv"},
      {{"export", good, "-o", missing_dir + "/m.csv"}, "does not exist", ""},
      {{"diff", good, file("damaged.vaq")}, "damaged", ""},
      {{"diff", good, "dev:COM5:0"}, "address 0", ""},
      {{"program", "--port", "COM5", "--addr", "1", file("damaged.vaq"), "--yes"}, "damaged", ""},
      {{"program", "--port", "COM5", "--addr", "1-248", good, "--yes"}, "address 248", ""},
      {{"program", "--port", "COM5", "--addr", "1,2", good}, "--yes", ""},
      {{"frobnicate"}, "unknown command", ""},
      {{"scan", "--port", "COM5", "--speed", "9600"}, "unknown option", ""},
      {{"read", "--port", "COM5", "-o", file("n.vaq")}, "--addr", "n.vaq"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.join(' ').toStdString());
    // The 20 s limit turns a hang into a failed row instead of the suite's 60 s default. A hung
    // run reports code -1, which fails the next checks.
    const cli_result got = run(r.args, 20000);
    EXPECT_FALSE(got.crashed) << got;
    // Exit code 2 marks usage errors such as an unknown command or option. Code 1 marks failures
    // of the run itself.
    EXPECT_TRUE(got.code == 1 || got.code == 2) << got;
    EXPECT_TRUE(got.one_line_error()) << got;
    EXPECT_TRUE(got.err.contains(QString::fromLatin1(r.says))) << got;
    // An empty not_made means the row has no file to check.
    if (*r.not_made) {
      EXPECT_FALSE(QFileInfo::exists(file(QString::fromLatin1(r.not_made))));
    }
  }
  EXPECT_FALSE(QFileInfo::exists(missing_dir));
  // Nothing was written to any device, least of all by the programming without --yes.
  EXPECT_TRUE(writes().empty());
}

// Uses the plain fixture, so no simulator runs. The help text must name every command and the
// --yes and --json options.
TEST_F(CliTest, HelpAndVersion) {
  cli_result r = run({"--help"});
  EXPECT_EQ(r.code, 0);
  for (const char* cmd : {"ports", "scan", "read", "program", "diff", "export", "report", "monitor", "--yes", "--json"})
    EXPECT_TRUE(r.out.contains(QString::fromLatin1(cmd))) << cmd;
  r = run({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.out.startsWith("korvalis8-cli 8.")) << r;
  // No arguments at all is a usage error: exit code 2 with a one-line message.
  r = run({});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.one_line_error()) << r;
}

}  // namespace
}  // namespace kvl::test
