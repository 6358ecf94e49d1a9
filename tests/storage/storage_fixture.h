#pragma once
// A private per-user folder for every test: HOME and XDG_CONFIG_HOME point into a temporary
// folder, so nothing touches the real home. File errors are collected instead of printed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <optional>

#include "storage/startup_log.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"

namespace kvl::test {

// Lets the "disk fill up" at `bytes`: caps the size of files this process writes and ignores
// SIGXFSZ, so an oversized write fails instead of ending the program. The caller restores the
// limit it saved with getrlimit(RLIMIT_FSIZE).
inline void limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit lim{};
  ::getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &lim);
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    saved_home_ = saved_env("HOME");
    saved_xdg_ = saved_env("XDG_CONFIG_HOME");
    config_ = tmp_.path() + "/config";
    qputenv("HOME", (tmp_.path() + "/home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config_.toLocal8Bit());
    saved_hook_ = set_file_error_hook([this](const QString& t) { errors_ << t; });
    work_dir.clear();
    startup_log.clear();
  }
  void TearDown() override {
    set_file_error_hook(saved_hook_);
    restore_env("HOME", saved_home_);
    restore_env("XDG_CONFIG_HOME", saved_xdg_);
  }

  // Creates the default work directory ("\Halvorn\Korvalis8") and returns its path.
  QString make_work_dir() {
    work_dir.clear();
    EXPECT_TRUE(create_work_dir());
    return config_ + "/Halvorn/Korvalis8";
  }

  static QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
  }
  static void put_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
  }

  QTemporaryDir tmp_;
  QString config_;
  QStringList errors_;

 private:
  static std::optional<QByteArray> saved_env(const char* name) {
    if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
    return qgetenv(name);
  }
  static void restore_env(const char* name, const std::optional<QByteArray>& value) {
    if (value)
      qputenv(name, *value);
    else
      qunsetenv(name);
  }
  std::optional<QByteArray> saved_home_, saved_xdg_;
  file_error_hook_t saved_hook_;
};

}  // namespace kvl::test
