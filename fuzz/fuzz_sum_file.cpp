// The checksummed container (decode_sum_file, read_sum_file) and next_field on what it gives.
// Byte 0 bit 0: write the bytes to a file and read them through read_sum_file as well;
// bits 1..3: separator for next_field. The rest is the file content.
#include <QFile>

#include "fuzz_common.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzz::quiet_setup();
  const QByteArray bytes = fuzz::bytes_of(data + 1, size - 1);

  QString payload;
  const bool ok = decode_sum_file(bytes, payload);
  if (!ok && !payload.isEmpty()) fuzz::invariant_failed("decode_sum_file: payload on failure");
  if (ok) {
    // Whatever decodes, encodes again to a container with the same payload.
    if (!fits_sum_file(payload)) fuzz::invariant_failed("decoded payload does not fit");
    QString again;
    if (!decode_sum_file(encode_sum_file(payload), again) || again != payload)
      fuzz::invariant_failed("encode/decode round trip");
  }

  if (data[0] & 1) {
    const QString path = fuzz::scratch_dir() + QStringLiteral("/sum.cfg");
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      f.write(bytes);
      f.close();
      if (read_sum_file(path) != payload) fuzz::invariant_failed("read_sum_file differs from decode_sum_file");
    }
  }

  static const QString seps[] = {
      QStringLiteral("|"),  QStringLiteral(","), QStringLiteral("\r\n"), QString(),
      QStringLiteral("||"), QString(QChar(0)),   QStringLiteral("\xfe"), QStringLiteral("ab")};
  const QString& sep = seps[(data[0] >> 1) & 7];
  QString text = ok ? payload : QString::fromLatin1(bytes);
  const qsizetype total = text.size();
  qsizetype taken = 0;
  int fields = 0;
  while (!text.isEmpty()) {
    const qsizetype before = text.size();
    const QString field = next_field(text, sep);
    if (text.size() >= before) fuzz::invariant_failed("next_field does not advance");
    taken += field.size();
    if (++fields > total + 1) fuzz::invariant_failed("next_field: too many fields");
  }
  if (taken > total) fuzz::invariant_failed("next_field: fields longer than the text");
  return 0;
}
