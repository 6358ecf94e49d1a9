/*
 * Stores a text payload as single bytes followed by the end marker 0x1A and a decimal checksum,
 * and reads it back only when the checksum matches. encode_sum_file and decode_sum_file handle the
 * byte layout. write_sum_file refuses payloads with characters above U+00FF and writes atomically.
 * read_sum_file limits the size and returns an empty text for a missing, unreadable or damaged
 * file. Errors pass through one replaceable hook, which writes to stderr by default, and
 * next_field splits a payload at a separator for the readers of these files.
 */
#include "storage/sum_file.h"

#include "core/atomic_file.h"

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
#include <utility>

namespace kvl {

namespace {

constexpr char kEndMarker = 0x1A;

void default_error_report(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
}

file_error_hook_t& error_hook() {
  // A function-local static, so the hook exists before its first use, whichever caller comes
  // first.
  static file_error_hook_t hook = default_error_report;
  return hook;
}

QString error_text(const QString& path, const QString& what) {
  return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), what);
}

}  // namespace

file_error_hook_t set_file_error_hook(file_error_hook_t hook) {
  file_error_hook_t old = error_hook();
  // An empty hook brings back the stderr report rather than leaving nothing to call. The previous
  // hook is returned so a caller can restore it.
  error_hook() = hook ? std::move(hook) : file_error_hook_t(default_error_report);
  return old;
}

void report_file_error(const QString& text) { error_hook()(text); }

std::int32_t sum_checksum(QStringView payload) {
  std::uint32_t sum = 0;
  // Example: the payload "A" (0x41) gives 0x41 ^ 0x5555 = 0x5514, so the checksum is 21780. The
  // unsigned sum may wrap and is returned as a signed value.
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
  // Only the low byte of each character is kept, which is why write_sum_file checks fits_sum_file
  // first.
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
  // An empty field or a lone "-" is not a number.
  if (p == end) return false;
  std::int64_t v = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Allows one past INT32_MAX so that "-2147483648" parses. The range check after the sign then
    // rejects the same digits without "-".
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
  // The first 0x1A ends the payload, so a payload holding 0x1A cannot be read back.
  const qsizetype p = bytes.indexOf(kEndMarker);
  if (p < 0) return false;
  std::int32_t stored = 0;
  // Anything after the marker besides the number, including a line end, makes the file invalid.
  if (!parse_checksum(bytes.constData() + p + 1, bytes.constData() + bytes.size(), stored)) return false;
  std::uint32_t sum = 0;
  // Summing the raw bytes gives the same value sum_checksum gives over the Latin-1 payload.
  for (qsizetype i = 0; i < p; ++i) sum += std::uint32_t(std::uint8_t(bytes[i]) ^ 0x5555u);
  if (std::int32_t(sum) != stored) return false;
  payload = QString::fromLatin1(bytes.constData(), p);
  return true;
}

QString read_sum_file(const QString& path) {
  const QFileInfo info(path);
  // A missing file is not reported; the caller just gets an empty payload.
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
  // A checksum mismatch is not reported; decode_sum_file has left the payload empty.
  decode_sum_file(bytes, payload);
  return payload;
}

bool write_sum_file(const QString& path, const QString& payload) {
  if (!fits_sum_file(payload)) {
    report_file_error(
        error_text(path, QStringLiteral("The text holds characters that this file cannot store; file not written")));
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
  // Example: text "3|1|" with "|" returns "3" and leaves "1|". Once the text is empty, every call
  // returns an empty field, which int_field turns into its fallback.
  if (text.isEmpty()) return {};
  // An empty separator never splits, so the whole remaining text becomes one field.
  const qsizetype p = separator.isEmpty() ? -1 : text.indexOf(separator);
  QString field;
  if (p < 0) {
    field = std::exchange(text, QString());
  } else {
    field = text.left(p);
    text.remove(0, p + separator.size());
  }
  return field;
}

}  // namespace kvl
