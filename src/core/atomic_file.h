#pragma once
// Replacing a whole file so that it is either the old one or the complete new one, never a part.
#include <QByteArray>
#include <QString>

namespace kvl {

// Writes `bytes` to `path` through a temporary file beside it: written, flushed to the disk,
// then renamed over the old file, so a failure (a full disk, a file size limit, a folder that
// cannot be written) leaves the old file as it was and no temporary file behind. A symbolic
// link is followed, so the linked file is replaced and the link stays. The file keeps the
// permissions of the old one (new files get 0666 less the umask). On failure `error` (when
// given) holds the system's error text of the step that failed (create, write, flush to disk,
// close, rename); the function shows no message itself.
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace kvl
