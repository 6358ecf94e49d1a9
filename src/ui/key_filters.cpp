// Keyboard filters of the edit fields.
#include "ui/key_filters.h"

#include <QKeyEvent>

#include "core/conversions.h"

namespace kvl {

namespace {

// Enter and Escape mean the same in every filtered field except the description.
bool enter_or_escape(char16_t c, key_verdict& v) {
  // `v` is written only when true is returned, and callers read it only in that case.
  if (c == kKeyEnter) {
    v = key_verdict::commit;
    return true;
  }
  if (c == kKeyEscape) {
    v = key_verdict::revert;
    return true;
  }
  return false;
}

key_verdict by_char_rule(char16_t c, int mode, const QString& field_text) {
  QChar ch(c);
  // filter_key may rewrite `ch` in place; a character that comes back changed is the other decimal
  // separator, reported as type_dec_sep.
  if (!filter_key(ch, mode, true, field_text)) return key_verdict::discard;
  return ch == QChar(c) ? key_verdict::accept : key_verdict::type_dec_sep;
}

}  // namespace

char16_t key_char(int key, Qt::KeyboardModifiers mods, const QString& text) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Backspace:
      return kKeyBackspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return 0;
    default:
      break;
  }
  // Ctrl together with Alt is excluded, so such combinations fall through to their typed text.
  // Example: Ctrl+C gives Key_C - Key_A + 1 = 3.
  const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
  if (ctrl && key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<char16_t>(key - Qt::Key_A + 1);
  if (text.isEmpty()) return 0;
  const char16_t c = text.at(0).unicode();
  return c == 127 ? 0 : c;  // some platforms report Delete as DEL
}

char16_t key_char(const QKeyEvent* e) { return key_char(e->key(), e->modifiers(), e->text()); }

key_verdict check_key_float(char16_t c, const QString& field_text) {
  key_verdict v;
  if (enter_or_escape(c, v)) return v;
  return by_char_rule(c, 1, field_text);
}

key_verdict check_key_int(char16_t c) {
  key_verdict v;
  if (enter_or_escape(c, v)) return v;
  if ((c >= u'0' && c <= u'9') || c == u'-' || c == kKeyBackspace) return key_verdict::accept;
  return key_verdict::discard;
}

key_verdict check_key_text(char16_t c) {
  key_verdict v;
  if (enter_or_escape(c, v)) return v;
  return by_char_rule(c, 0, QString());
}

key_verdict check_key_memo(char16_t c) {
  // Enter is accepted here before check_key_text, which would otherwise turn it into a commit.
  if (c == kKeyEnter) return key_verdict::accept;
  return check_key_text(c);
}

key_verdict filter_field_key(key_field kind, char16_t c, const QString& field_text) {
  // Keys that type nothing pass before any kind rule is applied.
  if (c == 0) return key_verdict::accept;
  switch (kind) {
    case key_field::number:
      return check_key_float(c, field_text);
    case key_field::integer:
      return check_key_int(c);
    case key_field::text:
      return check_key_text(c);
    case key_field::memo:
      return check_key_memo(c);
  }
  // Reached only for a value outside the four listed kinds.
  return key_verdict::accept;
}

QString strip_text_field_chars(QString text) {
  // Every "|" is removed, not only the first; for example, "a|b|" becomes "ab".
  text.remove(QLatin1Char('|'));
  return text;
}

}  // namespace kvl
