/*
 * Turns the program settings into the "|"-separated payload of the settings file and back, and
 * loads or saves that file in the work directory. settings_payload writes thirteen fields. It
 * picks the escaped password form for both password fields when either scrambled password holds a
 * character the old layout cannot carry. apply_settings_payload reads the same fields in the same
 * order with next_field, keeping each value within its bounds and using a default for any missing
 * value. load_settings and save_settings join the payload to common_setup, scan_setup and
 * modb_serial's network port table.
 */
#include "storage/settings.h"

#include "core/default_params.h"
#include "core/device_model.h"
#include "storage/scan_settings.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"

namespace kvl {

namespace {

constexpr QChar kSep = u'|';
constexpr QChar kEsc = u'%';
constexpr int kUnusedFields = 1;  // field 13: written empty, read and ignored

// The characters written as "%" and four hex digits in the escaped form. Unlike needs_escape, this
// includes "%" itself, so a literal "%" cannot be read back as the start of an escape.
bool needs_escape_scrambled(QChar c) { return c == kSep || c.unicode() == 0x1A || c == kEsc || c.unicode() > 0xFF; }

// True when the password cannot be written in the old layout.
bool needs_escape(const QString& pass) {
  // Tests the scrambled text, because that is what goes into the file. A "%" alone does not force
  // the escaped form, since the old layout reads it unchanged.
  for (QChar c : scramble_pass(pass))
    if (c == kSep || c.unicode() == 0x1A || c.unicode() > 0xFF) return true;
  return false;
}

QString encode_pass(const QString& pass, bool escaped) {
  QString s = scramble_pass(pass);
  if (!escaped) return s;
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    // Example: the password "y" scrambles to "|" (0x7C) and is written as "%007C".
    if (needs_escape_scrambled(c))
      out += kEsc + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

int hex_digit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

QString decode_pass(const QString& field, bool escaped) {
  if (!escaped) return scramble_pass(field);
  QString s;
  s.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // An escape needs four more characters after "%". With fewer, or with a non-hex character
    // among them, the "%" is kept as a plain character.
    if (field[i] == kEsc && i + 4 < field.size()) {
      int code = 0;
      bool ok = true;
      for (int k = 1; k <= 4 && ok; ++k) {
        const int d = hex_digit(field[i + k]);
        ok = d >= 0;
        code = code * 16 + d;
      }
      if (ok) {
        s += QChar(char16_t(code));
        i += 4;
        continue;
      }
    }
    s += field[i];  // a stray "%" stays as it is
  }
  // Unescaping comes before unscrambling, the reverse of encode_pass: "%007C" gives "|", and XOR 5
  // turns it back into "y".
  return scramble_pass(s);
}

// Integer field; `fallback` when absent or not an integer.
int int_field(QString& payload, int fallback) {
  // Consumes the field even when it is not a number, so the fields after it stay aligned.
  const QString f = next_field(payload, QStringView(&kSep, 1));
  bool ok = false;
  const int v = f.toInt(&ok, 10);
  return ok ? v : fallback;
}

}  // namespace

QString scramble_pass(const QString& text) {
  QString out = text;
  for (QChar& c : out) c = QChar(char16_t(c.unicode() ^ 5));
  return out;
}

QString settings_payload(const t_common_setup& setup, const t_net_setup& net, const t_scan_settings& scan) {
  const bool escaped = needs_escape(setup.pass_1) || needs_escape(setup.pass_2);
  const t_net_fields nf = net_fields_of(net, setup.com_num);
  QString p;
  // net_fields_of receives com_num, so a selected network port is named in fields 8 to 11 instead
  // of field 1.
  p += QString::number(is_network_port(setup.com_num) ? 0 : setup.com_num) + kSep;
  p += QString::number(setup.mod_addr) + kSep;
  p += QString::number(setup.dev_mode) + kSep;
  p += QString::number(setup.aout_mode) + kSep;
  p += encode_pass(setup.pass_1, escaped) + kSep;
  p += encode_pass(setup.pass_2, escaped) + kSep;
  // Field 7 stays empty in the old layout. It holds kPassEscapeMarker only when both password
  // fields are written escaped.
  if (escaped) p += kPassEscapeMarker;
  p += kSep;
  for (const QString& f : {nf.selected, nf.ports, nf.connect_ms, nf.answer_ms}) p += f + kSep;
  p += scan_settings_field(scan) + kSep;
  // Field 13, written empty, ends with its own separator.
  p += QString(kUnusedFields, kSep);
  return p;
}

void apply_settings_payload(QString payload, t_common_setup& setup, t_net_setup* net, t_scan_settings* scan) {
  const QStringView sep(&kSep, 1);

  // A missing or non-numeric field takes the fallback. A port number outside 0..256 becomes 0, the
  // "no port" value, while an address outside 1..247 becomes 1.
  int com = int_field(payload, 1);
  if (com < 0 || com > 256) com = 0;
  setup.com_num = com;

  int addr = int_field(payload, 1);
  if (addr < 1 || addr > 247) addr = 1;
  setup.mod_addr = addr;

  const int mode = int_field(payload, 0x100);
  // A mode that model_index_of does not know is replaced by the bit of kFallbackModel.
  setup.dev_mode = model_index_of(mode) < 0 ? model_bit(kFallbackModel) : mode;

  // 0 current, 1 voltage; the program never writes anything else, and elsewhere any
  // non-zero mode counts as voltage.
  setup.aout_mode = int_field(payload, 0) != 0 ? 1 : 0;

  const QString f5 = next_field(payload, sep);
  const QString f6 = next_field(payload, sep);
  // Both password fields are read before field 7 because the marker decides how they are decoded.
  const bool escaped = next_field(payload, sep) == kPassEscapeMarker;

  setup.pass_1 = decode_pass(f5, escaped);
  setup.pass_2 = decode_pass(f6, escaped);
  if (setup.pass_2.isEmpty()) setup.pass_2 = kDefaultPass2;

  t_net_fields nf;
  nf.selected = next_field(payload, sep);
  nf.ports = next_field(payload, sep);
  nf.connect_ms = next_field(payload, sep);
  nf.answer_ms = next_field(payload, sep);
  // Read whether or not scan is given, so the position in the payload is the same either way.
  const QString scan_field = next_field(payload, sep);
  // Field 13 is read and ignored.
  if (scan) *scan = scan_settings_of(scan_field);
  if (!net) return;
  int selected = 0;
  *net = net_setup_of(nf, &selected);
  // A selected network port (non-zero) replaces the port number from field 1, which the payload
  // holds as 0 while a network port is selected.
  if (selected != 0) setup.com_num = selected;
}

void load_settings() {
  t_net_setup net;
  // An empty payload makes every field take its default, because next_field then returns empty
  // fields.
  apply_settings_payload(read_work_file(kSettingsFile), common_setup, &net, &scan_setup);
  modb_serial.set_network_ports(net.ports);
  modb_serial.set_network_timeouts(net.timeouts);
  model_index();
  set_default_params();
}

bool save_settings() {
  const t_net_setup net{modb_serial.network_ports(), modb_serial.network_timeouts()};
  return write_work_file(kSettingsFile, settings_payload(common_setup, net, scan_setup));
}

}  // namespace kvl
