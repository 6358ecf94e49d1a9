#pragma once
// Shared set-up of the fuzz drivers: messages and file errors go nowhere, so a run prints
// only what the sanitizers and libFuzzer report.
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/user_messages.h"
#include "storage/sum_file.h"

namespace kvl::fuzz {

inline int quiet_messages(int /*form*/, const QString& /*msg*/) { return kDlgCancel; }

inline void quiet_setup() {
  static const bool done = [] {
    set_message_handler(&quiet_messages);
    set_file_error_hook([](const QString&) {});
    return true;
  }();
  (void)done;
}

// A private scratch folder for drivers that go through files (removed at exit).
inline const QString& scratch_dir() {
  static const QString dir = [] {
    QString d = QDir::tempPath() + QStringLiteral("/kvl_fuzz_%1").arg(::getpid());
    QDir().mkpath(d);
    std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/kvl_fuzz_%1").arg(::getpid())).removeRecursively(); });
    return d;
  }();
  return dir;
}

inline QByteArray bytes_of(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Aborts with a message: an invariant of the code under test does not hold.
[[noreturn]] inline void invariant_failed(const char* what) {
  std::fprintf(stderr, "invariant failed: %s\n", what);
  std::abort();
}

}  // namespace kvl::fuzz
