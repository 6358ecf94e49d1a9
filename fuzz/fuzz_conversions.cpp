// parse_fixed and fmt_fixed (the numbers the user types) and unpack_text / pack_text (texts in
// the register image). Byte 0: decimal places (low nibble) and the decimal separator (bit 4);
// byte 1..2: register address and text length for the text part; the rest is the text.
#include "core/conversions.h"
#include "fuzz_common.h"

using namespace kvl;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int decimals = (data[0] & 0x0F) % 10;  // 0 .. 9
  set_dec_sep((data[0] & 0x10) ? QLatin1Char(',') : QLatin1Char('.'));
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));

  const t_fixed_parse r = parse_fixed(text, decimals);
  if (!r.ok && r.value != 0) fuzz::invariant_failed("parse_fixed: value not 0 on failure");
  if (r.ok) {
    // What is shown reads back as the same register value.
    const t_fixed_parse back = parse_fixed(fmt_fixed(r.value, decimals), decimals);
    if (!back.ok || back.value != r.value) fuzz::invariant_failed("fmt_fixed/parse_fixed round trip");
  }

  // Texts: an address near the end of the image and odd lengths included.
  static reg_image img;
  img.fill(0);
  const int address = kRegCount - 64 + static_cast<int>(data[1]) - 128;
  const int length = static_cast<int>(data[2]) - 8;
  pack_text(img, address, length, text);
  const QString shown = unpack_text(img, address, length);
  if (shown.size() != (length / 2 > 0 && address + length / 2 <= kRegCount ? length / 2 * 2 : 0))
    fuzz::invariant_failed("unpack_text length");
  // Extreme arguments must be refused without touching memory.
  (void)unpack_text(img, 0x7FFFFFFF - (data[1] & 3), length);
  (void)unpack_text(img, -static_cast<int>(data[1]), 0x7FFFFFFF - (data[2] & 3));
  pack_text(img, 0x7FFFFFFF - (data[1] & 3), length, text);
  return 0;
}
