#pragma once
// Language packs: a UTF-16 file of the 640 texts of the text table in row order plus a checksum
// line, found as the first "*.lngpack" of the current directory at start-up; and the basic-language
// export "kvl_basic_lng.txt" that translators start from.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvl {

inline constexpr const char* kBasicLanguageFile = "kvl_basic_lng.txt";
inline constexpr const char* kLanguagePackPattern = "*.lngpack";
// A pack has one line per text and the checksum line.
constexpr int kPackLines = 641;
// Larger files are refused unread (a real pack is a few tens of kilobytes).
constexpr qint64 kMaxPackBytes = 4 * 1024 * 1024;

// Start-up log lines (each is followed by CR LF in the log).
inline constexpr const char* kLogPackNotFound = "language pack file not found";
inline constexpr const char* kLogPackCountMismatch = "Language file read failed! Captions count mismatch!";
inline constexpr const char* kLogPackChecksumBad = "Language file read failed! Check sum bad!";
inline constexpr const char* kLogPackReadFailedSuffix = ". Language file read failed!";

// Checksum over the text lines (normally 640): for line a (from 0) and its character at position
// i (from 1), add (code XOR a*i), all in 32 bits wrapping.
std::uint32_t pack_checksum(const QStringList& text_lines);
// Eight upper-case hexadecimal digits with leading zeros.
QString format_pack_checksum(std::uint32_t sum);

// UTF-16 little endian bytes (an optional leading FF FE skipped) into lines: split at CR LF,
// lone CR and lone LF; a break at the very end starts no further line. The byte count must be even.
struct t_pack_split {
  bool ok = false;  // false: the bytes are no UTF-16 text (odd byte count)
  QStringList lines;
};
t_pack_split split_pack_bytes(const QByteArray& bytes);

// Checks the line count (641) and the checksum line (exact, upper case) of a split pack.
enum class pack_status { ok, count_mismatch, checksum_bad };
pack_status check_pack_lines(const QStringList& lines);

// Loads the pack file into lbl_txt. On failure lbl_txt is left as it is and one start-up log line
// (with CR LF) is appended to `log`. Returns true when the texts were taken over.
bool load_language_pack(const QString& path, QString& log);

// The first file matching "*.lngpack" in `dir`, in alphabetical order of file names; empty if none.
QString find_language_pack(const QString& dir);

// Start-up step: find and load the pack of `dir` (the current directory by default). Returns the
// lines to append to the start-up log (empty when a pack was loaded).
QString load_startup_language(const QString& dir = QStringLiteral("."));

// The bytes of a pack file for `texts` (640 texts) and the checksum line: FF FE, then UTF-16 LE
// lines each ending in CR LF.
QByteArray pack_file_bytes(const QStringList& texts, const QString& checksum_line);

// Writes the current texts and the line "00000000" to kvl_basic_lng.txt in `dir` (temporary file
// and rename). Returns false with the system's error text in `error` when it cannot be written.
bool save_basic_language(const QString& dir = QStringLiteral("."), QString* error = nullptr);

// For translators: reads a pack whose first 640 lines are the texts (a 641st line, the old checksum,
// is ignored and replaced) and writes it back with the correct checksum line (temporary file and
// rename). Returns false with a readable reason in `error`.
bool write_pack_checksum(const QString& path, QString* error = nullptr);

}  // namespace kvl
