// Commits of typed and picked values into dev_regs: parse, limits by row and model, raw values,
// the register bits that change, and the composed messages.
#include <gtest/gtest.h>

#include "core/commit.h"
#include "core/device_model.h"
#include "core/param_tab.h"
#include "core_fixture.h"

namespace kvl {
namespace {

class CommitTest : public test::CoreState {};

// Message texts as the default table has them.
QString msg(int n) {
  switch (n) {
    case 3:
      return QStringLiteral("Eingabe zu lang. Maximale Länge: ");
    case 4:
      return QStringLiteral(" Zeichen. Eingabe gekürzt.");
    case 5:
      return QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: ");
    case 6:
      return QStringLiteral("Ungültige Eingabe.");
  }
  return {};
}

struct edit_case {
  int model;
  int aout_mode;
  const char* control;
  const char* typed;
  std::int32_t before;  // register value before the commit
  std::int32_t after;  // register value after it
  const char* shown;  // the field's text afterwards
  const char* message;  // composed message ("" for none)
};

TEST_F(CommitTest, EditFieldsByRowAndModel) {
  const edit_case cases[] = {
      // output filter 0 .. 99 with 1 decimal
      {m_vaq21, 0, "txt_aout_filt", "9,9", 5, 99, "9,9", ""},
      {m_vaq21, 0, "txt_aout_filt", "10", 5, 5, "0,5",
       "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 9,9"},
      {m_vaq21, 0, "txt_aout_filt", "", 5, 0, "0,0", ""},
      {m_vaq21, 0, "txt_aout_filt", "1.5", 5, 15, "1,5", ""},  // pasted with a point: still 1,5
      {m_vaq21, 0, "txt_aout_filt", "1.5.0", 5, 5, "0,5", "Ungültige Eingabe."},
      {m_vaq21, 0, "txt_aout_filt", "1,,5", 5, 5, "0,5", "Ungültige Eingabe."},
      {m_vaq21, 0, "txt_aout_filt", "1,29", 5, 12, "1,2", ""},  // further digits dropped
      {m_vaq21, 0, "txt_aout_filt", "99999999999", 5, 5, "0,5", "Ungültige Eingabe."},
      // 0 decimals: the fraction is dropped
      {m_qor20, 0, "txt_grad_win", "12,7", 1, 12, "12", ""},
      {m_qor20, 0, "txt_grad_win", "0", 7, 7, "7", "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 1 .. 9999"},
      // output values: halved limits and shown value in voltage mode, doubled when stored
      {m_vaq21, 1, "txt_aout_err", "11,0", 30, 220, "11,0", ""},
      {m_vaq21, 1, "txt_aout_err", "11,5", 30, 30, "1,5",
       "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 11,0"},
      {m_vaq21, 0, "txt_aout_err", "22,0", 30, 220, "22,0", ""},
      {m_vaq21, 0, "txt_aout_err", "22,1", 30, 30, "3,0",
       "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 22,0"},
      // qor: row 1 (3 decimals, 0 .. 21000); kyr: row 2 (KYR-DX 1 decimal, 0 .. 16000)
      {m_qor20, 0, "txt_qor_meas_beg", "21", 0, 21000, "21,000", ""},
      {m_qor20, 0, "txt_qor_meas_beg", "21,001", 0, 0, "0,000",
       "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,000 .. 21,000"},
      {m_kyr_dx, 0, "txt_qor_meas_beg", "1600", 0, 16000, "1600,0", ""},
      {m_kyr_dx, 0, "txt_qor_meas_beg", "1600,1", 0, 0, "0,0",
       "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 1600,0"},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " <- '" + c.typed + "' model " + std::to_string(c.model));
    reset();
    select_model(c.model);
    common_setup.aout_mode = c.aout_mode;
    const t_param_row* row = find_param_row(QString::fromLatin1(c.control));
    ASSERT_NE(row, nullptr);
    dev_regs[param_address(*row)] = c.before;
    const t_edit_commit r = commit_edit_text(QString::fromLatin1(c.control), QString::fromUtf8(c.typed));
    EXPECT_TRUE(r.bound);
    EXPECT_EQ(dev_regs[param_address(*row)], c.after);
    EXPECT_EQ(r.shown, QString::fromUtf8(c.shown));
    EXPECT_EQ(commit_message(r.error, msg), QString::fromUtf8(c.message));
  }
}

TEST_F(CommitTest, SensorLimitsFollowSensorAndModel) {
  select_model(m_vaq21_ni120);
  dev_regs[1099] = 9;  // Ni120 2-wire on this model: -70 .. 300 °C
  t_edit_commit r = commit_edit_text(u"txt_vaq_meas_beg", QStringLiteral("-71"));
  EXPECT_EQ(r.error, (t_commit_error{t_commit_error::out_of_range, -70, 300, 0, 0}));
  r = commit_edit_text(u"txt_vaq_meas_beg", QStringLiteral("-70"));
  EXPECT_EQ(r.error.kind, t_commit_error::none);
  EXPECT_EQ(dev_regs[1097], -70);
  // The same code on VAQ21 is a Pt100: -200 .. 800.
  select_model(m_vaq21);
  EXPECT_EQ(commit_edit_text(u"txt_vaq_meas_beg", QStringLiteral("-200")).error.kind, t_commit_error::none);
  // mA signal: 3 decimals, -20 .. 20 mA
  dev_regs[1099] = 19;
  r = commit_edit_text(u"txt_vaq_meas_end", QStringLiteral("20,5"));
  EXPECT_EQ(commit_message(r.error, msg),
            QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: -20,000 .. 20,000"));
}

TEST_F(CommitTest, AlarmValuesTakeThePhysicalRangeAndAWordWhenItIsEmpty) {
  select_model(m_qor20);
  dev_regs[1080] = 0;
  dev_regs[1081] = 1000;
  dev_regs[1082] = 1;  // one decimal
  EXPECT_EQ(commit_edit_text(u"txt_al1_val", QStringLiteral("100")).error.kind, t_commit_error::none);
  EXPECT_EQ(dev_regs[1109], 1000);
  EXPECT_EQ(commit_edit_text(u"txt_al1_val", QStringLiteral("100,1")).error,
            (t_commit_error{t_commit_error::out_of_range, 0, 1000, 1, 0}));
  // A physical range of 0 .. 0 sets no limit, but a register holds no more than one word: a
  // value that would come back as something else is refused instead of being stored.
  dev_regs[1081] = 0;
  EXPECT_EQ(commit_edit_text(u"txt_al1_val", QStringLiteral("-3276,8")).error.kind, t_commit_error::none);
  EXPECT_EQ(dev_regs[1109], -32768);
  const t_edit_commit r = commit_edit_text(u"txt_al1_val", QStringLiteral("4000"));
  EXPECT_EQ(commit_message(r.error, msg),
            QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: -3276,8 .. 3276,7"));
  EXPECT_EQ(dev_regs[1109], -32768);
}

TEST_F(CommitTest, TextFieldsAreTrimmedPaddedOrCut) {
  select_model(m_vaq21);
  t_edit_commit r = commit_edit_text(u"txt_dev_tag", QStringLiteral("  AB-12  "));
  EXPECT_EQ(r.shown, QStringLiteral("AB-12   "));
  EXPECT_EQ(r.error.kind, t_commit_error::none);
  EXPECT_EQ(dev_regs[1119], 'A' | ('B' << 8));
  EXPECT_EQ(dev_regs[1122], 0x2020);

  r = commit_edit_text(u"txt_dev_tag", QStringLiteral("0123456789"));
  EXPECT_EQ(r.shown, QStringLiteral("01234567"));
  EXPECT_EQ(commit_message(r.error, msg),
            QStringLiteral("Eingabe zu lang. Maximale Länge: 8 Zeichen. Eingabe gekürzt."));
  // Control characters count as blanks at the ends; umlauts go through the device character set.
  r = commit_edit_text(u"txt_vaq_phys_unit", QStringLiteral("\tGrüße\n"));
  EXPECT_EQ(r.shown, QStringLiteral("Grüße   "));
  EXPECT_EQ(dev_regs[1116], 0x7E7D);
}

TEST_F(CommitTest, TextPaddedWithZeroBytesShowsBlanksAndStaysUntilChanged) {
  select_model(m_vaq21);
  // "mbar" as a device stores it when it pads with zero bytes.
  const std::int32_t held[] = {'m' | ('b' << 8), 'a' | ('r' << 8), 0, 0};
  for (int i = 0; i < 4; ++i) dev_regs[1115 + i] = held[i];
  // Leaving the field with the text it shows keeps the registers as they are.
  for (const QString& typed : {QStringLiteral("mbar    "), QStringLiteral("mbar"), QStringLiteral(" mbar ")}) {
    const t_edit_commit r = commit_edit_text(u"txt_vaq_phys_unit", typed);
    EXPECT_EQ(r.shown, QStringLiteral("mbar    ")) << typed.toStdString();
    EXPECT_EQ(r.error.kind, t_commit_error::none);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dev_regs[1115 + i], held[i]) << typed.toStdString() << " reg " << i;
  }
  // A new text is stored padded with blanks.
  const t_edit_commit r = commit_edit_text(u"txt_vaq_phys_unit", QStringLiteral("bar"));
  EXPECT_EQ(r.shown, QStringLiteral("bar     "));
  EXPECT_EQ(dev_regs[1116], 0x2000 | 'r');
  EXPECT_EQ(dev_regs[1115], 'b' | ('a' << 8));
  EXPECT_EQ(dev_regs[1118], 0x2020);
}

TEST_F(CommitTest, ControlsWithoutAnEditRowChangeNothing) {
  select_model(m_qor20);
  dev_regs[1097] = 1234;
  EXPECT_FALSE(commit_edit_text(u"txt_vaq_meas_beg", QStringLiteral("1")).bound);  // vaq row only
  EXPECT_FALSE(commit_edit_text(u"txt_no_such_field", QStringLiteral("1")).bound);
  EXPECT_FALSE(commit_edit_text(u"chk_aout_sqr", QStringLiteral("1")).bound);
  EXPECT_EQ(dev_regs[1097], 1234);
}

struct combo_case {
  int model;
  const char* control;
  int item;
  int reg_a;
  std::int32_t a_before, a_after;
  int reg_b;  // 0: none
  std::int32_t b_before, b_after;
};

TEST_F(CommitTest, ComboItemsSetTheirBits) {
  const combo_case cases[] = {
      {m_qor20, "cmb_al2_fun", 2, 84, 0x0401, 0x0409, 0, 0, 0},
      {m_qor20, "cmb_al2_typ", 3, 84, 0x10409, 0x040B, 0, 0, 0},  // high word cleared
      {m_qor20, "cmb_dev_addr", 46, 113, 0x0183, 0x2F83, 0, 0, 0},  // address 47, low byte kept
      {m_vaq21, "cmb_sens_type", 12, 99, 19, 12, 0, 0, 0},
      {m_vaq21, "cmb_vaq_phys_decp", 2, 82, 3, 2, 0, 0, 0},
      {m_vaq21, "cmb_aout_act6", 1, 75, 0x0080, 0x0287, 0, 0, 0},
      {m_vaq21, "cmb_aout_act6", 0, 75, 0x0387, 0x0100, 0, 0, 0},
      {m_kyr_dx, "cmb_aout_act1", 1, 75, 0, 0x8, 0, 0, 0},
      // relay reaction: A in the register, B in the second register
      {m_vaq21, "cmb_rel1_act1", 3, 83, 0x1005, 0x0005, 70, 0x0001, 0x0041},
      {m_vaq21, "cmb_rel1_act1", 2, 83, 0x0005, 0x1005, 70, 0x0000, 0x0040},
      {m_vaq21, "cmb_rel1_act1", 1, 83, 0x0005, 0x1005, 70, 0x0040, 0x0000},
      {m_vaq21, "cmb_rel1_act1", 0, 83, 0x1005, 0x0005, 70, 0x0040, 0x0000},
      {m_vaq21, "cmb_rel2_act6", 2, 84, 0, 0xA1C0, 96, 0, 0x0287},
      {m_qor20, "cmb_rel1_act5", 2, 79, 0x0000, 0x0801, 79, 0x0000, 0x0801},  // both flags in register 79
      // calibration sensors
      {m_vaq21, "cmb_stype_pt100", 2, 0, 9, 11, 0, 0, 0},
      {m_vaq21, "cmb_stype_th", 9, 30, 0, 20, 0, 0, 0},
      {m_vaq21, "cmb_stype_th", 8, 30, 20, 8, 0, 0, 0},
      {m_vaq21, "cmb_stype_th", 12, 30, 0, 20, 0, 0, 0},  // clamped to the last item
      // nothing selected: nothing stored
      {m_vaq21, "cmb_sens_type", -1, 99, 19, 19, 0, 0, 0},
  };
  for (const combo_case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " item " + std::to_string(c.item));
    reset();
    select_model(c.model);
    dev_regs[kParamBase + c.reg_a] = c.a_before;
    if (c.reg_b && c.reg_b != c.reg_a) dev_regs[kParamBase + c.reg_b] = c.b_before;
    commit_combo_item(QString::fromLatin1(c.control), c.item);
    EXPECT_EQ(dev_regs[kParamBase + c.reg_a], c.a_after);
    if (c.reg_b) {
      EXPECT_EQ(dev_regs[kParamBase + c.reg_b], c.b_after);
    }
  }
}

TEST_F(CommitTest, CheckBoxesSetOrClearTheirBitInTheLowWord) {
  select_model(m_qor20);
  dev_regs[1108] = 0x10002;
  EXPECT_TRUE(commit_check_value(u"chk_aout_sqr", true));
  EXPECT_EQ(dev_regs[1108], 0x0003);
  EXPECT_TRUE(commit_check_value(u"chk_qor_meas_sqr", false));
  EXPECT_EQ(dev_regs[1108], 0x0001);
  dev_regs[1113] = 0x0103;
  EXPECT_TRUE(commit_check_value(u"chk_blink_on_mem", true));
  EXPECT_EQ(dev_regs[1113], 0x0183);
  // A vaq model has no input square root row.
  select_model(m_vaq21);
  EXPECT_FALSE(commit_check_value(u"chk_qor_meas_sqr", true));
  EXPECT_EQ(dev_regs[1108], 0x0001);
}

}  // namespace
}  // namespace kvl
