/*
 * Maps the "\"-separated work_dir text to a folder below the per-user configuration folder,
 * creates it one level at a time, and reads, writes, tests or removes checksummed container files
 * in it by bare file name. Each call rebuilds the full path from work_dir, so create_work_dir,
 * which normalises that text, decides where later calls go; before it has run, kDefaultWorkDir is
 * used. A file name that is not one plain name, or a bad folder component, gives an empty path:
 * reads then give no content, the file counts as absent or removed, and write_work_file reports
 * it.
 */
#include "storage/work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "storage/sum_file.h"

namespace kvl {

// Set at start-up from the texts; create_work_dir rewrites it to "\" followed by the components it
// kept.
QString work_dir;

namespace {

// Backslash is not tested here because callers have already split at it; bare_file_name rejects it
// on its own.
bool bad_component(const QString& c) {
  return c == QLatin1String(".") || c == QLatin1String("..") || c.contains(QLatin1Char('/')) || c.contains(QChar(0));
}

// The bare file name of a work-directory file name ("\name", "/name" or "name").
QString bare_file_name(const QString& file_name) {
  QString name = file_name;
  if (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  if (name.isEmpty() || name.contains(QLatin1Char('\\')) || bad_component(name)) return {};
  return name;
}

QString work_dir_path() {
  const QString base = app_data_folder();
  if (base.isEmpty()) return {};
  // Before create_work_dir has run, the text is still empty: the default folder then, never
  // the per-user folder itself.
  QStringList parts = work_dir.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  // SkipEmptyParts makes "\A\\B" and "A\B" give the same components, so both lead to base +
  // "/A/B".
  if (parts.isEmpty()) parts = kDefaultWorkDir.split(QLatin1Char('\\'));
  QString path = base;
  for (const QString& c : parts) {
    if (bad_component(c)) return {};
    path += QLatin1Char('/') + c;
  }
  return path;
}

}  // namespace

// Trailing slashes are cut but a lone "/" is kept, so "/home/u/.config/" becomes
// "/home/u/.config".
QString app_data_folder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // A relative setting would depend on the current directory: treated as no folder at all.
  if (folder.isEmpty() || QDir::isRelativePath(folder)) return {};
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

bool create_work_dir() {
  // Only one leading and one trailing backslash are stripped; SkipEmptyParts drops any other empty
  // parts, so "\A\\B\" ends as work_dir "\A\B".
  if (work_dir.startsWith(QLatin1Char('\\'))) work_dir.remove(0, 1);
  if (work_dir.endsWith(QLatin1Char('\\'))) work_dir.chop(1);
  QStringList parts = work_dir.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  // An empty or all-separator text takes the default, and work_dir keeps that default even when a
  // later step returns false.
  if (parts.isEmpty()) {
    work_dir = kDefaultWorkDir;
    parts = work_dir.split(QLatin1Char('\\'));
  }
  for (const QString& c : parts)
    if (bad_component(c)) return false;

  const QString base = app_data_folder();
  if (base.isEmpty()) return false;
  // A fresh account may not have its configuration folder yet; it is made private, as the
  // desktop conventions ask.
  if (!QFileInfo(base).isDir()) {
    if (!QDir().mkpath(base)) return false;
    QFile::setPermissions(base, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  QString path = base;
  for (const QString& c : parts) {
    path += QLatin1Char('/') + c;
    if (QFileInfo(path).isDir()) continue;
    // Levels that already exist are kept; a level that exists as a plain file makes mkdir fail,
    // and the levels made before it stay.
    if (!QDir().mkdir(path)) return false;
  }
  work_dir = QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
  return true;
}

QString work_file_path(const QString& file_name) {
  const QString name = bare_file_name(file_name);
  if (name.isEmpty()) return {};
  const QString dir = work_dir_path();
  if (dir.isEmpty()) return {};
  return dir + QLatin1Char('/') + name;
}

QString read_work_file(const QString& file_name) {
  const QString path = work_file_path(file_name);
  if (path.isEmpty()) return {};
  return read_sum_file(path);
}

bool write_work_file(const QString& file_name, const QString& payload) {
  const QString path = work_file_path(file_name);
  if (path.isEmpty()) {
    report_file_error(QStringLiteral("%1: Cannot form a file name in the work directory").arg(file_name));
    return false;
  }
  return write_sum_file(path, payload);
}

bool work_file_exists(const QString& file_name) {
  const QString path = work_file_path(file_name);
  return !path.isEmpty() && QFileInfo(path).isFile();
}

bool remove_work_file(const QString& file_name) {
  const QString path = work_file_path(file_name);
  // A name that forms no path, or a file that is already gone, counts as removed.
  if (path.isEmpty() || !QFileInfo::exists(path)) return true;
  QFile f(path);
  if (f.remove()) return true;
  report_file_error(QStringLiteral("%1: %2").arg(path, f.errorString()));
  return false;
}

// Each character maps to exactly one character, e.g. "AB/12:3" becomes "AB-12-3"; "." and ".."
// become "-" and "--".
QString safe_name_piece(const QString& piece) {
  QString out;
  out.reserve(piece.size());
  for (QChar c : piece) {
    const char16_t u = c.unicode();
    const bool bad = u < 0x20 || u == 0x7F || u == '/' || u == '\\' || u == ':' || u == '*' || u == '?' || u == '"' ||
                     u == '<' || u == '>' || u == '|';
    out += bad ? QChar(u'-') : c;
  }
  if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(QLatin1Char('-'));
  return out;
}

}  // namespace kvl
