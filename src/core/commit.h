#pragma once
// Committing a value typed or picked in a bound control into the register image dev_regs: the
// parse, the limits of the control's row in the binding table, the raw value and which register
// bits change, and what the user is told when the input is refused. Plain functions; the window
// layer shows the message (dlg_error) and recomputes the parameter checksum afterwards.
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>

#include "core/message_ids.h"
#include "core/param_tab.h"

namespace kvl {

// A register holds one 16-bit word, shown as a signed value. A row without limits still cannot
// take more than that, or the field would show something else than what was typed.
constexpr std::int32_t kWordMin = -32768;
constexpr std::int32_t kWordMax = 32767;

// What the user is told about a commit.
struct t_commit_error {
  enum kind_t { none, invalid, out_of_range, too_long };
  kind_t kind = none;
  std::int32_t min = 0;  // out_of_range: the allowed range in the units shown
  std::int32_t max = 0;
  int decimals = 0;
  int length = 0;  // too_long: the maximum length
  bool operator==(const t_commit_error&) const = default;
};

// The message text of an error, composed from the texts `msg` gives for message numbers:
// text 6; text 5 + min + " .. " + max (fixed-point with the decimals); text 3 + length + text 4.
// Empty for none.
QString commit_message(const t_commit_error& e, const std::function<QString(int)>& msg);

// Result of committing the text of an edit field.
struct t_edit_commit {
  bool bound = false;  // a row of an edit kind (0, 1, 4) applied to the field
  QString shown;  // what the field shows afterwards (the stored value)
  t_commit_error error;  // what to tell the user
};

// Fixed-point value (kind 0) at `address` of dev_regs: parsed with `decimals`, stored whole when
// inside min .. max (0 .. 0: any value that fits a register). The shown text is the stored value,
// so a refused input reverts to the previous one.
t_edit_commit commit_value(const QString& text, int address, int decimals, t_param_limits lim);
// Output signal value (kind 1): as commit_value in current mode; in voltage mode the limits and
// the shown value are halved (toward zero) and twice the typed value is stored.
t_edit_commit commit_out_value(const QString& text, int address, int decimals, t_param_limits lim);
// Text (kind 4) of `length` characters from `address`: trimmed of blanks and control characters
// at both ends, cut to the length (with a message) or padded with blanks, packed.
t_edit_commit commit_text(const QString& text, int address, int length);

// The commit of an edit field by control name and text, through its row for the current model.
// bound is false (and nothing changes) without a row or for a kind an edit field does not have.
t_edit_commit commit_edit_text(QStringView name, const QString& text);

// The commit of a check box (kind 7): sets or clears the mask bits in the low 16 bits of the
// register (the high 16 bits are cleared). False when nothing applied.
bool commit_check_value(QStringView name, bool checked);

// The commit of a combo box item (-1: nothing selected, nothing changes) by kind: 0 bit field
// under the mask := item + offset; 2 flag group set or cleared; 3 the relay flags A and B;
// 5, 6 the calibration sensor codes. False when nothing applied.
bool commit_combo_item(QStringView name, int index);
// The same for a given row.
bool commit_combo_row(const t_param_row& row, int index);

}  // namespace kvl
