#include "storage/sum_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kvl {

namespace {

constexpr char kEndMarker = 0x1A;

void default_error_report(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

file_error_hook_t& error_hook() {
  static file_error_hook_t hook = default_error_report;
  return hook;
}

QString error_text(const QString& path, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what);
}

}  // namespace

file_error_hook_t set_file_error_hook(file_error_hook_t hook) {
  file_error_hook_t old = error_hook();
  error_hook() = hook ? std::move(hook) : file_error_hook_t(default_error_report);
  return old;
}

void report_file_error(const QString& text) { error_hook()(text); }

std::int32_t sum_checksum(QStringView payload) {
  std::uint32_t sum = 0;
  for (QChar c : payload) sum += std::uint32_t(c.unicode() ^ 0x5555u);
  return std::int32_t(sum);
}

bool fits_sum_file(QStringView payload) {
  for (QChar c : payload)
    if (c.unicode() > 0xFF) return false;
  return true;
}

QByteArray encode_sum_file(QStringView payload) {
  QByteArray out;
  out.reserve(payload.size() + 12);
  for (QChar c : payload) out.append(char(c.unicode() & 0xFF));
  out.append(kEndMarker);
  out.append(QByteArray::number(sum_checksum(payload)));
  return out;
}

namespace {

// A plain signed decimal number that fits 32 bits: optional "-", then digits, nothing else.
bool parse_checksum(const char* p, const char* end, std::int32_t& value) {
  bool negative = false;
  if (p != end && *p == '-') {
    negative = true;
    ++p;
  }
  if (p == end) return false;
  std::int64_t v = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    if (v > std::int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = std::int32_t(v);
  return true;
}

}  // namespace

bool decode_sum_file(const QByteArray& bytes, QString& payload) {
  payload.clear();
  const qsizetype p = bytes.indexOf(kEndMarker);
  if (p < 0) return false;
  std::int32_t stored = 0;
  if (!parse_checksum(bytes.constData() + p + 1, bytes.constData() + bytes.size(), stored))
    return false;
  std::uint32_t sum = 0;
  for (qsizetype i = 0; i < p; ++i) sum += std::uint32_t(std::uint8_t(bytes[i]) ^ 0x5555u);
  if (std::int32_t(sum) != stored) return false;
  payload = QString::fromLatin1(bytes.constData(), p);
  return true;
}

QString read_sum_file(const QString& path) {
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return {};
  if (!info.isFile()) {
    report_file_error(error_text(path, QStringLiteral("Is not a regular file")));
    return {};
  }
  if (info.size() > kMaxSumFileBytes) {
    report_file_error(error_text(path, QStringLiteral("File too large (%1 bytes)").arg(info.size())));
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    report_file_error(error_text(path, file.errorString()));
    return {};
  }
  // Read in pieces, so a file that grows while it is read cannot make us swallow more than
  // the limit.
  QByteArray bytes;
  bytes.reserve(qsizetype(info.size()));
  char chunk[65536];
  for (;;) {
    const qint64 n = file.read(chunk, sizeof chunk);
    if (n < 0) {
      report_file_error(error_text(path, file.errorString()));
      return {};
    }
    if (n == 0) break;
    bytes.append(chunk, qsizetype(n));
    if (bytes.size() > kMaxSumFileBytes) {
      report_file_error(error_text(path, QStringLiteral("File too large")));
      return {};
    }
  }
  QString payload;
  decode_sum_file(bytes, payload);
  return payload;
}

namespace {

QString system_text(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The file a write lands in: symbolic links followed, so a linked file is replaced, not its link.
QString final_target(const QString& path) {
  QFileInfo info(path);
  for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) info.setFile(info.symLinkTarget());
  return info.filePath();
}

// Creates an unused hidden file beside `target`, exclusively, with 0666 less the umask.
int create_temp_beside(const QByteArray& target, QByteArray& temp) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : target.left(slash == 0 ? 1 : slash);
  const QByteArray base = slash < 0 ? target : target.mid(slash + 1);
  for (int attempt = 0; attempt < 64; ++attempt) {
    temp = dir + (dir.endsWith('/') ? "." : "/.") + base + '.' +
           QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_all(int fd, const QByteArray& bytes) {
  for (qsizetype done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += qsizetype(n);
  }
  return true;
}

// Makes the rename itself durable. A failure here cannot be undone any more and is not one of
// the write: the new content is in place.
void sync_folder(const QByteArray& target) {
  const qsizetype slash = target.lastIndexOf('/');
  const QByteArray dir = slash < 0 ? QByteArray(".") : target.left(slash == 0 ? 1 : slash);
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
  const auto fail = [error](int err) {
    if (error) *error = system_text(err);
    return false;
  };
  if (path.isEmpty()) return fail(ENOENT);
  const QByteArray target = QFile::encodeName(final_target(path));
  struct stat old {};
  const bool exists = ::stat(target.constData(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return fail(EISDIR);
  if (exists && ::access(target.constData(), W_OK) != 0) return fail(errno);

  QByteArray temp;
  const int fd = create_temp_beside(target, temp);
  if (fd < 0) return fail(errno);
  int err = 0;
  if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
  if (err == 0 && !write_all(fd, bytes)) err = errno;
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.constData(), target.constData()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.constData());
    return fail(err);
  }
  sync_folder(target);
  return true;
}

bool write_sum_file(const QString& path, const QString& payload) {
  if (!fits_sum_file(payload)) {
    report_file_error(error_text(
        path, QStringLiteral("The text holds characters that this file cannot store; file not written")));
    return false;
  }
  QString why;
  if (!write_file_atomically(path, encode_sum_file(payload), &why)) {
    report_file_error(error_text(path, why));
    return false;
  }
  return true;
}

QString next_field(QString& text, QStringView separator) {
  if (text.isEmpty()) return {};
  const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
  QString field;
  if (p < 0) {
    field = std::move(text);
    text.clear();
  } else {
    field = text.left(p);
    text.remove(0, p + separator.size());
  }
  return field;
}

}  // namespace kvl
