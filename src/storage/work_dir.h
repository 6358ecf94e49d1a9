#pragma once
// The per-user work directory and the container files inside it.
//
// work_dir is kept as the language packs give it: "\"-separated folder names below the
// per-user configuration folder, beginning with "\" once created ("\Halvorn\Korvalis8").
#include <QString>

namespace kvl {

// Work directory below the per-user folder. The start-up sets it to the text with key
// app_data_path before create_work_dir; afterwards it is not changed.
extern QString work_dir;

// Default work directory when the text is empty.
inline const QString kDefaultWorkDir = QStringLiteral("Halvorn\\Korvalis8");

// The per-user configuration folder (XDG config home), without a trailing separator;
// empty when the system reports none.
QString app_data_folder();

// Creates the work directory one level at a time and sets work_dir to its normalised form
// ("\" + components). Empty components are skipped. A component "." or "..", one holding a
// "/" or a NUL, a folder that cannot be created and a missing per-user folder all give false.
bool create_work_dir();

// Full path of a work-directory file ("\Korvalis_8.cfg"); empty when there is no per-user
// folder or the name is not one plain file name (it may not hold "/", "\" inside it, or be
// "." / "..").
QString work_file_path(const QString& file_name);

QString read_work_file(const QString& file_name);
bool write_work_file(const QString& file_name, const QString& payload);
bool work_file_exists(const QString& file_name);
// Removes a work-directory file. True when the file is gone afterwards (also when there was
// none); a file that cannot be removed is reported through the file error hook.
bool remove_work_file(const QString& file_name);

// A piece of a file name taken from a device or a table (model name, serial number) made
// safe: "/", "\" and other characters a file name should not hold become "-", and a piece
// that would read "." or ".." is changed as well.
QString safe_name_piece(const QString& piece);

}  // namespace kvl
