#pragma once
// Start-up and shutdown of the program: the pieces of the main window's initialisation that decide
// something (optional pictures and their log lines, the serial-number switch, the address lists),
// the plain message box of the file layer, the questions before the program ends and the orderly
// end itself.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "texts/text_table.h"

class QTimer;

namespace kvl {

// Texts of the start-up.
inline constexpr const char* kWorkDirFailedText =
    "Critical error! Cannot create work directory. Check your access rights. Must close.";
inline constexpr const char* kLogoFile = "kvl_logo.png";
inline constexpr const char* kIconFile = "main_f.ico";
inline constexpr const char* kLogNoLogo = "no custom logo";
inline constexpr const char* kLogLogoFailedSuffix = ". Logo file load failed!";
inline constexpr const char* kLogNoIcon = "no custom icon";
inline constexpr const char* kLogIconFailedSuffix = ". Icon file load failed!";
// The service switch: a non-empty payload makes the serial number editable.
inline const QString kSnChgFile = QStringLiteral("\\sn_chg.cfg");

// The program's look, before any window exists: its visual style and its font. The tests that
// compare the real program with a window of their own set up the same look through this.
void apply_program_look();

// Modbus addresses of the two address lists: "1" .. "247" (list index = address - 1).
constexpr int kModbusAddrCount = 247;
QStringList modbus_address_items();

// An optional picture of the current directory. The result tells whether the file was there and
// whether it loaded; `log_line` is the start-up log line to append (empty when it loaded).
struct t_optional_picture {
  bool present = false;
  bool loaded = false;
  QImage image;
  QString log_line;
};
// `missing_line` is logged when the file does not exist, the reader's own error text followed by
// `failed_suffix` when it exists but cannot be read as a picture.
t_optional_picture load_optional_picture(const QString& path, const char* missing_line, const char* failed_suffix);

// The serial-number service switch: editable exactly when the payload of "sn_chg.cfg" (read through
// the checksummed container, so an empty or damaged file reads as empty) has a character.
bool serial_number_editable(const QString& sn_chg_payload);

// The ports folder of the work directory: "COM<n>" links in it name the serial devices.
QString work_ports_dir();

// The plain message box of the file layer (QMessageBox::critical with the system's error text,
// over the main window). Tests replace what shows it; an empty function restores the box.
using critical_box_t = std::function<void(const QString&)>;
critical_box_t set_critical_box(critical_box_t box);
void show_critical_box(const QString& text);
// Points the file layer's error report at the plain message box.
void install_file_error_box();

// The two questions before the program ends: unsaved parameter changes (text 76, through
// `discard_ok`, which asks it) and then text 50 "Programm beenden?". True when both were confirmed;
// text 50 is not asked when the first question was refused.
bool confirm_program_end(const std::function<bool()>& discard_ok);

// The orderly end after a confirmed question: the polling timer off, pending events processed, a
// pause of 10 ms, events again (a poll cycle under way finishes here), an output the trimming may
// have left forced released (a failure told), the settings saved and the serial port closed.
void finish_program(QTimer* poll_timer);

// The program entry's windows after the main window, in their order: AboutBox, Calib_in,
// pass_enter, pass_chg, scan_devices, dlg_box. Each exists once for the whole run.
void create_dialog_windows();

}  // namespace kvl
