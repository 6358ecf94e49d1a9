/*
 * Checks the fixed-point text conversions and the packing of text into registers, working on the
 * shared register images. Each numeric test runs twice, once with ',' and once with '.' as decimal
 * separator. The expected texts are written with ',' and rewritten by with_sep, so one table
 * serves both runs. The numeric tests cover formatting, parsing with its 32-bit limits, round
 * trips, a pasted foreign separator and the per-key input filter. The text tests cover reading two
 * characters per register through the device character set, how non-printing codes are shown, and
 * how packing pads and cuts without leaving the image.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <climits>
#include <vector>

#include "core/conversions.h"
#include "core_fixture.h"

namespace kvl {
namespace {

using test::CoreState;

// Test texts are written with "," as separator; for the point locale every "," becomes ".".
QString with_sep(const char* text, QChar sep) {
  // Every ',' is replaced, including extra ones in texts meant to be invalid such as "1,2,3".
  QString s = QString::fromUtf8(text);
  s.replace(QLatin1Char(','), sep);
  return s;
}

class Conversions : public CoreState, public testing::WithParamInterface<char> {
 protected:
  void SetUp() override {
    // The base reset sets ',' as the separator, so it has to run before the parameter's separator
    // is set, or it would overwrite it.
    CoreState::SetUp();
    set_dec_sep(QLatin1Char(GetParam()));
  }
  QChar sep() const { return QLatin1Char(GetParam()); }
};

// The name generator adds "comma" or "point" to each test name, so a failure shows which separator
// it ran with.
INSTANTIATE_TEST_SUITE_P(BothSeparators, Conversions, testing::Values(',', '.'),
                         [](const auto& info) { return info.param == ',' ? "comma" : "point"; });

// The value is a scaled integer whose last decimals digits form the fraction: 5 with 2 decimals
// gives 0,05 with a leading zero, and negative decimals act like 0.
TEST_P(Conversions, FormatFixed) {
  struct Case {
    std::int64_t value;
    int decimals;
    const char* text;
  };
  const std::vector<Case> cases = {
      {12345, 3, "12,345"},
      {5, 2, "0,05"},
      {-5, 2, "-0,05"},
      {0, 1, "0,0"},
      {-1, 0, "-1"},
      {7, 3, "0,007"},
      {-30000, 2, "-300,00"},
      {123, 0, "123"},
      {123, -2, "123"},
      {0, 0, "0"},
      {1000, 3, "1,000"},
      {-1000, 3, "-1,000"},
      {INT32_MIN, 0, "-2147483648"},
      {INT32_MAX, 3, "2147483,647"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_fixed(c.value, c.decimals), with_sep(c.text, sep())) << c.value;
}

// Extra fraction digits are cut, not rounded ("1,2345" at 2 decimals gives 123). An empty text or
// a lone "-" reads as 0 only when decimals is above 0. The range check applies to the scaled
// value: "2147484" at 3 decimals would be 2147484000, which is above INT32_MAX, so it is refused.
TEST_P(Conversions, ParseFixed) {
  struct Case {
    const char* text;
    int decimals;
    std::int32_t value;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"1,5", 3, 1500, true},
      {"1", 3, 1000, true},
      {"-0,05", 2, -5, true},
      {"1,2345", 2, 123, true},
      {"12,7", 0, 12, true},
      {"1,2,3", 2, 0, false},
      {"", 1, 0, true},
      {"", 0, 0, false},
      {"-", 1, 0, true},
      {"-", 0, 0, false},
      {"-,5", 1, -5, true},
      {"5 ", 1, 0, false},
      {" 5", 1, 0, false},
      {",5", 2, 50, true},
      {"1,", 2, 100, true},
      {"+5", 0, 5, true},
      {"--5", 0, 0, false},
      {"5-", 0, 0, false},
      {"1e3", 0, 0, false},
      {"0x10", 0, 0, false},
      {"$10", 0, 0, false},
      {"12a", 1, 0, false},
      {"\xd9\xa1", 0, 0, false},  // Arabic-Indic digit one
      // 32-bit range: beyond it is invalid input, never a wrapped value.
      {"2147483647", 0, INT32_MAX, true},
      {"-2147483648", 0, INT32_MIN, true},
      {"2147483648", 0, 0, false},
      {"-2147483649", 0, 0, false},
      {"4294967296", 0, 0, false},
      {"4294967301", 0, 0, false},
      {"99999999999999999999999", 0, 0, false},
      {"2147483,647", 3, INT32_MAX, true},
      {"2147484", 3, 0, false},
      {"21474836,48", 2, 0, false},
      {"00000000000000000000012", 0, 12, true},
  };
  for (const auto& c : cases) {
    const QString t = with_sep(c.text, sep());
    const t_fixed_parse r = parse_fixed(t, c.decimals);
    EXPECT_EQ(r.ok, c.ok) << t.toStdString() << " / " << c.decimals;
    EXPECT_EQ(r.value, c.value) << t.toStdString() << " / " << c.decimals;
    // v starts at 77 so the check proves that the out-parameter form writes its result even on
    // failure; every failing row expects 0.
    std::int32_t v = 77;
    EXPECT_EQ(parse_fixed(t, c.decimals, v), c.ok);
    EXPECT_EQ(v, c.value);
  }
}

TEST_P(Conversions, TheOtherSeparatorIsNotANumber) {
  const QString other = GetParam() == ',' ? QStringLiteral("1.5") : QStringLiteral("1,5");
  // Under the comma locale "1.5" is refused even with 0 decimals, so the separator not in use is
  // never taken as a separator.
  EXPECT_FALSE(parse_fixed(other, 3).ok);
  EXPECT_FALSE(parse_fixed(other, 0).ok);
}

// A number pasted with the other separator reads as the same number, never ten or a hundred
// times larger; a text it cannot be sure about is left for the parser to refuse.
TEST_P(Conversions, PastedOtherSeparatorBecomesTheLocalesOne) {
  // o is the separator not in use by this run.
  const QChar o = GetParam() == ',' ? QLatin1Char('.') : QLatin1Char(',');
  const struct {
    QString in;
    QString out;
  } rows[] = {
      {QStringLiteral("16") + o + QStringLiteral("5"), with_sep("16,5", sep())},
      {QStringLiteral("-0") + o + QStringLiteral("25"), with_sep("-0,25", sep())},
      {with_sep("16,5", sep()), with_sep("16,5", sep())},  // already right
      {QStringLiteral("1") + o + QStringLiteral("2") + o + QStringLiteral("3"),  // two: left alone
       QStringLiteral("1") + o + QStringLiteral("2") + o + QStringLiteral("3")},
      {with_sep("1,5", sep()) + o, with_sep("1,5", sep()) + o},  // both: left alone
      {QStringLiteral("42"), QStringLiteral("42")},
  };
  // with_dec_sep rewrites the text only when it holds exactly one of the other separator and none
  // of the locale's own; two others, or a mix of both, come back unchanged.
  for (const auto& r : rows) EXPECT_EQ(with_dec_sep(r.in), r.out) << r.in.toStdString();
  std::int32_t v = 0;
  // "16" + o + "5" becomes 16 and a half, stored with 2 decimals as 1650, not read as 165.
  ASSERT_TRUE(parse_fixed(with_dec_sep(QStringLiteral("16") + o + QStringLiteral("5")), 2, v));
  EXPECT_EQ(v, 1650);
}

// The values include the 16-bit and 32-bit extremes, so every decimals count from 0 to 3 must
// format and parse INT32_MIN and INT32_MAX without loss.
TEST_P(Conversions, FormatThenParseGivesTheValueBack) {
  const std::vector<std::int32_t> values = {0,     1,      -1,    9,      10,      99,        100,      -100,
                                            12345, -30000, 32767, -32768, 8000000, INT32_MAX, INT32_MIN};
  for (int d = 0; d <= 3; ++d)
    for (std::int32_t v : values) {
      const auto r = parse_fixed(fmt_fixed(v, d), d);
      EXPECT_TRUE(r.ok) << v << " / " << d;
      EXPECT_EQ(r.value, v) << v << " / " << d;
    }
}

// Mode 0 refuses '|' and lets letters, umlauts and either separator through. Mode 1 takes digits,
// '-' and control keys such as backspace, CR and escape. It takes a separator only when decimals
// is set and the current text has none yet, and it refuses letters, blanks and '+'. Modes 2 and 5
// passed every key tried here. The key is changed in place.
TEST_P(Conversions, KeyFilter) {
  struct Case {
    char16_t key;
    int mode;
    bool decimals;
    const char* current;
    bool pass;
  };
  // s is this run's separator, widened from the char parameter.
  const char16_t s = GetParam();
  const char16_t other = GetParam() == ',' ? u'.' : u',';
  const std::vector<Case> cases = {
      {u'|', 0, false, "", false},  {u'a', 0, false, "", true},     {u';', 0, false, "", true},
      {u'Ä', 0, false, "", true},   {u'7', 1, false, "", true},     {u'-', 1, false, "12", true},
      {s, 1, true, "12", true},     {s, 1, true, "1,2", false},     {s, 1, false, "12", false},
      {other, 1, true, "12", true}, {other, 1, true, "1,2", false}, {other, 1, false, "12", false},
      {other, 0, false, "", true},  {u'a', 1, true, "", false},     {u' ', 1, true, "", false},
      {u'+', 1, true, "", false},   {u'\b', 1, false, "", true},    {u'\r', 1, false, "", true},
      {0x1B, 1, false, "", true},   {u'|', 2, false, "", true},     {u'x', 5, false, "", true},
  };
  for (const auto& c : cases) {
    QChar key(c.key);
    const bool pass = filter_key(key, c.mode, c.decimals, with_sep(c.current, sep()));
    EXPECT_EQ(pass, c.pass) << "key " << int(c.key) << " mode " << c.mode;
    // In a numeric field the other separator's key types the locale's separator.
    const QChar typed = c.mode == 1 && c.key == other ? QChar(s) : QChar(c.key);
    // A refused key comes back as code 0; a passed key comes back as the character it types.
    EXPECT_EQ(key, pass ? typed : QChar(0)) << "key " << int(c.key);
  }
}

// '#' is set first so the check cannot pass on a separator left over from an earlier test. This
// plain TEST has no fixture, so it puts ',' back itself.
TEST(DecSep, TakenFromTheSystemLocale) {
  set_dec_sep(QLatin1Char('#'));
  init_dec_sep();
  EXPECT_EQ(dec_sep, QLocale::system().decimalPoint().at(0));
  set_dec_sep(QLatin1Char(','));
}

// ---------------------------------------------------------------------------
// Text registers

class TextRegs : public CoreState {};

// Each register holds two characters, low byte first, so 0x5D5B gives "ÄÜ". Zero bytes stay as
// QChar(0), only the low 16 bits are used, and an odd length reads whole registers only, giving 2
// characters for 3.
TEST_F(TextRegs, UnpackThroughTheDeviceCharacterSet) {
  struct Case {
    std::vector<std::int32_t> regs;
    int length;
    QString text;
  };
  const std::vector<Case> cases = {
      {{0x3030, 0x3030, 0x3030, 0x3030}, 8, "00000000"},
      {{0x5D5B}, 2, QString::fromUtf8("ÄÜ")},
      {{0x7B5C, 0x7D7C, 0x407E}, 6, QString::fromUtf8("Öäöüß@")},
      {{0x2020, 0x0041}, 4, QString::fromUtf8("  A") + QChar(0)},
      {{0xE9FC}, 2, QString::fromUtf8("üé")},  // Latin-1 above 127 keeps its code point
      {{-0x5FA5}, 2, QString(QChar(0xC4)) + QChar(0xA0)},  // sign-extended 0xA05B
      {{0x6261, 0x0063}, 3, "ab"},  // odd length: whole registers only
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.regs.size(); ++i) ol_regs[kParamBase + 119 + i] = c.regs[i];
    EXPECT_EQ(unpack_text(ol_regs, kParamBase + 119, c.length), c.text);
  }
  // A read that would run past the end returns an empty text, not part of one.
  EXPECT_EQ(unpack_text(dev_regs, kRegCount - 1, 4), QString());  // would run past the image
  // Addresses so large that address + length leaves the int range are refused as well.
  const reg_image before = dev_regs;
  // For these addresses, address plus 8 overflows int. The unpack returns empty and the pack
  // writes nothing, which the comparison with the saved copy of the image shows.
  for (const int address : {INT_MAX, INT_MAX - 1, INT_MAX - 3}) {
    EXPECT_EQ(unpack_text(dev_regs, address, 8), QString()) << address;
    pack_text(dev_regs, address, 8, "ABCDEFGH");
  }
  EXPECT_EQ(dev_regs, before);
}

// Zero bytes, CR, LF, tab, DEL and C1 codes are shown as blanks while NBSP stays. The result
// equals printable_text applied to unpack_text, so the filtering changes only what is shown.
TEST_F(TextRegs, ShownTextReadsNonPrintingCodesAsBlanks) {
  struct Case {
    std::vector<std::int32_t> regs;
    QString shown;
  };
  const std::vector<Case> cases = {
      {{0x626D, 0x7261, 0, 0}, "mbar    "},  // padded with zero bytes
      {{0x6200, 0x7261, 0x0A0D, 0x7F09}, " bar    "},  // zero byte, CR, LF, tab, DEL
      {{0x8562, 0x9F61, 0x00A0, 0x2020}, QString::fromUtf8("b a     ")},  // C1 codes; NBSP prints
      {{0x5D5B, 0x7E7C, 0x2020, 0x3030}, QString::fromUtf8("ÄÜöß  00")},
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < c.regs.size(); ++i) ol_regs[kParamBase + 115 + i] = c.regs[i];
    EXPECT_EQ(unpack_shown_text(ol_regs, kParamBase + 115, 8), c.shown);
    // What the registers hold is not changed, and unpack_text still gives every code.
    EXPECT_EQ(ol_regs[kParamBase + 115 + 3], c.regs[3]);
    EXPECT_EQ(printable_text(unpack_text(ol_regs, kParamBase + 115, 8)), c.shown);
  }
  // unpack_text gives one character per byte over the full length.
  EXPECT_EQ(unpack_text(ol_regs, kParamBase + 115, 8).size(), 8);
  EXPECT_EQ(unpack_shown_text(dev_regs, kRegCount - 1, 4), QString());
}

// Text is padded with 0x20 up to the length and cut beyond it, and a character outside the device
// set becomes '?'. An odd length packs whole registers only. For example, 7 packs 6 characters and
// leaves the fourth register untouched.
TEST_F(TextRegs, PackWritesLowByteFirstPaddedWithBlanks) {
  struct Case {
    QString text;
    int length;
    std::vector<std::int32_t> regs;
  };
  const std::vector<Case> cases = {
      {QString::fromUtf8("Grüße"), 8, {0x7247, 0x7E7D, 0x2065, 0x2020}},
      {"abc", 8, {0x6261, 0x2063, 0x2020, 0x2020}},
      {"", 8, {0x2020, 0x2020, 0x2020, 0x2020}},
      {"ABCDEFGHIJ", 8, {0x4241, 0x4443, 0x4645, 0x4847}},  // only the first 8 characters
      {"ABCDEFGH", 7, {0x4241, 0x4443, 0x4645, 0x5555}},  // odd length packs 6
      {QString::fromUtf8("ÄÖÜ"), 4, {0x5C5B, 0x205D, 0x5555, 0x5555}},
      {QString::fromUtf8("€x"), 2, {0x783F, 0x5555, 0x5555, 0x5555}},  // not storable -> "?"
  };
  for (const auto& c : cases) {
    // The 0x5555 fill makes any register that was not written easy to spot, including the one just
    // after the text.
    for (int i = 0; i < 5; ++i) dev_regs[kParamBase + 115 + i] = 0x5555;
    pack_text(kParamBase + 115, c.length, c.text);
    for (std::size_t i = 0; i < c.regs.size(); ++i)
      EXPECT_EQ(dev_regs[kParamBase + 115 + i], c.regs[i]) << c.text.toStdString() << " reg " << i;
    EXPECT_EQ(dev_regs[kParamBase + 119], 0x5555) << "register after the text touched";
  }
}

TEST_F(TextRegs, PackThenUnpackKeepsDeviceCharacters) {
  const QString text = QString::fromUtf8("Maß-Ü1 ");
  pack_text(kParamBase + 123, 8, text);
  // The 7-character text gets one padding blank in the 8-character field, so it reads back with a
  // trailing blank.
  EXPECT_EQ(unpack_text(dev_regs, kParamBase + 123, 8), text + " ");
  reg_image other{};
  // The form with an explicit image writes only that image; the form without one writes dev_regs,
  // which stays 0 here.
  pack_text(other, 10, 4, "xy");
  EXPECT_EQ(other[10], 0x7978);
  EXPECT_EQ(dev_regs[10], 0);
}

}  // namespace
}  // namespace kvl
