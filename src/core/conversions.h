#pragma once
// Conversions between register values and what the user sees: fixed-point numbers with the
// locale's decimal separator, eight-character texts in the device character set, key filter.
#include <QChar>
#include <QString>
#include <QStringView>
#include <cstdint>

#include "core/common_data.h"

namespace kvl {

// Decimal separator of the system locale, captured once at start-up by init_dec_sep().
extern QChar dec_sep;
void init_dec_sep();  // dec_sep = QLocale::system().decimalPoint()
void set_dec_sep(QChar sep);  // tests and special callers

// Fixed-point value v / 10^d as text: no thousands separator, no rounding.
QString fmt_fixed(std::int64_t value, int decimals);

struct t_fixed_parse {
  std::int32_t value = 0;  // 0 on failure
  bool ok = false;
};

// Whole text as a signed 32-bit decimal integer: an optional sign followed by at least one
// ASCII digit, nothing else; a value outside the 32-bit range is refused.
t_fixed_parse parse_int32(QStringView text);

// Parse a fixed-point text with `decimals` places. Fraction digits beyond them are dropped,
// a value whose digits do not fit into a signed 32-bit integer is refused.
t_fixed_parse parse_fixed(const QString& text, int decimals);
// Convenience form: returns ok, stores the value (0 on failure).
bool parse_fixed(const QString& text, int decimals, std::int32_t& value);

// Device character set: register byte <-> character.
QChar device_char(std::uint8_t byte);
std::uint8_t device_byte(QChar ch);

// Text of `length` characters from `length / 2` registers starting at `address`,
// first character in the low byte.
QString unpack_text(const reg_image& img, int address, int length);
// The same text as labels, panels and edit fields show it: the zero bytes a device pads its
// text registers with, and the other codes that do not print, read as blanks. The registers
// keep what they hold.
QString unpack_shown_text(const reg_image& img, int address, int length);
// A register text with its non-printing codes (0 .. 31, 127 .. 159) replaced by blanks.
QString printable_text(const QString& text);
// A text without the blanks and control codes (0 .. 32) at either end.
QString trim_blanks(const QString& text);
// Characters of a device description: 1000 registers of two bytes, one byte for the end code.
constexpr int kDescriptionMaxChars = 2 * 1000 - 1;
// Cuts a description that is longer than a device can hold to that length (never leaving half
// of a CR LF pair at the end); true when something was cut.
bool cut_description(QString& text);
// Store a text into `length / 2` registers of dev_regs (or of img), padded with blanks.
void pack_text(int address, int length, const QString& text);
void pack_text(reg_image& img, int address, int length, const QString& text);

// Key filter of the edit fields. mode 0: text field (refuses "|"); mode 1: numeric field
// (digits, "-", and dec_sep once when decimals are allowed); other modes accept everything.
// A refused key is replaced by character 0; returns true when the key passes. In a numeric
// field the other decimal separator ("." where dec_sep is ",", and the reverse) is the same key
// as dec_sep: `key` becomes dec_sep and the once-only rule applies, so a typed "16.5" can never
// become 165 without a word.
bool filter_key(QChar& key, int mode, bool decimals_allowed, const QString& current_text);

// The decimal separator that is not dec_sep: "." where dec_sep is ",", otherwise ",".
QChar other_dec_sep();
// A number text as pasted or typed elsewhere: one other separator in a text without dec_sep
// becomes dec_sep ("16.5" reads as 16,5 under a German locale); any other text is unchanged.
QString with_dec_sep(const QString& text);

}  // namespace kvl
