// Language packs: split_pack_bytes, check_pack_lines and load_language_pack on a file.
// Byte 0 bit 0: the rest is the raw pack file; else the rest is UTF-8 text whose lines become
// the 640 texts of a pack the driver builds (with the right checksum), which must then load.
// Bit 1: also go through the file (load_language_pack).
#include <QFile>

#include "fuzz_common.h"
#include "texts/lang_pack.h"
#include "texts/text_table.h"

using namespace kvl;

namespace {

const std::array<QString, kTextRows>& original_texts() {
  static const std::array<QString, kTextRows> texts = lbl_txt;
  return texts;
}

bool load_file(const QByteArray& bytes, QString& log) {
  const QString path = fuzz::scratch_dir() + QStringLiteral("/de.lngpack");
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.write(bytes);
  f.close();
  return load_language_pack(path, log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::quiet_setup();
  lbl_txt = original_texts();
  const QByteArray rest = fuzz::bytes_of(data + 1, size - 1);

  if (data[0] & 1) {
    const t_pack_split sp = split_pack_bytes(rest);
    const bool good = sp.ok && check_pack_lines(sp.lines) == pack_status::ok;
    if (data[0] & 2) {
      QString log;
      const bool loaded = load_file(rest, log);
      if (loaded != good) fuzz::invariant_failed("load_language_pack disagrees with split/check");
      if (!loaded && (log.isEmpty() || lbl_txt != original_texts()))
        fuzz::invariant_failed("failed load without log line or with changed texts");
    }
    return 0;
  }

  // Texts without line breaks: a pack of them is accepted and gives them back.
  QStringList texts = QString::fromUtf8(rest).split(QLatin1Char('\n'));
  for (QString& t : texts) t.remove(QLatin1Char('\r'));
  while (texts.size() < kTextRows) texts.append(original_texts()[static_cast<std::size_t>(texts.size())]);
  while (texts.size() > kTextRows) texts.removeLast();
  const QByteArray pack = pack_file_bytes(texts, format_pack_checksum(pack_checksum(texts)));
  const t_pack_split sp = split_pack_bytes(pack);
  if (!sp.ok || check_pack_lines(sp.lines) != pack_status::ok) fuzz::invariant_failed("built pack refused");
  for (int k = 0; k < kTextRows; ++k)
    if (sp.lines[k] != texts[k]) fuzz::invariant_failed("built pack texts differ");
  if (data[0] & 2) {
    QString log;
    if (!load_file(pack, log)) fuzz::invariant_failed("built pack does not load");
    for (int k = 0; k < kTextRows; ++k)
      if (lbl_txt[static_cast<std::size_t>(k)] != texts[k]) fuzz::invariant_failed("loaded texts differ");
  }
  return 0;
}
