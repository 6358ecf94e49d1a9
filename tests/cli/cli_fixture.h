#pragma once
// Runs the real korvalis8-cli as a process in a private configuration folder and current
// directory, against the simulator holding several devices on a pseudo-terminal that is also
// linked as COM5 of the work directory's ports folder.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "sim_process.h"

namespace kvl::test {

struct cli_result {
  int code = -1;  // exit status; -1 when it crashed or did not end in time
  bool crashed = false;
  QString out;  // standard output read as UTF-8
  QByteArray out_bytes;  // as written (an export to standard output is 8-bit text)
  QString err;
  // Standard error is one line (a single line break, at its end).
  bool one_line_error() const {
    return !err.isEmpty() && err.count(QLatin1Char('\n')) == 1 && err.endsWith(QLatin1Char('\n'));
  }
};

inline QString cli_binary() { return QStringLiteral(KVL_BUILD_DIR "/src/cli/korvalis8-cli"); }

class CliTest : public ::testing::Test {
 protected:
  static constexpr int kCom = 5;

  static void SetUpTestSuite() {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "kvl_test_cli";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
  }

  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QDir().mkpath(cfg()));
    ASSERT_TRUE(QDir().mkpath(files()));
  }
  void TearDown() override { sim_.stop(); }

  QString cfg() const { return tmp_.path() + QStringLiteral("/cfg"); }
  QString work() const { return cfg() + QStringLiteral("/Halvorn/Korvalis8"); }
  QString files() const { return tmp_.path() + QStringLiteral("/files"); }
  QString file(const QString& name) const { return files() + QLatin1Char('/') + name; }

  // The simulator with these devices on COM5 of the work directory (and on its TCP gateways
  // when `gateways` is given).
  ::testing::AssertionResult start_sim(const std::vector<std::string>& devices, const SimGateways* gateways = nullptr) {
    std::vector<std::string> args;
    for (const auto& d : devices) args.insert(args.end(), {"--device", d});
    args.insert(args.end(), {"--workdir", work().toStdString(), "--com", std::to_string(kCom)});
    std::string error;
    if (gateways ? sim_.start(args, *gateways, &error) : sim_.start(args, &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "simulator did not start: " << error;
  }
  QString pty() const { return QString::fromStdString(sim_.pty_path()); }
  // The simulator's gateways as port names ("tcp:127.0.0.1:P", "mbtcp:127.0.0.1:P").
  QString tcp_rtu() const {
    return QStringLiteral("tcp:%1:%2").arg(QString::fromStdString(sim_.tcp_rtu().host)).arg(sim_.tcp_rtu().port);
  }
  QString mbtcp() const {
    return QStringLiteral("mbtcp:%1:%2").arg(QString::fromStdString(sim_.mbtcp().host)).arg(sim_.mbtcp().port);
  }

  // Runs korvalis8-cli; standard input is no terminal (an empty pipe).
  cli_result run(const QStringList& args, int timeout_ms = 60000) {
    QProcess p;
    p.setProgram(cli_binary());
    p.setArguments(args);
    p.setWorkingDirectory(files());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), cfg());
    p.setProcessEnvironment(env);
    p.start();
    cli_result r;
    if (!p.waitForStarted(10000)) return r;
    p.closeWriteChannel();
    if (!p.waitForFinished(timeout_ms)) {
      p.kill();
      p.waitForFinished(2000);
      r.err = QStringLiteral("<did not end within %1 ms>").arg(timeout_ms);
      return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = r.crashed ? -1 : p.exitCode();
    r.out_bytes = p.readAllStandardOutput();
    r.out = QString::fromUtf8(r.out_bytes);
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  // Function-16 requests the simulator saw (address, start) since its log was cleared.
  std::vector<std::pair<int, int>> writes() {
    std::vector<std::pair<int, int>> w;
    for (const auto& e : sim_.log())
      if (e.fn == 16) w.emplace_back(e.addr, e.start);
    return w;
  }

  QTemporaryDir tmp_;
  SimProcess sim_;
};

inline std::ostream& operator<<(std::ostream& os, const cli_result& r) {
  return os << "exit " << r.code << "\nstdout:\n" << r.out.toStdString() << "stderr:\n" << r.err.toStdString();
}

}  // namespace kvl::test
