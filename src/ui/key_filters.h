#pragma once
// Keyboard filters of the main window's edit fields: which typed characters reach a field, and
// which keys commit (Enter) or throw away (Escape) an edit. The decisions are plain functions;
// the main window applies them from its event filter.
#include <QChar>
#include <QString>
#include <Qt>

class QKeyEvent;

namespace kvl {

// The kinds of filtered fields.
enum class key_field {
  number,  // numeric edits (check_key_float)
  integer,  // txt_grad_win (check_key_int)
  text,  // unit, serial number and tag edits (check_key_text)
  memo,  // the description text (mem_dev_memoKeyPress)
};

// What to do with one key press.
enum class key_verdict {
  accept,  // let the field take the key
  discard,  // swallow it
  commit,  // Enter: commit the field (or run its own lose-focus handler)
  revert,  // Escape: refresh every control from the stored values
  type_dec_sep,  // the other decimal separator: the field gets dec_sep in its place
};

constexpr char16_t kKeyEnter = 13;
constexpr char16_t kKeyEscape = 27;
constexpr char16_t kKeyBackspace = 8;

// The character a key press types, as the filters see it: Enter 13, Escape 27, Backspace 8,
// Ctrl+A .. Ctrl+Z 1 .. 26, otherwise the first character of the typed text. 0 for keys that
// type nothing (arrows, Delete, Home, function keys, Tab, bare modifiers): those pass unfiltered.
char16_t key_char(int key, Qt::KeyboardModifiers mods, const QString& text);
char16_t key_char(const QKeyEvent* e);

// Numeric fields: Enter commits, Escape reverts, control characters, digits and "-" pass, the
// decimal separator dec_sep passes once (not when the field already holds one), and so does the
// other separator, which types dec_sep (type_dec_sep); everything else is discarded.
key_verdict check_key_float(char16_t c, const QString& field_text);

// The integer field: Enter commits, Escape reverts, only digits, "-" and Backspace pass; every
// other character, other control characters (Ctrl+V among them) included, is discarded.
key_verdict check_key_int(char16_t c);

// Text fields: Enter commits, Escape reverts, "|" (the field separator of the program's files)
// is discarded, everything else passes.
key_verdict check_key_text(char16_t c);

// The description text: as a text field, except that Enter is a line break.
key_verdict check_key_memo(char16_t c);

// Dispatch by field kind.
key_verdict filter_field_key(key_field kind, char16_t c, const QString& field_text);

// Removes the characters that can never be typed into a text field ("|").
QString strip_text_field_chars(QString text);

}  // namespace kvl
