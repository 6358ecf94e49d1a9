// The comparison of two sets by their listing lines, and of written and read-back registers.
#include <gtest/gtest.h>

#include <memory>

#include "core/common_data.h"
#include "device/program_verify.h"
#include "storage/set_compare.h"

namespace kvl {
namespace {

t_view_line line(const QString& section, QStringList names, QStringList cells) {
  t_view_line l;
  l.section = section;
  l.page = section.section(QStringLiteral(" / "), 0, 0);  // the listing's sections start with the page
  l.names = std::move(names);
  l.cells = std::move(cells);
  return l;
}

std::vector<t_view_line> listing(const QString& alarm_value, const QString& unit, const QString& reaction) {
  return {
      line({}, {"lbl_dev_type", "pnl_dev_type"}, {"Gerätetyp", "VAQ21"}),
      line({}, {"tab_alarms"}, {"Alarme"}),
      line("Alarme", {"grp_al_1"}, {"Alarm 1"}),
      line("Alarme / Alarm 1", {"lbl_al1_val", "txt_al1_val", "lbl_al1_val_u"}, {"Alarmwert", alarm_value, unit}),
      line("Alarme / Alarm 2", {"lbl_al2_val", "txt_al2_val", "lbl_al2_val_u"}, {"Alarmwert", "1.0", unit}),
      line("Ausgang", {"chk_aout_sqr", "chk_aout_sqr"}, {"Ausgangssignal radizieren", "Nein"}),
      line("Überwachung", {"lbl_err_sources", "lbl_aout_act", "lbl_rel1_act"},
           {"Fehlerquellen", "Analogausgang", "Relais 1"}),
      line("Überwachung", {"lbl_err_src1", "cmb_aout_act1", "cmb_rel1_act1"}, {"mV-Messkreis", "Alarmwert", reaction}),
  };
}

TEST(SetCompare, ParametersOfTheListing) {
  const std::vector<t_set_param> p = set_params(listing("12.5", "°C", "an"));
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0], (t_set_param{"", "Gerätetyp", "VAQ21", "", "pnl_dev_type", ""}));
  EXPECT_EQ(p[1], (t_set_param{"Alarme / Alarm 1", "Alarmwert", "12.5", "°C", "txt_al1_val", "Alarme"}));
  EXPECT_EQ(p[1].shown(), "12.5 °C");
  // The blanks a device pads its texts and unit labels with are not seen.
  EXPECT_EQ((t_set_param{"", "Geräte-TAG", "KESSEL  ", "", "", ""}).shown(), "KESSEL");
  EXPECT_EQ((t_set_param{"", "Bereichsanfang", "4.000", "        ", "", ""}).shown(), "4.000");
  EXPECT_EQ(p[3], (t_set_param{"Ausgang", "Ausgangssignal radizieren", "Nein", "", "chk_aout_sqr", "Ausgang"}));
  // The grid: each cell under its column caption.
  EXPECT_EQ(p[4], (t_set_param{"Überwachung", "mV-Messkreis / Analogausgang", "Alarmwert", "", "cmb_aout_act1",
                               "Überwachung"}));
  EXPECT_EQ(p[5], (t_set_param{"Überwachung", "mV-Messkreis / Relais 1", "an", "", "cmb_rel1_act1", "Überwachung"}));
}

TEST(SetCompare, DifferencesByCaptionWithBothValues) {
  const auto a = set_params(listing("12.5", "°C", "an"));
  EXPECT_TRUE(compare_params(a, a).empty());

  const auto d = compare_params(a, set_params(listing("13.0", "°C", "aus")));
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].section, "Alarme / Alarm 1");
  EXPECT_EQ(d[0].caption, "Alarmwert");
  EXPECT_EQ(d[0].a->shown(), "12.5 °C");
  EXPECT_EQ(d[0].b->shown(), "13.0 °C");
  EXPECT_EQ(d[1].caption, "mV-Messkreis / Relais 1");

  // The same number in another unit differs too; a parameter on one side only is listed.
  auto b = set_params(listing("12.5", "Ohm", "an"));
  b.pop_back();
  const auto e = compare_params(a, b);
  ASSERT_EQ(e.size(), 3u);  // both alarm values (unit), the grid cell only in a
  EXPECT_FALSE(e[2].b.has_value());
  const auto f = compare_params(b, a);
  EXPECT_FALSE(f.back().a.has_value());
  EXPECT_EQ(f.back().caption, "mV-Messkreis / Relais 1");
}

// Catches: a difference that cannot say which field of the window shows it or on which page it
// stands, a page group per line instead of per page, a group caption left in the parameter's
// caption or cut out of the middle of it.
TEST(SetCompare, DifferencesKnowTheirFieldAndPage) {
  auto a = set_params(listing("12.5", "°C", "an"));
  auto b = set_params(listing("13.0", "°C", "aus"));
  b.push_back(t_set_param{"Alarme / Alarm 3", "Alarmwert", "2.0", "°C", "txt_al3_val", "Alarme"});
  const auto d = compare_params(a, b);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].control, "txt_al1_val");
  EXPECT_EQ(d[0].page, "Alarme");
  EXPECT_EQ(d[1].control, "cmb_rel1_act1");
  EXPECT_EQ(d[2].control, "txt_al3_val") << "a parameter of the second set alone names its own field";

  const auto groups = group_by_page(d);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].page, "Alarme");
  ASSERT_EQ(groups[0].diffs.size(), 2u);
  EXPECT_EQ(groups[0].diffs[1].control, "txt_al3_val") << "the late one joins its page";
  EXPECT_EQ(groups[1].page, "Überwachung");

  struct title_case {
    QString section, page, caption, want;
  };
  const title_case cases[] = {
      {"Alarme / Alarm 1", "Alarme", "Alarmwert", "Alarm 1 / Alarmwert"},
      {"Überwachung", "Überwachung", "mV-Messkreis / Relais 1", "mV-Messkreis / Relais 1"},
      {"", "", "Seriennummer", "Seriennummer"},
      // A page caption that only begins like the section is no prefix of it.
      {"Alarme 2 / Alarm 1", "Alarme", "Alarmwert", "Alarme 2 / Alarm 1 / Alarmwert"},
  };
  for (const title_case& c : cases) {
    t_param_diff x;
    x.section = c.section;
    x.page = c.page;
    x.caption = c.caption;
    EXPECT_EQ(caption_on_page(x), c.want) << c.section.toStdString();
  }
}

// Catches: the checksum listed as a parameter to set (it differs whenever anything does), or
// other values taken out with it.
TEST(SetCompare, TheChecksumOnlyFollowsTheOthers) {
  auto with_crc = [](const QString& crc, const QString& alarm) {
    auto l = listing(alarm, "°C", "an");
    l.insert(l.begin() + 1, line({}, {"lbl_param_crc", "pnl_param_crc"}, {"Parameter CRC", crc}));
    return set_params(l);
  };
  const auto all = compare_params(with_crc("100", "12.5"), with_crc("200", "13.0"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_TRUE(follows_others(all[0]));
  const auto set = without_followers(all);
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set[0].control, "txt_al1_val");
}

// Catches: a saved list a spreadsheet splits wrongly (a separator inside a caption or a value),
// a missing value written as nothing, lines without the page they stand on.
TEST(SetCompare, TableTextQuotesCellsAndNamesMissingValues) {
  auto a = set_params(listing("12.5", "°C", "an"));
  auto b = set_params(listing("13,0", "°C", "an"));
  b.pop_back();
  t_diff_texts t{"Seite", "Parameter", "Fenster", "Datei \"a;b\".vaq", "Gerätedaten", "(nicht vorhanden)"};
  a.insert(a.begin(), t_set_param{"", "Seriennummer", "111", "", "txt_dev_sernum", ""});
  b.insert(b.begin(), t_set_param{"", "Seriennummer", "222", "", "txt_dev_sernum", ""});
  EXPECT_EQ(diff_table_text(compare_params(a, b), t, QLatin1Char(';')),
            "Seite;Parameter;Fenster;\"Datei \"\"a;b\"\".vaq\"\r\n"
            "Gerätedaten;Seriennummer;111;222\r\n"
            "Alarme;Alarm 1 / Alarmwert;12.5 °C;13,0 °C\r\n"
            "Überwachung;mV-Messkreis / Relais 1;an;(nicht vorhanden)\r\n");
  EXPECT_EQ(diff_table_text(compare_params(a, b), t, QLatin1Char(',')).split("\r\n")[2],
            "Alarme,Alarm 1 / Alarmwert,12.5 °C,\"13,0 °C\"");
  EXPECT_EQ(diff_table_text({}, t, QLatin1Char(';')), "Seite;Parameter;Fenster;\"Datei \"\"a;b\"\".vaq\"\r\n");
}

TEST(ProgramVerify, EveryRegisterThatReadsBackOtherwise) {
  auto written = std::make_unique<reg_image>();
  auto read = std::make_unique<reg_image>();
  const auto blocks = programmed_blocks(140, false, false, 3);
  // The store command (56) is not read back; the description is.
  EXPECT_EQ(blocks, (std::vector<t_reg_block>{{1070, 53}, {1127, 13}, {2000, 3}}));
  EXPECT_EQ(programmed_blocks(127, true, true, 0), (std::vector<t_reg_block>{{1000, 123}, {1123, 4}}));

  for (const auto& b : blocks)
    for (int r = b.start; r < b.start + b.count; ++r) (*written)[r] = (*read)[r] = r * 7;
  EXPECT_TRUE(compare_blocks(*written, *read, blocks).empty());
  (*written)[1109] = 0xFFFF;  // the device holds 16 bits: -1 and 65535 are the same register
  (*read)[1109] = -1;
  EXPECT_TRUE(compare_blocks(*written, *read, blocks).empty());

  (*read)[1080] = 5;
  (*read)[1139] = 6;
  (*read)[2001] = 7;
  (*read)[1050] = 8;  // not written: not compared
  const auto m = compare_blocks(*written, *read, blocks);
  EXPECT_EQ(m, (std::vector<t_reg_mismatch>{{1080, 1080 * 7, 5}, {1139, 1139 * 7, 6}, {2001, reg_low16(2001 * 7), 7}}));
}

}  // namespace
}  // namespace kvl
