// The report of a parameter set as data: what a commissioning sheet of each family lists, made
// without a window from the same listing the export and the comparison use.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <memory>

#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "storage/report_data.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "texts/text_table.h"

namespace kvl {
namespace {

const QDateTime kWhen(QDate(2026, 3, 9), QTime(14, 5));

// The family's default set of a model, with a serial number and a tag.
std::unique_ptr<t_param_set> default_set(int model, int aout) {
  auto s = std::make_unique<t_param_set>();
  s->dev_mode = static_cast<int>(model_bit(model));
  s->aout_mode = aout;
  s->fw = 412;
  const auto d = default_param_set(model);
  for (std::size_t i = 0; i < d.size(); ++i) s->regs[kParamBase + static_cast<int>(i)] = d[i];
  pack_text(s->regs, kParamBase + 123, 8, QStringLiteral("12345678"));
  pack_text(s->regs, kParamBase + 119, 8, QStringLiteral("TI 101"));
  return s;
}

const t_report_section* find_section(const t_report& r, const QString& page, const QString& group) {
  for (const t_report_section& s : r.sections)
    if (s.page == page && s.group == group) return &s;
  return nullptr;
}

const t_report_row* find_row(const t_report_section* s, const QString& caption) {
  if (!s) return nullptr;
  for (const t_report_row& r : s->rows)
    if (r.caption == caption) return &r;
  return nullptr;
}

class ReportData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_dec_sep();
    init_texts();
  }
};

// Fault caught: a parameter of the pages left out, listed twice, out of the window's order, or
// with another value or unit than the window shows; headings that split a caption holding " / ".
TEST_F(ReportData, EveryParameterOfThePagesInListingOrderUnderItsPageAndGroup) {
  for (int model : {static_cast<int>(m_vaq21), static_cast<int>(m_qor20), static_cast<int>(m_kyr3_dx_ac)}) {
    SCOPED_TRACE(dev_tab[static_cast<size_t>(model)].name);
    const auto s = default_set(model, 0);
    const t_report r = make_report(*s, kWhen);
    std::vector<t_set_param> listed;
    for (const t_report_row& row : r.identity)
      listed.push_back(t_set_param{{}, row.caption, row.value, row.unit, {}, {}});
    for (const t_report_section& sec : r.sections) {
      if (sec.calibration) continue;
      const QString section = sec.group.isEmpty() ? sec.page : sec.page + QStringLiteral(" / ") + sec.group;
      for (const t_report_row& row : sec.rows)
        listed.push_back(t_set_param{section, row.caption, row.value, row.unit, {}, {}});
    }
    // The identity block ends with the output mode and the date, which the listing does not have.
    ASSERT_GE(listed.size(), 2u);
    listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(r.identity.size()) - 2,
                 listed.begin() + static_cast<std::ptrdiff_t>(r.identity.size()));
    std::vector<t_set_param> want = set_params(set_view_lines(*s));
    for (t_set_param& p : want) {
      p.value = p.value.trimmed();
      p.unit = p.unit.trimmed();
      p.control.clear();  // the report names no controls
      p.page.clear();
    }
    for (t_set_param& p : listed) {
      p.value = p.value.trimmed();
      p.unit = p.unit.trimmed();
    }
    EXPECT_EQ(listed, want);
  }
}

// Fault caught: the identity of another set, the checksum not the one the window shows, a date
// in another form, the header without the serial number or tag.
TEST_F(ReportData, IdentityChecksumDateAndTheHeadOfEveryPage) {
  auto s = default_set(m_vaq21, 1);
  s->comment = QStringLiteral("Kessel Nord\r\nzweite Zeile   ");
  const t_report r = make_report(*s, kWhen);
  EXPECT_EQ(r.model, "VAQ21");
  EXPECT_EQ(r.serial, "12345678");
  EXPECT_EQ(r.tag, "TI 101");
  EXPECT_EQ(r.checksum, QString::number(param_crc_of(s->regs, param_count(m_vaq21))));
  EXPECT_EQ(r.date, "09.03.2026 14:05");
  EXPECT_EQ(r.description, "Kessel Nord\nzweite Zeile");
  EXPECT_EQ(r.description_caption, QString::fromUtf8("Gerätebeschreibung"));
  EXPECT_EQ(r.page_header(), QString::fromUtf8("VAQ21  |  Seriennummer 12345678  |  Geräte-TAG TI 101"));
  auto value_of = [&r](const char* caption) {
    for (const t_report_row& row : r.identity)
      if (row.caption == QString::fromUtf8(caption)) return row.value;
    return QStringLiteral("<none>");
  };
  EXPECT_EQ(value_of("Gerätetyp"), "VAQ21");
  EXPECT_EQ(value_of("Parameter CRC"), r.checksum);
  EXPECT_EQ(value_of("Seriennummer"), "12345678");
  EXPECT_EQ(value_of("Ausgangssignal"), "Spannung");
  EXPECT_EQ(value_of("Datum"), "09.03.2026 14:05");
  EXPECT_EQ(r.title, QString::fromUtf8("Inbetriebnahmeprotokoll"));
  EXPECT_EQ(r.page_of.arg(2).arg(3), "Seite 2 von 3");
}

// Fault caught: calibration pages of another family, a raw reading from the wrong registers,
// the trim positions of the other output mode, a reference value without its unit.
TEST_F(ReportData, CalibrationPagesOfTheFamilyWithReferenceValuesAndRawReadings) {
  const QString pt100 = QString::fromUtf8("Kalibrierung: Eingang - Pt100/Thermoelement");
  const QString rui = QString::fromUtf8("Kalibrierung: Eingang - R/U/I");
  const QString input = QString::fromUtf8("Kalibrierung: Eingang");
  const QString out = QString::fromUtf8("Kalibrierung: Analogausgang");
  struct cal_case {
    int model;
    int aout;
    bool sensor_pages;
    bool supply;
  };
  for (const cal_case c :
       {cal_case{m_vaq21, 0, true, false}, cal_case{m_qor21, 1, false, true}, cal_case{m_kyr4_dp, 0, false, false}}) {
    SCOPED_TRACE(dev_tab[static_cast<size_t>(c.model)].name);
    auto s = default_set(c.model, c.aout);
    auto split = [&s](int reg, std::int32_t v) {
      s->regs[kParamBase + reg] = v & 0xFFFF;
      s->regs[kParamBase + reg + 1] = (v >> 16) & 0xFFFF;
    };
    if (c.sensor_pages) {
      split(1, 1234567);  // Pt100 point 1 (registers 1, 2)
      split(41, 7654321);  // current point 2 (registers 41, 42)
    } else {
      s->regs[kParamBase + 0] = 2222;  // input point 1
      s->regs[kParamBase + 6] = 77;  // supply circuit
    }
    s->regs[kParamBase + 57] = 6400;  // trim 4 mA
    s->regs[kParamBase + 58] = 31000;  // trim 20 mA
    s->regs[kParamBase + 51] = 3300;  // trim 2 V
    s->regs[kParamBase + 52] = 30000;  // trim 10 V
    const t_report r = make_report(*s, kWhen);

    EXPECT_EQ(find_section(r, pt100, QStringLiteral("Pt-100")) != nullptr, c.sensor_pages);
    EXPECT_EQ(find_section(r, rui, QStringLiteral("Stromsignal +/- 20mA")) != nullptr, c.sensor_pages);
    EXPECT_EQ(find_section(r, input, QStringLiteral("Speisestromkreis")) != nullptr, c.supply);
    if (c.sensor_pages) {
      const t_report_row* p1 = find_row(find_section(r, pt100, QStringLiteral("Pt-100")), "1. Kalibrierpunkt");
      ASSERT_TRUE(p1);
      EXPECT_EQ(p1->raw, "1234567");
      EXPECT_EQ(p1->unit, QString::fromUtf8("°C"));
      EXPECT_FALSE(p1->value.isEmpty());
      const t_report_row* sensor = find_row(find_section(r, pt100, QStringLiteral("Pt-100")), "Sensortyp");
      ASSERT_TRUE(sensor);
      EXPECT_FALSE(sensor->value.isEmpty());
      const t_report_row* i2 =
          find_row(find_section(r, rui, QStringLiteral("Stromsignal +/- 20mA")), "2. Kalibrierpunkt");
      ASSERT_TRUE(i2);
      EXPECT_EQ(i2->raw, "7654321");
      EXPECT_EQ(i2->unit, "mA");
    } else {
      const t_report_section* in = nullptr;
      for (const t_report_section& sec : r.sections)
        if (sec.page == input && sec.group != QStringLiteral("Speisestromkreis")) in = &sec;
      const t_report_row* p1 = find_row(in, "1. Kalibrierpunkt");
      ASSERT_TRUE(p1);
      EXPECT_EQ(p1->raw, "2222");
      if (c.supply) {
        const t_report_row* supply = find_row(find_section(r, input, "Speisestromkreis"), "Speisestromkreis");
        ASSERT_TRUE(supply);
        EXPECT_EQ(supply->raw, "77");
      }
    }
    const t_report_section* trim = find_section(r, out, {});
    ASSERT_TRUE(trim);
    ASSERT_EQ(trim->rows.size(), 2u);
    if (c.aout == 0) {
      EXPECT_EQ(trim->rows[0], (t_report_row{"4 mA", {}, {}, "6400"}));
      EXPECT_EQ(trim->rows[1], (t_report_row{"20 mA", {}, {}, "31000"}));
    } else {
      EXPECT_EQ(trim->rows[0], (t_report_row{"2 V", {}, {}, "3300"}));
      EXPECT_EQ(trim->rows[1], (t_report_row{"10 V", {}, {}, "30000"}));
    }
    // The calibration sections come after the parameters of the pages.
    const auto first_cal =
        std::find_if(r.sections.begin(), r.sections.end(), [](const t_report_section& sec) { return sec.calibration; });
    EXPECT_TRUE(std::all_of(first_cal, r.sections.end(), [](const t_report_section& sec) { return sec.calibration; }));
  }
}

}  // namespace
}  // namespace kvl
