#pragma once
// The configuration export: a separated-values listing of the parameter set as the main window
// shows it, one line per labelled value, laid out by exp_tab.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace kvl {

struct t_exp_row {
  std::uint32_t mask;  // row skipped when it has a bit in common with dev_mode (0: never)
  const char* vis_ctrl;  // row skipped unless this control is visible ("" = none)
  int code;  // 1: empty line; > 10: message text; otherwise built from the cells
  std::array<const char*, 6> cells;
};

constexpr int kExpRows = 86;
extern const std::array<t_exp_row, kExpRows> exp_tab;

// What the listing needs to know of one control of the main window.
enum class exp_kind { none, caption, text, check };
struct t_exp_control {
  bool found = false;
  bool visible = false;
  exp_kind kind = exp_kind::none;
  QString text;  // caption, edit text or shown list entry
  bool checked = false;  // check boxes
};
using exp_lookup_t = std::function<t_exp_control(const QString& name)>;

// The export list separator: ";" when the decimal separator is ",", otherwise ",".
QChar export_list_separator();

// The whole listing, lines ending in CR LF. Controls are looked up through `lookup`; a name that
// is not found is reported ("Ctrl not found:" + name) and its cell is skipped.
QString build_export_text(const exp_lookup_t& lookup, QChar list_sep);

// One cell of the listing: a text holding the list separator or a double quote is put in double
// quotes with its inner quotes doubled, so a spreadsheet keeps it in one column ("Relais 1,
// Relais 2, Relais 3" under a "," separator); every other text is written as it is.
QString export_cell(const QString& text, QChar list_sep);

// Writes the listing as 8-bit text (atomically). Characters above U+00FF are written as "?".
// I/O failures are reported through the file error hook when report_errors is set.
bool write_export_file(const QString& path, const QString& text, bool report_errors);

}  // namespace kvl
