#pragma once
// Helpers of the configuration, export and restore tests: container files written byte by byte
// as the format describes them (independent of the code under test), a recorder of the message
// dialogs, and register sets for every model.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvl::test {

// Container bytes of a payload: one byte per character, 0x1A, then the sum of
// (code XOR 0x5555) over the payload as a signed 32-bit decimal number.
inline QByteArray container_bytes(const QByteArray& payload) {
  std::uint32_t sum = 0;
  for (char c : payload) sum += static_cast<std::uint32_t>(static_cast<unsigned char>(c)) ^ 0x5555u;
  return payload + '\x1A' + QByteArray::number(static_cast<std::int32_t>(sum));
}

// Records every message and question; questions get `answer`.
class MessageLog {
 public:
  MessageLog() {
    log().clear();
    answer() = kDlgConfirm;
    old_ = set_message_handler(&handler);
  }
  ~MessageLog() { set_message_handler(old_); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  static std::vector<std::pair<int, QString>>& log() {
    static std::vector<std::pair<int, QString>> l;
    return l;
  }
  static int& answer() {
    static int a = kDlgConfirm;
    return a;
  }
  // The texts shown, in order.
  static std::vector<QString> texts() {
    std::vector<QString> t;
    for (const auto& m : log()) t.push_back(m.second);
    return t;
  }
  static void clear() { log().clear(); }

 private:
  static int handler(int form, const QString& msg) {
    log().emplace_back(form, msg);
    return form == form_question ? answer() : kDlgConfirm;
  }
  message_handler old_ = nullptr;
};

// Default texts of the messages the file commands show.
inline const QString kText53 = QString::fromUtf8("Parametersatz wiederhergestellt.");
inline const QString kText55 = QString::fromUtf8("Konfigurationsdatei fehlerhaft oder nicht kompatibel.");
inline const QString kText65 = QString::fromUtf8("Wiederherstellungsdatei nicht gefunden. Aktion abgebrochen.");
inline const QString kText66 = QString::fromUtf8("Datei existiert bereit. Überschreiben?");
inline const QString kText67 = QString::fromUtf8("Datei kann nicht überschrieben werden. Funktion abgebrochen.");
inline const QString kText76 =
    QString::fromUtf8("Parameter wurden geändert und die Änderungen nicht gespeichert. Trotzdem fortfahren?");
inline const QString kText77 = QString::fromUtf8("Datei fehlerhaft. Parameter können nicht geladen werden.");

// Parameter count of a model, written out here rather than taken from the table under test.
inline int expected_count(int model) { return model <= 6 ? 140 : 127; }

// A recognisable value for register r of a set: negative ones, large ones and both 32-bit ends.
inline std::int32_t sample_value(int seed, int r) {
  switch (r % 7) {
    case 0:
      return -r * 1000 - seed;
    case 1:
      return INT32_MIN + seed;
    case 2:
      return INT32_MAX - seed;
    case 3:
      return 0;
    default:
      return r * 37 + seed * 101;
  }
}

// Fills the parameter block of dev_regs (all 140 registers) with a set.
inline void fill_params(int seed) {
  for (int r = 0; r < 140; ++r) dev_regs[kParamBase + r] = sample_value(seed, r);
}

// The parameter block text as the format describes it, for the first n registers of dev_regs.
inline QByteArray block_bytes(int n) {
  QByteArray b;
  for (int r = 0; r < n; ++r) b += QByteArray::number(dev_regs[kParamBase + r]) + '|';
  return b;
}

// Makes an existing file impossible to replace: immutable where the file system allows it (works
// for root as well), otherwise its folder read-only. Undone by the destructor. ok() is false when
// neither works here.
class Unreplaceable {
 public:
  explicit Unreplaceable(const QString& path) : path_(path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) ::close(fd);
    if (!immutable_ && ::geteuid() != 0)
      read_only_dir_ = ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0500) == 0;
  }
  ~Unreplaceable() {
    if (immutable_) {
      const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY);
      int flags = 0;
      if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) ::close(fd);
    }
    if (read_only_dir_) ::chmod(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), 0700);
  }
  Unreplaceable(const Unreplaceable&) = delete;
  Unreplaceable& operator=(const Unreplaceable&) = delete;
  bool ok() const { return immutable_ || read_only_dir_; }

 private:
  QString path_;
  bool immutable_ = false;
  bool read_only_dir_ = false;
};

}  // namespace kvl::test
