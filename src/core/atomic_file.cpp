#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace kvl {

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

}  // namespace kvl
