#pragma once
// The checksummed text file: every small file of the program (settings, remembered folder,
// restore files, start-up log) and the configuration files share this container.
//
// Layout: the payload, one byte per character (U+0000 .. U+00FF), the byte 0x1A, then the
// checksum as a signed decimal number. The checksum is the sum of (code XOR 0x5555) over the
// payload characters, wrapping at 32 bits.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "core/atomic_file.h"  // write_file_atomically

namespace kvl {

// Where file-layer I/O errors go. The window code points this at a plain message box;
// until then (and in tools) the text goes to stderr. The text names the file and carries
// the operating system's error text.
using file_error_hook_t = std::function<void(const QString&)>;
// Installs a hook (an empty one restores the default) and returns the previous one.
file_error_hook_t set_file_error_hook(file_error_hook_t hook);
void report_file_error(const QString& text);

// Largest container file that is read; anything bigger is refused as damaged.
constexpr qint64 kMaxSumFileBytes = 64 * 1024 * 1024;

// Checksum of a payload, over its 16-bit character codes.
std::int32_t sum_checksum(QStringView payload);
// True when every character fits into one byte of the container.
bool fits_sum_file(QStringView payload);
// Container bytes of a payload (characters above U+00FF are cut to their low byte; callers
// check fits_sum_file first).
QByteArray encode_sum_file(QStringView payload);
// Payload of container bytes; false (and an empty payload) when the marker is missing, the
// checksum is not a plain 32-bit decimal number or does not match.
bool decode_sum_file(const QByteArray& bytes, QString& payload);

// Payload of a container file; empty when the file is missing (silently), unreadable,
// too large or damaged. I/O failures are reported through the error hook.
QString read_sum_file(const QString& path);
// Writes the container atomically (write_file_atomically). Failures are reported through
// the error hook, with the system's error text, and return false.
bool write_sum_file(const QString& path, const QString& payload);

// Splits the first field off `text` (which is shortened accordingly): everything before the
// first separator, or the whole text when there is none. An empty text gives an empty field.
QString next_field(QString& text, QStringView separator);

}  // namespace kvl
