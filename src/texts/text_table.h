#pragma once
// The text table: every language-dependent text of the program (captions, item lists, window
// captions, unit labels, sensor names and hints, numbered messages), its default German texts,
// the texts in use and the lookups by message number, window number and control name.
//
// Row positions 0..639 are the language pack format and never change. Rows from 640 on were
// added later: no language pack covers them, so they always show their German default text,
// whatever pack is loaded, and a pack (or the basic-language export) still has exactly 640 texts.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "core/common_data.h"
#include "core/message_ids.h"

namespace kvl {

constexpr int kTextRows = 640;  // rows a language pack carries
constexpr int kExtraTextRows = 146;  // rows 640 .. 785, German only
constexpr int kAllTextRows = kTextRows + kExtraTextRows;

// What a row of the text table is for.
enum t_text_kind : int {
  tk_caption = 0,  // label, check box, button, radio button, menu item
  tk_tab_caption = 2,  // tab sheet
  tk_item_list = 5,  // combo box items, one per line
  tk_message = 6,  // numbered message ("text n")
  tk_form_caption = 10,  // window caption
  tk_app_title = 11,  // application title
  tk_spare = 12,  // reserved row
  tk_group_caption = 14,  // group box
  tk_hint = 16,  // hint of a control (no row of the default table has it)
  tk_phys_unit = 17,  // computed: unit of the scaled (physical) value
  tk_input_unit = 19,  // computed: unit of the input value
  tk_output_unit = 20,  // computed: "mA" or "V"
  tk_sensor_name = 22,  // sensor name
  tk_sensor_info = 23,  // sensor wiring and range hint
  tk_th_cal_unit = 24,  // computed: "mV" or "°C"
  tk_work_dir = 25,  // work directory name
};

// Window numbers used in the table.
constexpr int kWinMain = 0;
constexpr int kWinScan = 1;
constexpr int kWinAbout = 4;
constexpr int kWinDlgBox = 5;

// One row of the text table.
struct t_lbl_row {
  const char* key;  // control name or symbolic key; "spare" for a reserved row
  int kind;  // t_text_kind
  int number;  // window number, message number or sensor text number (by kind)
  int req_level;  // access level a control needs (3 on the calibration buttons, else 0)
  const char* text;  // default German text, UTF-8, "|" for line breaks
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
// from 100 on; the code names them by msg_id), line breaks expanded; "text index unknown..." when
// the table has no such message.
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

// A caption as the controls want it: the table's CR LF line breaks become "\n".
QString display_caption(const QString& text);

// Splits an item list (items separated by CR LF) into its items: a trailing CR LF adds no item,
// every further one adds an empty item at the end.
QStringList split_item_list(QString items);

}  // namespace kvl
