// korvalis8-cli over each kind of link the simulator serves: its pseudo-terminal, a transparent
// serial-to-Ethernet gateway (RTU frames over TCP) and a Modbus TCP gateway. The same commands
// must give the same files and results whichever way the bus is reached.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cli_fixture.h"
#include "storage/sum_file.h"

namespace kvl::test {
namespace {

const std::vector<std::string> kLinkBus = {
    "addr=1,model=VAQ21,serial=11111111,tag=KESSEL%201,text=Erster%20Kessel",
    "addr=2,model=VAQ21,serial=22222222,tag=KESSEL%202",
    "addr=4,model=VAQ21,serial=44444444,tag=KESSEL%204",
    "addr=3,model=QOR21,serial=33333333,tag=PUMPE",
};

enum class link { line, tcp_rtu, mbtcp };

std::string link_name(const ::testing::TestParamInfo<link>& i) {
  switch (i.param) {
    case link::line:
      return "SerialLine";
    case link::tcp_rtu:
      return "RtuOverTcp";
    case link::mbtcp:
      return "ModbusTcp";
  }
  return "?";
}

// A loopback port nobody listens on (bound and given back at once).
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

class CliLinks : public CliTest, public ::testing::WithParamInterface<link> {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    const SimGateways both;
    ASSERT_TRUE(start_sim(kLinkBus, &both));
  }
  QString port() const {
    switch (GetParam()) {
      case link::line:
        return pty();
      case link::tcp_rtu:
        return tcp_rtu();
      case link::mbtcp:
        return mbtcp();
    }
    return {};
  }
  // The requests the devices saw came the way this link goes.
  std::string via() const {
    return GetParam() == link::line ? "line" : GetParam() == link::tcp_rtu ? "tcp-rtu" : "mbtcp";
  }
};

// Catches: a link that loses or reorders words (the file would differ from the device), a
// framing that takes another request's answer, a read-back compare that passes without reading.
TEST_P(CliLinks, ScanReadProgramDiffExportMonitor) {
  sim_.clear_log();
  // Scan: each device once.
  const cli_result scan = run({"scan", "--port", port(), "--from", "1", "--to", "5", "--pause", "0", "--json"});
  ASSERT_EQ(scan.code, 0) << scan;
  const QJsonArray found = QJsonDocument::fromJson(scan.out.toUtf8()).array();
  ASSERT_EQ(found.size(), 4) << scan;
  EXPECT_EQ(found[2].toObject()["model"].toString(), "QOR21");
  EXPECT_EQ(found[3].toObject()["serial"].toString(), "44444444");

  // Read: the file holds the device's registers.
  const cli_result read = run({"read", "--port", port(), "--addr", "1", "-o", files()});
  ASSERT_EQ(read.code, 0) << read;
  const QString f = read.out.trimmed();
  EXPECT_EQ(f, file("VAQ21_11111111.vaq"));
  ASSERT_FALSE(read_sum_file(f).isEmpty());

  // Program into three devices that differ from the file (device 1 since it was read), each
  // read back.
  const int alarm = sim_.regs(1, 1109)[0];
  ASSERT_TRUE(sim_.ok("set 1 1109 777"));
  ASSERT_TRUE(sim_.ok("set 2 1109 555"));
  ASSERT_TRUE(sim_.ok("set 4 1109 444"));
  const cli_result prog = run({"program", "--port", port(), "--addr", "1,2,4", "--yes", "--json", f});
  ASSERT_EQ(prog.code, 0) << prog;
  const QJsonArray devs = QJsonDocument::fromJson(prog.out.toUtf8())["devices"].toArray();
  ASSERT_EQ(devs.size(), 3) << prog;
  for (const QJsonValue d : devs) {
    EXPECT_EQ(d.toObject()["result"].toString(), "ok") << prog;
    EXPECT_GT(d.toObject()["compared"].toInt(), 50) << prog;
  }
  for (int a : {1, 2, 4}) EXPECT_EQ(sim_.regs(a, 1109), std::vector<int>{alarm}) << a;

  // Diff: the device equals the file it was programmed from, and differs after a change.
  cli_result d = run({"diff", QStringLiteral("dev:%1:1").arg(port()), f});
  EXPECT_EQ(d.code, 0) << d;
  ASSERT_TRUE(sim_.ok("set 1 1109 " + std::to_string(alarm + 250)));
  d = run({"diff", f, QStringLiteral("dev:%1:1").arg(port())});
  EXPECT_EQ(d.code, 1) << d;
  EXPECT_TRUE(d.out.contains("Alarmwert")) << d;

  // Export of the device lists what the export of its file lists.
  ASSERT_TRUE(sim_.ok("set 1 1109 " + std::to_string(alarm)));
  const cli_result from_file = run({"export", f, "-o", "-"});
  const cli_result from_dev = run({"export", QStringLiteral("dev:%1:1").arg(port()), "-o", "-"});
  ASSERT_EQ(from_dev.code, 0) << from_dev;
  EXPECT_EQ(from_dev.out_bytes, from_file.out_bytes);

  // Monitor: three rows with rising times.
  const cli_result mon = run({"monitor", "--port", port(), "--addr", "3", "--interval", "0.2", "--count", "3"});
  ASSERT_EQ(mon.code, 0) << mon;
  const QStringList rows = mon.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 4) << mon;
  QDateTime last;
  for (int i = 1; i < 4; ++i) {
    const QDateTime t = QDateTime::fromString(rows[i].split(rows[0][4])[0], Qt::ISODateWithMs);
    ASSERT_TRUE(t.isValid()) << mon;
    if (last.isValid()) {
      EXPECT_GT(t, last);
    }
    last = t;
    EXPECT_TRUE(rows[i].split(rows[0][4]).last().isEmpty()) << mon;  // connected
  }

  // Every request went the way of this link.
  const auto log = sim_.log();
  ASSERT_FALSE(log.empty());
  for (const SimLogEntry& e : log) EXPECT_EQ(e.via, via()) << e.seq;
}

INSTANTIATE_TEST_SUITE_P(EachLink, CliLinks, ::testing::Values(link::line, link::tcp_rtu, link::mbtcp), link_name);

// Catches: a dead gateway or one that drops the connection mid-answer ending in a hang, a
// partial file, or a "success".
TEST_F(CliTest, NetworkFailuresEndWithOneLineAndNoFile) {
  const SimGateways both;
  ASSERT_TRUE(start_sim(kLinkBus, &both));
  const QString nobody = QStringLiteral("127.0.0.1:%1").arg(free_port());
  struct row {
    QStringList args;
    const char* fault;  // injected before the run ("" none)
    QString says;  // part of the error line
    const char* not_made;
  };
  const row rows[] = {
      {{"read", "--port", "tcp:" + nobody, "--addr", "1", "-o", file("a.vaq")}, "", nobody, "a.vaq"},
      {{"read", "--port", "mbtcp:" + nobody, "--addr", "1", "-o", file("b.vaq")}, "", nobody, "b.vaq"},
      {{"read", "--port", "tcp:no-such-host.invalid:502", "--addr", "1", "-o", file("c.vaq")},
       "",
       "no-such-host.invalid",
       "c.vaq"},
      {{"read", "--port", "tcp:127.0.0.1:0", "--addr", "1", "-o", file("d.vaq")}, "", "0", "d.vaq"},
      {{"read", "--port", tcp_rtu(), "--addr", "1", "-o", file("e.vaq")}, "fault * close_mid_answer", "", "e.vaq"},
      {{"read", "--port", mbtcp(), "--addr", "1", "-o", file("f.vaq")}, "fault * close_mid_answer", "", "f.vaq"},
      {{"read", "--port", mbtcp(), "--addr", "9", "-o", file("g.vaq")}, "", "9", "g.vaq"},
      {{"monitor", "--port", "tcp:" + nobody, "--addr", "1", "--count", "2", "-o", file("h.csv")}, "", nobody, "h.csv"},
      {{"scan", "--port", "mbtcp:" + nobody, "--to", "2"}, "", nobody, ""},
      {{"read", "--port", mbtcp(), "--addr", "1", "--answer-timeout", "0", "-o", file("i.vaq")},
       "",
       "answer-timeout",
       "i.vaq"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.args.join(' ').toStdString());
    if (*r.fault) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    const cli_result got = run(r.args, 30000);
    EXPECT_FALSE(got.crashed) << got;
    EXPECT_TRUE(got.code == 1 || got.code == 2) << got;
    EXPECT_TRUE(got.one_line_error()) << got;
    EXPECT_TRUE(got.err.contains(r.says)) << got;
    if (*r.not_made) {
      EXPECT_FALSE(QFileInfo::exists(file(QString::fromLatin1(r.not_made))));
    }
    if (*r.fault) {
      ASSERT_TRUE(sim_.ok("fault * clear"));
    }
  }
  // A gateway that dropped the connection in one run does not stop the next run.
  ASSERT_TRUE(sim_.ok("fault * close_mid_answer count=1"));
  run({"read", "--port", mbtcp(), "--addr", "1", "-o", file("j.vaq")});
  QFile::remove(file("j.vaq"));
  const cli_result again = run({"read", "--port", mbtcp(), "--addr", "1", "-o", file("j.vaq")});
  EXPECT_EQ(again.code, 0) << again;
  EXPECT_TRUE(QFileInfo::exists(file("j.vaq")));
}

}  // namespace
}  // namespace kvl::test
