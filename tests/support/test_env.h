#pragma once
// What the window and simulator tests set up alike: the one application of a test program with
// the program's font, a private XDG_CONFIG_HOME for the lifetime of a fixture, and the
// simulator started with its devices and its line linked as <workdir>/ports/COM<n>.
// Header only: the programs that include it link the window libraries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "sim_process.h"

namespace kvl::test {

// Creates the application of the test program once (it lives for the whole run) and sets the
// program's font, so layouts are measured as the program shows them.
inline void ensure_test_app(const char* program_name) {
  if (!QApplication::instance()) {
    static int argc = 1;
    static std::string arg0;
    arg0 = program_name;
    static char* argv[] = {arg0.data(), nullptr};
    new QApplication(argc, argv);
  }
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(15);
  QApplication::setFont(f);
}

// XDG_CONFIG_HOME pointed into a folder for the lifetime of the object; the earlier value (or
// its absence) comes back afterwards.
class config_home_scope {
 public:
  explicit config_home_scope(const QString& dir)
      : had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), saved_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir.toLocal8Bit());
  }
  ~config_home_scope() {
    if (had_)
      qputenv("XDG_CONFIG_HOME", saved_);
    else
      qunsetenv("XDG_CONFIG_HOME");
  }
  config_home_scope(const config_home_scope&) = delete;
  config_home_scope& operator=(const config_home_scope&) = delete;

 private:
  bool had_;
  QByteArray saved_;
};

// Simulator arguments: the devices, and the line linked as <workdir>/ports/COM<com>.
inline std::vector<std::string> sim_args(const std::vector<std::string>& devices, const QString& workdir, int com,
                                         const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args;
  for (const auto& d : devices) args.insert(args.end(), {"--device", d});
  args.insert(args.end(), {"--workdir", workdir.toStdString(), "--com", std::to_string(com)});
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Starts the simulator with these devices on COM<com>; on failure the result carries the reason.
//   ASSERT_TRUE(start_sim_on(sim, {"addr=1,model=VAQ21"}, dir, 5));
inline ::testing::AssertionResult start_sim_on(SimProcess& sim, const std::vector<std::string>& devices,
                                               const QString& workdir, int com,
                                               const std::vector<std::string>& extra = {}) {
  std::string error;
  if (sim.start(sim_args(devices, workdir, com, extra), &error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "simulator did not start: " << error;
}

}  // namespace kvl::test
