// Language packs: reading, checking and taking over a pack; the basic-language export; the
// checksum writer used by translators.
#include "texts/lang_pack.h"

#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

#include <sys/stat.h>

#include "texts/text_table.h"

namespace kvl {

namespace {

// Line break used in the start-up log lines and after every line written to a pack file.
const QString kCrLf = QStringLiteral("\r\n");

// Accepts eight hex digits in either case; check_pack_lines compares upper case exactly, so this
// only recognises where a checksum line sits.
bool is_checksum_like(const QString& line) {
  if (line.size() != 8) return false;
  return std::all_of(line.begin(), line.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  });
}

struct t_read_result {
  bool ok = false;
  QByteArray bytes;
  QString error;  // system error text or our own reason, without trailing punctuation
};

// Reads a whole regular file of at most kMaxPackBytes bytes.
t_read_result read_pack_file(const QString& path) {
  t_read_result r;
  // Only regular files: opening a FIFO or a device would block or never end.
  struct stat st {};
  // A failing stat falls through, so the open below supplies the system's error text for a missing
  // file.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
    r.error = S_ISDIR(st.st_mode) ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
    return r;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    r.error = f.errorString();
    return r;
  }
  // Reached only when stat failed but open succeeded; a sequential device cannot be size-checked.
  if (f.isSequential()) {
    r.error = QStringLiteral("Not a regular file");
    return r;
  }
  if (f.size() > kMaxPackBytes) {
    r.error = QStringLiteral("File too large (%1 bytes)").arg(f.size());
    return r;
  }
  // One byte more than the limit is asked for, so a file that grew after the size check is caught
  // by the test below.
  r.bytes = f.read(kMaxPackBytes + 1);
  if (f.error() != QFileDevice::NoError) {
    r.error = f.errorString();
    return r;
  }
  if (r.bytes.size() > kMaxPackBytes) {  // grew while being read
    r.error = QStringLiteral("File too large");
    return r;
  }
  r.ok = true;
  return r;
}

// Writes bytes to `path` through a temporary file beside it, renamed over the old one.
QStringList current_texts() {
  // The texts as currently loaded, in row order, for the basic-language export.
  QStringList texts;
  texts.reserve(kTextRows);
  for (const QString& t : lbl_txt) texts << t;
  return texts;
}

}  // namespace

std::uint32_t pack_checksum(const QStringList& text_lines) {
  std::uint32_t sum = 0;
  for (qsizetype a = 0; a < text_lines.size(); ++a) {
    const QString& line = text_lines[a];
    for (qsizetype i = 1; i <= line.size(); ++i) {
      const std::uint32_t factor = static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(i);
      sum += static_cast<std::uint32_t>(line[i - 1].unicode()) ^ factor;
    }
  }
  return sum;
}

// QString::arg writes lower-case hex, hence toUpper; 0x80 becomes "00000080". A 32-bit value never
// needs more than eight digits.
QString format_pack_checksum(std::uint32_t sum) {
  return QStringLiteral("%1").arg(sum, 8, 16, QLatin1Char('0')).toUpper();
}

// Decodes two bytes per character, low byte first; empty input gives ok with no lines.
t_pack_split split_pack_bytes(const QByteArray& bytes) {
  t_pack_split r;
  if (bytes.size() % 2 != 0) return r;
  qsizetype pos = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
    pos = 2;
  QString text;
  text.resize((bytes.size() - pos) / 2);
  for (qsizetype k = 0; k < text.size(); ++k)
    text[k] = QChar(qFromLittleEndian<quint16>(bytes.constData() + pos + 2 * k));

  qsizetype start = 0;
  for (qsizetype k = 0; k < text.size(); ++k) {
    const QChar c = text[k];
    if (c != u'\r' && c != u'\n') continue;
    r.lines << text.mid(start, k - start);
    // A CR directly followed by LF is one break, so "a CR CR b" gives "a", "", "b", while "a CR LF
    // b" gives "a", "b".
    if (c == u'\r' && k + 1 < text.size() && text[k + 1] == u'\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) r.lines << text.mid(start);
  r.ok = true;
  return r;
}

pack_status check_pack_lines(const QStringList& lines) {
  if (lines.size() != kPackLines) return pack_status::count_mismatch;
  const QStringList texts = lines.mid(0, kTextRows);
  // The sum covers the first kTextRows lines and must equal the following line exactly, so a
  // lower-case checksum line fails.
  if (format_pack_checksum(pack_checksum(texts)) != lines[kTextRows]) return pack_status::checksum_bad;
  return pack_status::ok;
}

bool load_language_pack(const QString& path, QString& log) {
  const t_read_result rd = read_pack_file(path);
  if (!rd.ok) {
    log += rd.error + QLatin1String(kLogPackReadFailedSuffix) + kCrLf;
    return false;
  }
  const t_pack_split sp = split_pack_bytes(rd.bytes);
  if (!sp.ok) {
    log += QStringLiteral("Odd number of bytes, no UTF-16 text") + QLatin1String(kLogPackReadFailedSuffix) + kCrLf;
    return false;
  }
  switch (check_pack_lines(sp.lines)) {
    case pack_status::count_mismatch:
      log += QLatin1String(kLogPackCountMismatch) + kCrLf;
      return false;
    case pack_status::checksum_bad:
      log += QLatin1String(kLogPackChecksumBad) + kCrLf;
      return false;
    case pack_status::ok:
      break;
  }
  // The copy happens only after every check passed, so a rejected pack never leaves lbl_txt partly
  // replaced.
  for (int k = 0; k < kTextRows; ++k) lbl_txt[k] = sp.lines[k];
  return true;
}

QString find_language_pack(const QString& dir) {
  QDir d(dir);
  QStringList names = d.entryList({QLatin1String(kLanguagePackPattern)}, QDir::Files | QDir::Hidden, QDir::Unsorted);
  if (names.isEmpty()) return {};
  // The listing is unsorted, so names are ordered case-insensitively with a case-sensitive
  // tie-break: "A.lngpack" comes before "a.lngpack", which comes before "b.lngpack".
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int ci = a.compare(b, Qt::CaseInsensitive);
    return ci != 0 ? ci < 0 : a < b;
  });
  return d.filePath(names.front());
}

QString load_startup_language(const QString& dir) {
  QString log;
  const QString pack = find_language_pack(dir);
  if (pack.isEmpty())
    log += QLatin1String(kLogPackNotFound) + kCrLf;
  else
    load_language_pack(pack, log);
  return log;
}

QByteArray pack_file_bytes(const QStringList& texts, const QString& checksum_line) {
  QByteArray out;
  // Character estimate: checksum line, one CR LF per text plus one for the checksum line, and all
  // texts; bytes are two per character plus the two-byte mark.
  qsizetype chars = checksum_line.size() + 2 * (texts.size() + 1);
  for (const QString& t : texts) chars += t.size();
  out.reserve(2 + 2 * chars);
  // FF FE marks UTF-16 little endian; split_pack_bytes skips it when reading.
  out.append('\xFF').append('\xFE');
  auto put = [&out](const QString& s) {
    for (QChar c : s) {
      const quint16 u = c.unicode();
      // Low byte first, matching qFromLittleEndian in split_pack_bytes.
      out.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
    }
  };
  for (const QString& t : texts) put(t + kCrLf);
  put(checksum_line + kCrLf);
  return out;
}

bool save_basic_language(const QString& dir, QString* error) {
  const QString path = QDir(dir).filePath(QLatin1String(kBasicLanguageFile));
  // "00000000" only fills the checksum slot; it gives the 641-line layout that write_pack_checksum
  // accepts and replaces.
  return write_file_atomically(path, pack_file_bytes(current_texts(), QStringLiteral("00000000")), error);
}

bool write_pack_checksum(const QString& path, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const t_read_result rd = read_pack_file(path);
  if (!rd.ok) return fail(rd.error);
  const QByteArray& b = rd.bytes;
  // Byte-order marks of other encodings are refused here with their own messages, since UTF-16
  // decoding would turn such a file into wrong text.
  if (b.startsWith("\xEF\xBB\xBF"))
    return fail(QStringLiteral("The file is stored as UTF-8; save it as UTF-16 little endian (Unicode)"));
  if (b.startsWith("\xFE\xFF"))
    return fail(QStringLiteral("The file is stored as UTF-16 big endian; save it as UTF-16 little endian"));
  const t_pack_split sp = split_pack_bytes(b);
  if (!sp.ok) return fail(QStringLiteral("Odd number of bytes: the file is no UTF-16 little endian text"));
  QStringList lines = sp.lines;
  // A 641-line file loses its last line, which must look like a checksum; a 640-line file whose
  // last line looks like one is refused because a text line then seems to be missing.
  if (lines.size() == kPackLines) {
    if (!is_checksum_like(lines.back()))
      return fail(QStringLiteral("Line 641 must be the checksum line (eight hexadecimal digits), found \"%1\"")
                      .arg(lines.back().left(40)));
    lines.removeLast();
  } else if (lines.size() == kTextRows) {
    if (is_checksum_like(lines.back()))
      return fail(QStringLiteral("Line 640 looks like a checksum line: a text line seems to be missing"));
  } else {
    return fail(QStringLiteral("Expected 640 text lines and a checksum line, found %1 lines").arg(lines.size()));
  }
  const QString sum = format_pack_checksum(pack_checksum(lines));
  QString werr;
  // The file is rebuilt from the parsed lines, so it always ends up with FF FE and CR LF breaks,
  // whatever breaks it had before.
  if (!write_file_atomically(path, pack_file_bytes(lines, sum), &werr)) return fail(werr);
  return true;
}

}  // namespace kvl
