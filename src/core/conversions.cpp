/*
 * Converts between register contents and the text the user sees and types. Numbers are fixed-point
 * integers: fmt_fixed inserts the global dec_sep, and parse_fixed removes it and pads or cuts the
 * fraction before parse_int32 checks the digits. Texts take two characters per register, low byte
 * first, mapped through device_char and device_byte. Formatting, parsing, with_dec_sep and
 * filter_key all read dec_sep, which stays a comma until init_dec_sep or set_dec_sep changes it.
 */
#include "core/conversions.h"

#include <QLocale>
#include <limits>

namespace kvl {

QChar dec_sep = QLatin1Char(',');

void init_dec_sep() {
  const QString p = QLocale::system().decimalPoint();
  // A locale reporting no decimal point falls back to a full stop.
  dec_sep = p.isEmpty() ? QLatin1Char('.') : p.at(0);
}

void set_dec_sep(QChar sep) { dec_sep = sep; }

// ---------------------------------------------------------------------------

QString fmt_fixed(std::int64_t value, int decimals) {
  const bool negative = value < 0;
  // Magnitude as unsigned so that the most negative value has one too.
  const std::uint64_t mag = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  QString s = QString::number(mag);
  if (decimals > 0) {
    // Leading zeros give at least one digit before the separator: 5 with two decimals becomes 005,
    // then 0,05. -1234 gives -12,34.
    if (s.size() < decimals + 1) s.prepend(QString(decimals + 1 - s.size(), QLatin1Char('0')));
    s.insert(s.size() - decimals, dec_sep);
  }
  if (negative) s.prepend(QLatin1Char('-'));
  return s;
}

t_fixed_parse parse_int32(QStringView s) {
  t_fixed_parse r;
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
    negative = s[i] == QLatin1Char('-');
    ++i;
  }
  // A lone sign or an empty text is refused.
  if (i >= s.size()) return r;
  // Limit magnitude: 2147483647, or 2147483648 for a negative value.
  const std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  std::int64_t mag = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9') return r;
    mag = mag * 10 + (c - u'0');
    // The check after each digit stops the magnitude before the 64-bit value could overflow.
    // -2147483648 passes; 2147483648 does not.
    if (mag > limit) return r;
  }
  r.value = static_cast<std::int32_t>(negative ? -mag : mag);
  r.ok = true;
  return r;
}

t_fixed_parse parse_fixed(const QString& text, int decimals) {
  QString t = text;
  const qsizetype sep = t.indexOf(dec_sep);
  if (decimals <= 0) {
    // Without decimals the fraction is dropped, not rounded: 16,7 reads as 16.
    if (sep >= 0) t.truncate(sep);
    return parse_int32(t);
  }
  qsizetype p = sep;
  if (p < 0) {
    t.append(dec_sep);
    p = t.size() - 1;
  }
  // Examples with two decimals: 16 becomes 16,00 and so 1600. 1,234 keeps 1 and 23, giving 123. A
  // second separator within the kept places makes parse_int32 refuse the text.
  const qsizetype have = t.size() - 1 - p;
  if (have < decimals) t.append(QString(decimals - have, QLatin1Char('0')));
  return parse_int32(t.left(p) + t.mid(p + 1, decimals));
}

bool parse_fixed(const QString& text, int decimals, std::int32_t& value) {
  const t_fixed_parse r = parse_fixed(text, decimals);
  value = r.value;
  return r.ok;
}

// ---------------------------------------------------------------------------

namespace {

struct char_map {
  std::uint8_t byte;
  char16_t ch;
};

// German 7-bit positions of the umlauts and sharp s.
constexpr char_map kDeviceChars[] = {
    {0x5B, u'Ä'}, {0x5C, u'Ö'}, {0x5D, u'Ü'}, {0x7B, u'ä'}, {0x7C, u'ö'}, {0x7D, u'ü'}, {0x7E, u'ß'},
};

}  // namespace

QChar device_char(std::uint8_t byte) {
  // A byte listed in kDeviceChars reads as its table character; any other byte reads as the
  // character with the same code.
  for (const auto& m : kDeviceChars)
    if (m.byte == byte) return QChar(m.ch);
  return QChar(static_cast<char16_t>(byte));
}

std::uint8_t device_byte(QChar ch) {
  for (const auto& m : kDeviceChars)
    if (m.ch == ch.unicode()) return m.byte;
  // A character the device cannot hold is stored as "?" rather than as a random other character.
  if (ch.unicode() > 0xFF) return '?';
  // A character up to 0xFF that is not in the table is stored as its own code.
  return static_cast<std::uint8_t>(ch.unicode());
}

QString unpack_text(const reg_image& img, int address, int length) {
  QString s;
  const int regs = length / 2;
  // An odd length loses its last character: 7 gives three registers and six characters. The range
  // check is written as a subtraction so it cannot overflow.
  if (regs <= 0 || address < 0 || regs > kRegCount - address) return s;
  s.reserve(2 * regs);
  for (int i = 0; i < regs; ++i) {
    const std::int32_t cell = img[address + i];
    // Only the low 16 bits of a cell are read, low byte first.
    s.append(device_char(static_cast<std::uint8_t>(cell & 0xFF)));
    s.append(device_char(static_cast<std::uint8_t>((cell >> 8) & 0xFF)));
  }
  return s;
}

QString printable_text(const QString& text) {
  QString s = text;
  for (QChar& c : s) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = QLatin1Char(' ');
  }
  return s;
}

QString unpack_shown_text(const reg_image& img, int address, int length) {
  return printable_text(unpack_text(img, address, length));
}

QString trim_blanks(const QString& text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b].unicode() <= 32) ++b;
  while (e > b && text[e - 1].unicode() <= 32) --e;
  return text.mid(b, e - b);
}

bool cut_description(QString& text) {
  if (text.size() <= kDescriptionMaxChars) return false;
  text.truncate(kDescriptionMaxChars);
  // Example: a text of 2000 characters whose 1999th is a CR ends with 1998 characters.
  if (text.endsWith(QLatin1Char('\r'))) text.chop(1);
  return true;
}

void pack_text(reg_image& img, int address, int length, const QString& text) {
  const int regs = length / 2;
  if (regs <= 0 || address < 0 || regs > kRegCount - address) return;
  // Positions past the end of the text are padded with blanks; characters beyond 2 × regs are not
  // stored.
  auto at = [&text](qsizetype k) { return k < text.size() ? text[k] : QLatin1Char(' '); };
  for (int i = 0; i < regs; ++i) {
    const std::uint8_t c1 = device_byte(at(2 * i));
    const std::uint8_t c2 = device_byte(at(2 * i + 1));
    // The packed word is at most 0xFFFF, so the upper half of the cell ends up cleared.
    img[address + i] = c1 | (c2 << 8);
  }
}

void pack_text(int address, int length, const QString& text) { pack_text(dev_regs, address, length, text); }

// ---------------------------------------------------------------------------

QChar other_dec_sep() { return dec_sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(','); }

QString with_dec_sep(const QString& text) {
  const QChar other = other_dec_sep();
  // With dec_sep a comma, 16,5 and 1.234.5 stay as they are. parse_fixed then refuses the latter,
  // because a full stop is not a digit.
  if (text.contains(dec_sep) || text.count(other) != 1) return text;
  QString t = text;
  t.replace(other, dec_sep);
  return t;
}

bool filter_key(QChar& key, int mode, bool decimals_allowed, const QString& current_text) {
  if (key.unicode() < 32) return true;  // control keys always pass
  bool accept = true;
  if (mode == 0) {
    accept = key != QLatin1Char('|');
  } else if (mode == 1) {
    const char16_t c = key.unicode();
    // Once replaced, the key meets the once-only dec_sep rule, so after 16,5 a further full stop
    // is refused.
    if (key == other_dec_sep()) key = dec_sep;  // both separator keys type the locale's one
    if ((c >= u'0' && c <= u'9') || c == u'-')
      accept = true;
    else if (key == dec_sep)
      accept = decimals_allowed && !current_text.contains(dec_sep);
    else
      accept = false;
  }
  if (!accept) key = QChar(0);
  return accept;
}

}  // namespace kvl
