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
  EXPECT_EQ(p[0], (t_set_param{"", "Gerätetyp", "VAQ21", ""}));
  EXPECT_EQ(p[1], (t_set_param{"Alarme / Alarm 1", "Alarmwert", "12.5", "°C"}));
  EXPECT_EQ(p[1].shown(), "12.5 °C");
  // The blanks a device pads its texts and unit labels with are not seen.
  EXPECT_EQ((t_set_param{"", "Geräte-TAG", "KESSEL  ", ""}).shown(), "KESSEL");
  EXPECT_EQ((t_set_param{"", "Bereichsanfang", "4.000", "        "}).shown(), "4.000");
  EXPECT_EQ(p[3], (t_set_param{"Ausgang", "Ausgangssignal radizieren", "Nein", ""}));
  // The grid: each cell under its column caption.
  EXPECT_EQ(p[4], (t_set_param{"Überwachung", "mV-Messkreis / Analogausgang", "Alarmwert", ""}));
  EXPECT_EQ(p[5], (t_set_param{"Überwachung", "mV-Messkreis / Relais 1", "an", ""}));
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
