#pragma once
// The text table: every language-dependent text of the program (captions, item lists, window
// captions, unit labels, sensor names and hints, numbered messages), its default German texts,
// the texts in use and the lookups by message number, window number and control name.
//
// Row positions 0..639 are the language pack format and never change. Rows from 640 on were
// added later: no language pack covers them, so they always show their German default text,
// whatever pack is loaded, and a pack (or the basic-language export) still has exactly 640 texts.
#include <QString>
#include <array>
#include <vector>
#include <cstdint>

#include "core/common_data.h"

namespace kvl {

constexpr int kTextRows = 640;                           // rows a language pack carries
constexpr int kExtraTextRows = 24;                       // rows 640 .. 663, German only
constexpr int kAllTextRows = kTextRows + kExtraTextRows;

// Messages of the catalogue (0..97, translated by language packs) that the code names.
constexpr int kMsgOffLine = 16;               // "Off-Line Modus"
constexpr int kMsgDeviceUnknown = 17;         // "Gerät nicht kompatibel mit Korvalis 8"
constexpr int kMsgFirmwareUnsupported = 18;   // "Geräteversion nicht kompatibel"
constexpr int kMsgNoConnection = 19;          // "Keine Verbindung"
constexpr int kMsgPortNotReady = 20;          // "Schnittstelle nicht initialisiert"
constexpr int kMsgConnected = 21;             // "Verbunden"
constexpr int kMsgConnecting = 22;            // "Verbindungsaufbau..."
constexpr int kMsgOverwrite = 24;             // "Bestehende Parameter werden überschrieben. ..."
constexpr int kMsgJumperMismatch = 25;        // "Programmierung nicht möglich!|... Jumperstellungen ..."
constexpr int kMsgSerialDevice = 26;          // "Der Parametersatz des Gerätes mit der Serien-Nr.:"
constexpr int kMsgSerialSet = 27;             // "wird überschrieben mit dem zuvor ausgelesenen ..."
constexpr int kMsgContinueAnyway = 28;        // "Trotzdem fortfahren?"
constexpr int kMsgProgrammed = 29;            // "Parameter wurden übertragen."
constexpr int kMsgNotProgrammed = 30;         // "... Parameter wurden nicht übertragen."
constexpr int kMsgNoDevice = 73;              // "Gerät nicht angeschlossen. ..."
constexpr int kMsgParamsRead = 74;            // "Parameter ausgelesen"
constexpr int kMsgReadError = 75;             // "Fehler beim Auslesen! Bitte Verbindung prüfen."
constexpr int kMsgPortNotOpened = 78;         // "Serial Port kann nicht geöffnet werden. ..."

// Messages added after the pack format was fixed (rows from 640 on, German only), numbered
// from 100 on so that they stay apart from the catalogue 0..97 a language pack translates.
// Texts with %1, %2, ... are filled in with QString::arg.

// The description was cut to what a device holds; %1 = its length in characters.
constexpr int kMsgDescriptionCut = 100;
// Programming refused before anything was written: %1 device model, %2 model of the set.
constexpr int kMsgWrongModel = 101;
// The line under text 17 when programming meets an unknown device: %1 device code, %2 variant,
// %3 model of the set.
constexpr int kMsgProgUnknownDevice = 102;
// The line under text 18 when programming meets unsupported firmware: %1 firmware version,
// %2 device model.
constexpr int kMsgProgFirmware = 103;
// A write failed after the first request had arrived: the device may be partly programmed.
constexpr int kMsgPartlyProgrammed = 104;
constexpr int kMsgFailedStep = 105;          // "Abgebrochen bei: %1", %1 one of the steps below
constexpr int kMsgStepParamBlock = 106;      // %1, %2 first and last register
constexpr int kMsgStepSerial = 107;          // %1, %2 first and last register
constexpr int kMsgStepStore = 108;           // %1 register
constexpr int kMsgStepDescription = 109;
// Why a port did not open; %1 = the port as "COMn (device file)".
constexpr int kMsgPortMissing = 110;
constexpr int kMsgPortPermission = 111;      // %2 = the group that gives access
constexpr int kMsgPortPermissionNoGroup = 112;
constexpr int kMsgPortBusy = 113;
constexpr int kMsgPortNotSerial = 114;
constexpr int kMsgPortSettings = 115;        // %2 = the line settings, e.g. "9600 Baud, 8E1"
constexpr int kMsgPortOther = 116;           // %2 = the system's error text
constexpr int kMsgPortUnmapped = 117;        // %1 = "COMn": no device file for that number
// The device did not answer: %1 = port, %2 = Modbus address.
constexpr int kMsgNoAnswerAt = 118;
// An input calibration could not give the device its sensor type back: %1 = the sensor's name.
constexpr int kMsgCalModeLeft = 119;
// The line under it when the device's sensor type is remembered in the work directory.
constexpr int kMsgCalTypeRemembered = 120;
// Question of a read that meets such a device: %1 model, %2 serial number, %3 the sensor's name.
constexpr int kMsgCalRestoreAsk = 121;
// The release of a forced output got no good answer: %1 = port, %2 = Modbus address.
constexpr int kMsgOutputMayBeForced = 122;
// The trim page while the program has forced the output: %1 = the forced raw value.
constexpr int kMsgOutputForced = 123;

// What a row of the text table is for.
enum t_text_kind : int {
  tk_caption = 0,        // label, check box, button, radio button, menu item
  tk_tab_caption = 2,    // tab sheet
  tk_item_list = 5,      // combo box items, one per line
  tk_message = 6,        // numbered message ("text n")
  tk_form_caption = 10,  // window caption
  tk_app_title = 11,     // application title
  tk_spare = 12,         // reserved row
  tk_group_caption = 14, // group box
  tk_hint = 16,          // hint of a control (no row of the default table has it)
  tk_phys_unit = 17,     // computed: unit of the scaled (physical) value
  tk_input_unit = 19,    // computed: unit of the input value
  tk_output_unit = 20,   // computed: "mA" or "V"
  tk_sensor_name = 22,   // sensor name
  tk_sensor_info = 23,   // sensor wiring and range hint
  tk_th_cal_unit = 24,   // computed: "mV" or "°C"
  tk_work_dir = 25,      // work directory name
};

// Window numbers used in the table.
constexpr int kWinMain = 0;
constexpr int kWinScan = 1;
constexpr int kWinAbout = 4;
constexpr int kWinDlgBox = 5;

// One row of the text table.
struct t_lbl_row {
  const char* key;          // control name or symbolic key; "spare" for a reserved row
  int kind;                 // t_text_kind
  int number;               // window number, message number or sensor text number (by kind)
  int req_level;            // access level a control needs (3 on the calibration buttons, else 0)
  const char* text;         // default German text, UTF-8, "|" for line breaks
  std::uint32_t family_mask;  // 0 = every model; see row_excluded
};

// The constant table, exactly kTextRows rows: the rows a language pack carries.
extern const std::array<t_lbl_row, kTextRows> lbl_tab;
// The rows added after the pack format was fixed; row kTextRows + i is lbl_tab_extra[i].
extern const std::array<t_lbl_row, kExtraTextRows> lbl_tab_extra;

// The texts in use, one per row of lbl_tab at the same position (a language pack replaces
// them). The added rows have no entry here: their text is always the default.
extern std::array<QString, kTextRows> lbl_txt;

// Row r of the whole table, 0 .. kAllTextRows - 1 (an empty "spare" row outside).
const t_lbl_row& text_row(int r);
// The text in use for row r: lbl_txt for a pack row, the default for an added row, empty
// outside the table. Not expanded.
QString row_text(int r);

// The text given for an unknown message number.
inline constexpr const char* kUnknownTextIndex = "text index unknown...";

// Caption or hint, for control_text.
enum class text_role { caption, hint };

// lbl_txt := the default texts.
void init_texts();

// The default text of row `row` as a QString (empty for a row outside 0 .. kAllTextRows - 1).
QString default_text(int row);

// Message n of the catalogue (keys mesage_text_00 .. mesage_text_97, and the added messages
// from 100 on), line breaks expanded; "text index unknown..." when the table has no such message.
QString msg_text(int n);

// Caption of window w (not expanded); empty when the table has none.
QString form_caption_text(int w);

// Caption or hint of the control `name` on window w for the current model, line breaks expanded;
// computed for the unit kinds 17, 19, 20 and 24. Empty when no row matches.
QString control_text(const QString& name, text_role role, int w);

// Name and wiring/range hint of sensor type s (clamped to 0..20) for the current model;
// empty for the qor and kyr models.
QString sensor_name_text(int s);
// The same for model index `model` instead of the current one.
QString sensor_name_text(int model, int s);
QString sensor_info_text(int s);

// Unit of the scaled value in the given register image (dev_regs or ol_regs).
QString phys_unit_text(const reg_image& image);

// Every "|" becomes CR LF; one further CR LF is appended per three "|".
QString expand_line_breaks(const QString& text);

// Application title and work directory name from the texts in use (kinds 11 and 25, the last row
// of each kind in table order wins). Neither is expanded.
struct t_app_texts {
  QString title;
  QString work_dir;
};
t_app_texts app_texts();

// Sets the application title and stores the work directory text in `work_dir`.
void apply_app_texts(QString& work_dir);
// The application title: "Korvalis8" until apply_app_texts takes it from the texts. It names the
// program (in plain message boxes); window captions are the windows' own texts and never carry
// it, so it is not the toolkit's display name, which the toolkit would append to every caption.
QString application_title();

// First row index with the given key (exact, case-sensitive), or -1. Handy for the walkers.
int find_text_row(const QString& key);
// Every row with this key, in table order (empty when there is none).
const std::vector<int>& rows_with_key(const QString& key);

}  // namespace kvl
