// The export listing from a stand-in window (name -> control): the table, the skipping rules,
// check boxes, separators, unknown names, and the bytes written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QHash>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "file_test_helpers.h"
#include "storage/export_file.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

const QString kText40 = QString::fromUtf8("Keine Konfiguration geladen. Editieren nicht möglich.");

// Every name of the table as a visible control whose text is its own name; check boxes ticked.
struct FakeWindow {
  QHash<QString, t_exp_control> controls;
  QStringList asked;

  FakeWindow() {
    for (const t_exp_row& r : exp_tab) {
      add(r.vis_ctrl);
      for (const char* c : r.cells) add(c);
    }
  }
  void add(const char* name) {
    if (!name || !*name) return;
    const QString n = QString::fromLatin1(name);
    t_exp_control c{true, true, exp_kind::caption, n, false};
    if (n.startsWith("txt_") || n.startsWith("cmb_")) c.kind = exp_kind::text;
    if (n.startsWith("chk_")) c.kind = exp_kind::check, c.checked = true;
    controls.insert(n, c);
  }
  exp_lookup_t lookup() {
    return [this](const QString& n) {
      asked << n;
      return controls.value(n);  // not found: found = false
    };
  }
  QStringList lines(QChar sep = ';') {
    const QString text = build_export_text(lookup(), sep);
    EXPECT_TRUE(text.endsWith("\r\n"));
    QStringList l = text.split("\r\n");
    l.removeLast();
    return l;
  }
};

class Export : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    common_setup = t_common_setup{};
    common_setup.dev_mode = model_bit(m_vaq21);
  }
  MessageLog msgs_;
};

TEST_F(Export, TableHasItsRowsAndFamilies) {
  ASSERT_EQ(exp_tab.size(), 86u);
  for (int i = 0; i < 86; ++i) {
    SCOPED_TRACE(i);
    const std::uint32_t mask = i >= 8 && i <= 19 ? 0x7F : i >= 20 && i <= 31 ? 0x1FFF80 : 0;
    EXPECT_EQ(exp_tab[i].mask, mask);
    const int code = i == 0 ? 40 : (i == 7 || i == 32 || i == 43 || i == 70) ? 1 : 0;
    EXPECT_EQ(exp_tab[i].code, code);
  }
  EXPECT_STREQ(exp_tab[13].cells[0], "chk_qor_meas_sqr");
  EXPECT_STREQ(exp_tab[31].vis_ctrl, "grp_vaq_meas_phy");
  EXPECT_STREQ(exp_tab[85].cells[5], "cmb_rel4_act6");
  EXPECT_STREQ(exp_tab[73].cells[1], "lbl_max_dev");
}

TEST_F(Export, VaqAndOtherFamiliesListTheirOwnInputRows) {
  FakeWindow w;
  const QStringList vaq = w.lines();
  ASSERT_FALSE(vaq.isEmpty());
  EXPECT_EQ(vaq[0], kText40);
  EXPECT_EQ(vaq[1], "lbl_dev_type;pnl_dev_type");
  EXPECT_EQ(vaq[7], "");  // row 7
  EXPECT_EQ(vaq[8], "tab_inp_vaq");
  EXPECT_EQ(vaq[10], "lbl_sens_type;cmb_sens_type");
  EXPECT_FALSE(vaq.join('\n').contains("qor_"));
  // Rows with every cell: 1 + 6 + empty + 12 vaq rows + 3 empty + the common rows.
  EXPECT_EQ(vaq.size(), 86 - 12);
  EXPECT_TRUE(vaq.contains("chk_aout_sqr;Ja"));
  EXPECT_TRUE(vaq.contains("lbl_max_dev"));  // row 73: no leading separator
  EXPECT_TRUE(vaq.contains("lbl_err_src6;cmb_aout_act6;cmb_rel1_act6;cmb_rel2_act6;cmb_rel3_act6;cmb_rel4_act6"));

  for (int m : {int(m_qor20), int(m_qor21), int(m_kyr_dx), int(m_kyr4_dp)}) {
    common_setup.dev_mode = model_bit(m);
    const QStringList other = w.lines();
    EXPECT_EQ(other.size(), 86 - 12);
    EXPECT_EQ(other[8], "tab_inp_qor");
    EXPECT_EQ(other[13], "chk_qor_meas_sqr;Ja");
    EXPECT_FALSE(other.join('\n').contains("vaq_"));
    EXPECT_FALSE(other.join('\n').contains("sens_type"));
  }
}

TEST_F(Export, HiddenControlsAndGroups) {
  FakeWindow w;
  const int full = int(w.lines().size());
  // A hidden group: its caption line and every row that names it go.
  w.controls["grp_vaq_meas_phy"].visible = false;
  QStringList l = w.lines();
  EXPECT_EQ(l.size(), full - 5);
  EXPECT_FALSE(l.join('\n').contains("vaq_phys") || l.join('\n').contains("vaq_lim"));
  // A hidden cell is skipped without its separator; a hidden first cell leaves no leading one.
  w.controls["txt_al1_val"].visible = false;
  w.controls["lbl_al2_val"].visible = false;
  l = w.lines();
  EXPECT_TRUE(l.contains("lbl_al1_val;lbl_al1_val_u"));
  EXPECT_TRUE(l.contains("txt_al2_val;lbl_al2_val_u"));
  // A unit label with an empty caption leaves a trailing separator.
  w.controls["lbl_al3_hyst_u"].text = "";
  // A check box not ticked reads "Nein"; the list separator is the one given.
  w.controls["chk_aout_sqr"].checked = false;
  l = w.lines(',');
  EXPECT_TRUE(l.contains("lbl_al3_hyst,txt_al3_hyst,"));
  EXPECT_TRUE(l.contains("chk_aout_sqr,Nein"));
  // A control of another kind adds nothing but its separator.
  w.controls["txt_al4_del"].kind = exp_kind::none;
  l = w.lines();
  EXPECT_TRUE(l.contains("lbl_al4_del;;lbl_al4_del_u"));
  // A line whose cells are all hidden is not written; an empty line of code 1 stays.
  w.controls["lbl_max_dev"].visible = false;
  const int before = int(l.size());
  l = w.lines();
  EXPECT_EQ(l.size(), before - 1);
  EXPECT_TRUE(msgs_.log().empty());
}

TEST_F(Export, UnknownControlIsReportedAndItsCellSkipped) {
  FakeWindow w;
  w.controls.remove("txt_dev_tag");
  w.controls.remove("grp_al_2");
  const QStringList l = w.lines();
  EXPECT_TRUE(l.contains("lbl_dev_tag"));
  EXPECT_FALSE(l.join('\n').contains("al2_"));
  EXPECT_EQ(MessageLog::texts(),
            (std::vector<QString>{"Ctrl not found:txt_dev_tag", "Ctrl not found:grp_al_2", "Ctrl not found:grp_al_2",
                                  "Ctrl not found:grp_al_2", "Ctrl not found:grp_al_2", "Ctrl not found:grp_al_2",
                                  "Ctrl not found:grp_al_2"}));
}

TEST_F(Export, ListSeparatorFollowsTheDecimalSeparator) {
  const QChar saved = dec_sep;
  set_dec_sep(',');
  EXPECT_EQ(export_list_separator(), ';');
  set_dec_sep('.');
  EXPECT_EQ(export_list_separator(), ',');
  set_dec_sep(saved);
}

// A caption holding the list separator used to split into several columns: under a "," list
// separator the relay row of the failure reactions read as three cells.
TEST_F(Export, TextsHoldingTheSeparatorOrAQuoteStayOneCell) {
  const struct {
    const char* text;
    char sep;
    const char* cell;
  } rows[] = {
      {"Relais 1, Relais 2, Relais 3", ',', "\"Relais 1, Relais 2, Relais 3\""},
      {"Relais 1, Relais 2, Relais 3", ';', "Relais 1, Relais 2, Relais 3"},  // unchanged
      {"Zoll \"", ';', "\"Zoll \"\"\""},
      {"a;b", ';', "\"a;b\""},
      {"", ',', ""},
  };
  for (const auto& r : rows)
    EXPECT_EQ(export_cell(QString::fromUtf8(r.text), QLatin1Char(r.sep)), QString::fromUtf8(r.cell)) << r.text;

  FakeWindow w;
  w.controls["lbl_err_src5"].text = "Relais 1, Relais 2, Relais 3";
  w.controls["cmb_aout_act5"].text = "Alarmwert";
  const QStringList comma = w.lines(',');
  EXPECT_TRUE(
      comma.contains("\"Relais 1, Relais 2, Relais 3\",Alarmwert,cmb_rel1_act5,cmb_rel2_act5,cmb_rel3_act5,"
                     "cmb_rel4_act5"))
      << comma.join('\n').toStdString();
  const QStringList semicolon = w.lines(';');
  EXPECT_TRUE(
      semicolon.contains("Relais 1, Relais 2, Relais 3;Alarmwert;cmb_rel1_act5;cmb_rel2_act5;cmb_rel3_act5;"
                         "cmb_rel4_act5"));
}

TEST_F(Export, FileHoldsOneBytePerCharacter) {
  const QString path = tmp_.path() + "/liste.csv";
  const QString text = QString::fromUtf8("Größe;5 €;a,b\r\n\r\nx\r\n");
  ASSERT_TRUE(write_export_file(path, text, true));
  EXPECT_EQ(file_bytes(path), QByteArray("Gr\xF6\xDF"
                                         "e;5 ?;a,b\r\n\r\nx\r\n"));
  ASSERT_TRUE(write_export_file(path, "", true));
  EXPECT_EQ(file_bytes(path), QByteArray());
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(Export, FailedWritesKeepTheOldFile) {
  const QString path = tmp_.path() + "/liste.csv";
  ASSERT_TRUE(write_export_file(path, "alt\r\n", true));
  const QString big(2000, 'n');
  {
    // The disk fills up while the buffer is written out.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    limit_file_size(512);
    const bool ok = write_export_file(path, big, true);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].startsWith(path + ": ")) << errors_[0].toStdString();
    EXPECT_FALSE(errors_[0].contains("Unknown error")) << errors_[0].toStdString();
  }
  EXPECT_EQ(file_bytes(path), "alt\r\n");
  {
    Unreplaceable lock(path);
    if (lock.ok()) {
      EXPECT_FALSE(write_export_file(path, big, true));
      EXPECT_EQ(errors_.size(), 2);
      EXPECT_FALSE(write_export_file(path, big, false));  // quietly
      EXPECT_EQ(errors_.size(), 2);
    }
  }
  EXPECT_EQ(file_bytes(path), "alt\r\n");
  EXPECT_EQ(QDir(tmp_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.csv"});
}

}  // namespace
}  // namespace kvl::test
