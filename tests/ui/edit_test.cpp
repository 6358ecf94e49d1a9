// Edits of the main window driven like a user: typing into fields and pressing Enter or leaving
// them, picking list entries, clicking check boxes, the pop-up menus of the status panel; then
// the register image, what the fields show and the messages.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "core/form_state.h"
#include "core/param_tab.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace kvl {

void mainwin_test_app();

namespace form_test {

// A fresh main window for `model` and `aout_mode` with the family's default parameter set loaded,
// filled as the start-up fills it, shown and active.
std::unique_ptr<TMain_Form> open_form(int model, int aout_mode, bool show) {
  mainwin_test_app();
  init_texts();
  set_dec_sep(QLatin1Char(','));
  common_setup = t_common_setup{};
  common_setup.dev_mode = model_bit(model);
  common_setup.aout_mode = aout_mode;
  dev_regs.fill(0);
  set_default_params();
  common_setup.cfg_loaded = true;  // a parameter set is present: the fields take input
  form_busy = false;
  auto f = std::make_unique<TMain_Form>();
  // The checksum panel shows the checksum, as the start-up arranges it.
  param_crc_hook = [w = QPointer<TMain_Form>(f.get())](int crc) {
    if (w) w->ctl<QLabel>(QStringLiteral("pnl_param_crc"))->setText(QString::number(crc));
  };
  for (const char* n : {"cmb_dev_addr", "cmb_mod_addr"})
    for (int a = 1; a <= 247; ++a) f->ctl<QComboBox>(QString::fromLatin1(n))->addItem(QString::number(a));
  f->restore_lng_main();
  f->apply_main_menu_texts();
  fill_popup_menus(*f);
  fill_sensor_lists(*f);
  set_form_state(*f);
  f->restore_form();
  if (show) {
    f->show();
    f->activateWindow();
    QApplication::setActiveWindow(f.get());
    (void)QTest::qWaitForWindowActive(f.get());
  }
  return f;
}

// Is the control shown to the user: not hidden inside its page, and its page (and the page of
// the calibration page control) not taken out of the tab row?
bool shown_in_form(TMain_Form& f, QWidget* w) {
  for (QWidget* p = w; p && p != &f; p = p->parentWidget()) {
    QWidget* stack = p->parentWidget();
    auto* pc = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (pc && pc->indexOf(p) >= 0) {
      if (!pc->isTabVisible(pc->indexOf(p))) return false;
      continue;
    }
    if (p->isHidden()) return false;
  }
  return true;
}

}  // namespace form_test

namespace {

using form_test::open_form;
using form_test::shown_in_form;

void type_into(QLineEdit* e, const QString& text) {
  e->setFocus(Qt::MouseFocusReason);
  e->selectAll();
  QTest::keyClicks(e, text);
}

void press_enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// The user picks item `index` from the drop-down list with the mouse.
void pick(QComboBox* c, int index) {
  c->showPopup();
  QAbstractItemView* v = c->view();
  ASSERT_TRUE(v->isVisible()) << c->objectName().toStdString();
  const QModelIndex mi = v->model()->index(index, 0);
  v->scrollTo(mi);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(mi).center());
  QCoreApplication::processEvents();
  EXPECT_FALSE(v->isVisible());
  EXPECT_EQ(c->currentIndex(), index) << c->objectName().toStdString();
}

// A pop-up opened at the top-left corner of `anchor` (pushed left only as far as the screen's
// right edge demands).
::testing::AssertionResult opened_at(QMenu* menu, QWidget* anchor) {
  const QPoint want = anchor->mapToGlobal(QPoint(0, 0));
  const QRect got = menu->geometry();
  const QRect screen = anchor->screen()->geometry();
  if (got.top() == want.y() && (got.left() == want.x() || (got.left() < want.x() && got.right() == screen.right())))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "menu at " << got.left() << "," << got.top() << ", panel at " << want.x()
                                       << "," << want.y();
}

int crc_of_image() { return param_crc_of(dev_regs, param_count()); }

class EditTest : public ::testing::Test {
 protected:
  void TearDown() override {
    f.reset();
    form_busy = false;
  }
  void open(int model, int aout_mode = 0) { f = open_form(model, aout_mode, true); }
  template <class T>
  T* ctl(const char* name) {
    T* w = f->ctl<T>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QString text(const char* name) { return ctl<QLineEdit>(name)->text(); }
  std::unique_ptr<TMain_Form> f;
};

// --- Edit fields ------------------------------------------------------------------------------

TEST_F(EditTest, NumberFieldCommitsOnEnterAndOnLeavingAndRevertsRefusedInput) {
  open(m_vaq21);
  dlg_auto_answer answers;
  auto* e = ctl<QLineEdit>("txt_aout_filt");
  type_into(e, QStringLiteral("9,9"));
  press_enter(e);
  EXPECT_EQ(dev_regs[1107], 99);
  EXPECT_EQ(e->text(), QStringLiteral("9,9"));
  EXPECT_TRUE(answers.shown().empty());
  EXPECT_EQ(common_setup.param_crc, crc_of_image());
  EXPECT_EQ(ctl<QLabel>("pnl_param_crc")->text(), QString::number(crc_of_image()));

  // 10 is refused when the user leaves the field: the message names the range, the field
  // shows the stored value again.
  type_into(e, QStringLiteral("10"));
  QTest::keyClick(e, Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), e);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().form_mode, form_error);
  EXPECT_EQ(answers.last().message,
            QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 9,9"));
  EXPECT_EQ(dev_regs[1107], 99);
  EXPECT_EQ(e->text(), QStringLiteral("9,9"));

  // Letters never reach the field; an emptied field stores 0.
  type_into(e, QStringLiteral("ab"));
  EXPECT_EQ(e->text(), QStringLiteral("9,9"));
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), QString());
  press_enter(e);
  EXPECT_EQ(dev_regs[1107], 0);
  EXPECT_EQ(e->text(), QStringLiteral("0,0"));
  EXPECT_EQ(common_setup.param_crc, crc_of_image());

  // 0 decimals: the fraction is dropped.
  auto* g = ctl<QLineEdit>("txt_grad_win");
  type_into(g, QStringLiteral("12,7"));  // the integer field refuses the separator
  press_enter(g);
  EXPECT_EQ(dev_regs[1078], 127);
  EXPECT_EQ(g->text(), QStringLiteral("127"));
}

// A stored value outside the limits (a set of another model, a file): passing through its field
// without typing, however the focus got there, must neither write nor complain; only a value the
// user typed is checked.
TEST_F(EditTest, LeavingAFieldTheUserDidNotChangeCommitsNothing) {
  open(m_vaq21);
  dev_regs[1107] = 500;  // 50,0 s: above the 9,9 the filter time allows
  f->restore_form();
  auto* e = ctl<QLineEdit>("txt_aout_filt");
  ASSERT_EQ(e->text(), QStringLiteral("50,0"));
  dlg_auto_answer answers;
  const int crc = common_setup.param_crc;
  for (Qt::FocusReason how : {Qt::OtherFocusReason, Qt::TabFocusReason, Qt::MouseFocusReason}) {
    e->setFocus(how);  // a page switch moves the focus by program; Tab and clicks are the user's
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), e);
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), e);
  }
  EXPECT_TRUE(answers.shown().empty());
  EXPECT_EQ(dev_regs[1107], 500);
  EXPECT_EQ(e->text(), QStringLiteral("50,0"));
  EXPECT_EQ(common_setup.param_crc, crc);

  // Typed, even the same text, it is the user's value and is checked.
  type_into(e, QStringLiteral("50,0"));
  QTest::keyClick(e, Qt::Key_Tab);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().form_mode, form_error);
}

// Under either locale, "16.5" and "16,5" are the same value: the other separator's key types
// the locale's one (once), and a pasted number with the other separator reads the same. It used
// to be swallowed, so "16.5" became 165 without a word.
TEST_F(EditTest, BothSeparatorKeysGiveTheSameValue) {
  for (const QChar locale_sep : {QLatin1Char(','), QLatin1Char('.')}) {
    for (const char* typed : {"16.5", "16,5"}) {
      SCOPED_TRACE(std::string("dec_sep ") + char(locale_sep.unicode()) + ", typed " + typed);
      open(m_vaq21);
      set_dec_sep(locale_sep);
      f->restore_form();
      dlg_auto_answer answers;
      auto* e = ctl<QLineEdit>("txt_vaq_lead");  // lead resistance, one decimal, 0 .. 100,0
      type_into(e, QString::fromLatin1(typed));
      EXPECT_EQ(e->text(), QStringLiteral("16") + locale_sep + QStringLiteral("5"));
      press_enter(e);
      EXPECT_EQ(dev_regs[kParamBase + 74], 165);
      EXPECT_TRUE(answers.shown().empty());
    }
  }
  set_dec_sep(QLatin1Char(','));
}

TEST_F(EditTest, OutputValuesInVoltageMode) {
  open(m_qor20, 1);
  dlg_auto_answer answers;
  auto* e = ctl<QLineEdit>("txt_aout_err");
  EXPECT_EQ(e->text(), QStringLiteral("1,5"));  // 30 halved
  type_into(e, QStringLiteral("11,0"));
  press_enter(e);
  EXPECT_EQ(dev_regs[1102], 220);
  EXPECT_EQ(e->text(), QStringLiteral("11,0"));
  type_into(e, QStringLiteral("11,5"));
  press_enter(e);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().message,
            QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 11,0"));
  EXPECT_EQ(dev_regs[1102], 220);
  EXPECT_EQ(e->text(), QStringLiteral("11,0"));

  // Negative raw values are halved toward zero when shown.
  dev_regs[1105] = -3;
  dev_regs[1106] = 40;
  f->restore_form();
  EXPECT_EQ(text("txt_aout_rng_beg"), QStringLiteral("-0,1"));
  EXPECT_EQ(text("txt_aout_rng_end"), QStringLiteral("2,0"));
}

TEST_F(EditTest, MeasuringRangeRowsByModel) {
  dlg_auto_answer answers;
  open(m_qor20);
  auto* e = ctl<QLineEdit>("txt_qor_meas_beg");
  type_into(e, QStringLiteral("21"));
  press_enter(e);
  EXPECT_EQ(dev_regs[1097], 21000);
  EXPECT_EQ(e->text(), QStringLiteral("21,000"));
  EXPECT_TRUE(answers.shown().empty());

  open(m_kyr_dx);
  e = ctl<QLineEdit>("txt_qor_meas_beg");
  type_into(e, QStringLiteral("1600,1"));
  press_enter(e);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().message,
            QStringLiteral("Der eingegeben Wert ist unzulässig. Erlaubter Bereich: 0,0 .. 1600,0"));
  type_into(e, QStringLiteral("1600"));
  press_enter(e);
  EXPECT_EQ(dev_regs[1097], 16000);
  EXPECT_EQ(e->text(), QStringLiteral("1600,0"));
}

TEST_F(EditTest, TagFieldTrimsPadsAndCuts) {
  open(m_vaq21);
  dlg_auto_answer answers;
  auto* e = ctl<QLineEdit>("txt_dev_tag");
  type_into(e, QStringLiteral("  AB-12  "));
  press_enter(e);
  EXPECT_EQ(e->text(), QStringLiteral("AB-12   "));
  EXPECT_EQ(unpack_text(dev_regs, 1119, 8), QStringLiteral("AB-12   "));
  EXPECT_TRUE(answers.shown().empty());

  type_into(e, QStringLiteral("0123456789"));
  QTest::keyClick(e, Qt::Key_Tab);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().message, QStringLiteral("Eingabe zu lang. Maximale Länge: 8 Zeichen. Eingabe gekürzt."));
  EXPECT_EQ(e->text(), QStringLiteral("01234567"));
  EXPECT_EQ(unpack_text(dev_regs, 1119, 8), QStringLiteral("01234567"));
  EXPECT_EQ(common_setup.param_crc, crc_of_image());
}

TEST_F(EditTest, ReadOnlySerialNumberIsNotRewrittenByPassingThrough) {
  open(m_vaq21);
  pack_text(1123, 8, QStringLiteral("  123456"));
  f->restore_form();
  auto* sn = ctl<QLineEdit>("txt_dev_sernum");
  sn->setReadOnly(true);  // no service switch
  sn->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(sn, Qt::Key_Tab);
  EXPECT_EQ(unpack_text(dev_regs, 1123, 8), QStringLiteral("  123456"));
}

TEST_F(EditTest, UnitTextRelabelsEveryPhysicalUnitLabel) {
  open(m_qor20);
  auto* e = ctl<QLineEdit>("txt_qor_phys_unit");
  type_into(e, QStringLiteral("bar|"));  // "|" never reaches a text field
  press_enter(e);
  EXPECT_EQ(e->text(), QStringLiteral("bar     "));
  for (const char* n : {"lbl_qor_phys_beg_u", "lbl_qor_phys_end_u", "lbl_al1_val_u", "lbl_al4_val_u"})
    EXPECT_EQ(ctl<QLabel>(n)->text().trimmed(), QStringLiteral("bar")) << n;
}

// Editing the unit text applies the window's texts again; labels the program writes itself (the
// output trim points by output mode) must keep their text, in both output modes.
TEST_F(EditTest, UnitTextEditKeepsTheLabelsTheProgramSets) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    open(m_qor20, mode);
    QMap<QString, QString> before;
    for (QLabel* l : f->findChildren<QLabel*>()) before.insert(l->objectName(), l->text());
    auto* e = ctl<QLineEdit>("txt_qor_phys_unit");
    type_into(e, QStringLiteral("bar"));
    press_enter(e);
    const QStringList units = phys_unit_labels();
    for (QLabel* l : f->findChildren<QLabel*>()) {
      const QString n = l->objectName();
      if (n.isEmpty() || units.contains(n) || n == QLatin1String("pnl_param_crc")) continue;
      EXPECT_EQ(l->text(), before.value(n)) << n.toStdString();
    }
    EXPECT_EQ(ctl<QLabel>("lbl_calout_4ma")->text(), mode ? QStringLiteral("2 V") : QStringLiteral("4 mA"));
    EXPECT_EQ(ctl<QLabel>("lbl_calout_20ma")->text(), mode ? QStringLiteral("10 V") : QStringLiteral("20 mA"));
  }
}

TEST_F(EditTest, UnitPaddedWithZeroBytesShowsBlanksAndPassingThroughKeepsIt) {
  open(m_qor20);
  const std::int32_t held[] = {'m' | ('b' << 8), 'a' | ('r' << 8), 0, 0};  // "mbar" and zero bytes
  for (int i = 0; i < 4; ++i) dev_regs[1115 + i] = held[i];
  f->restore_lng_main();
  f->restore_form();
  auto* e = ctl<QLineEdit>("txt_qor_phys_unit");
  EXPECT_EQ(e->text(), QStringLiteral("mbar    "));
  for (const char* n : {"lbl_qor_phys_beg_u", "lbl_qor_phys_end_u", "lbl_al1_val_u", "lbl_al4_val_u"})
    EXPECT_EQ(ctl<QLabel>(n)->text(), QStringLiteral("mbar    ")) << n;
  // Entering and leaving the field without typing leaves what the device sent.
  e->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(e, Qt::Key_Tab);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dev_regs[1115 + i], held[i]) << i;
  EXPECT_EQ(ctl<QLabel>("lbl_al1_val_u")->text(), QStringLiteral("mbar    "));
  // A typed unit is stored padded with blanks, as always.
  type_into(e, QStringLiteral("bar"));
  press_enter(e);
  EXPECT_EQ(dev_regs[1118], 0x2020);
  EXPECT_EQ(ctl<QLabel>("lbl_al1_val_u")->text().trimmed(), QStringLiteral("bar"));
}

TEST_F(EditTest, FillingTheFormCommitsNothing) {
  open(m_vaq21);
  dev_regs[1107] = 40;
  f->restore_form();
  auto* e = ctl<QLineEdit>("txt_aout_filt");
  e->setFocus(Qt::MouseFocusReason);
  e->setText(QStringLiteral("7"));  // typed, not committed yet
  const reg_image before = dev_regs;
  form_busy = true;
  f->exit_edit(e);
  f->cmb_al1_typChange(ctl<QComboBox>("cmb_al1_typ"));
  form_busy = false;
  EXPECT_EQ(dev_regs, before);
  f->restore_form();
  EXPECT_EQ(e->text(), QStringLiteral("4,0"));
  EXPECT_FALSE(form_busy);
  EXPECT_EQ(dev_regs, before);
}

TEST_F(EditTest, FieldWithoutARowOnlyRecomputesTheChecksum) {
  open(m_qor20);
  auto* e = ctl<QLineEdit>("txt_vaq_lead");  // a vaq field: no row for QOR20
  e->setText(QStringLiteral("12"));
  const reg_image before = dev_regs;
  common_setup.param_crc = -1;
  f->exit_edit(e);
  EXPECT_EQ(dev_regs, before);
  EXPECT_EQ(e->text(), QStringLiteral("12"));
  EXPECT_EQ(common_setup.param_crc, crc_of_image());
}

TEST_F(EditTest, NestedFillKeepsTheOuterBusyFlag) {
  open(m_vaq21);
  form_busy = true;
  f->restore_form();
  fill_sensor_lists(*f);
  EXPECT_TRUE(form_busy);
  form_busy = false;
  f->restore_form();
  EXPECT_FALSE(form_busy);
}

// --- Drop-down lists and check boxes ----------------------------------------------------------

TEST_F(EditTest, FlagGroupsAreCompletedWhenShown) {
  common_setup.dev_mode = model_bit(m_vaq21);
  open(m_vaq21);
  dev_regs[1075] = 0x0080;
  f->restore_form();
  EXPECT_EQ(ctl<QComboBox>("cmb_aout_act6")->currentIndex(), 1);
  EXPECT_EQ(dev_regs[1075], 0x0287);
  pick(ctl<QComboBox>("cmb_aout_act6"), 0);
  EXPECT_EQ(dev_regs[1075], 0x0000);
  EXPECT_EQ(common_setup.param_crc, crc_of_image());
}

TEST_F(EditTest, ShownItemsAndGaugesAreClamped) {
  open(m_vaq21);
  struct {
    int reg;
    std::int32_t value;
    const char* control;
    int item;
  } cases[] = {
      {99, -1, "cmb_sens_type", 20},  // unsigned low word: beyond the list, the last item
      {99, 25, "cmb_sens_type", 20},  {0, 10, "cmb_stype_pt100", 1},
      {0, 3, "cmb_stype_pt100", 0},  // no calibration item: the first
      {30, 20, "cmb_stype_th", 9},    {82, 7, "cmb_vaq_phys_decp", 3},
      {84, 0x000C, "cmb_al2_fun", 2},  // function 3 has no item: the last
  };
  for (const auto& c : cases) {
    dev_regs[kParamBase + c.reg] = c.value;
    f->restore_form();
    EXPECT_EQ(ctl<QComboBox>(c.control)->currentIndex(), c.item) << c.control << " " << c.value;
  }
  auto* gauge = ctl<QProgressBar>("gag_cal1_th");
  split_words(1031, -5);
  f->restore_form();
  EXPECT_EQ(gauge->value(), gauge->minimum());
  split_words(1031, 4000000);
  f->restore_form();
  EXPECT_EQ(gauge->value(), (gauge->maximum() - gauge->minimum()) / 2);
  split_words(1031, 9000000);
  f->restore_form();
  EXPECT_EQ(gauge->value(), gauge->maximum());
}

TEST_F(EditTest, PickedItemsSetTheirBits) {
  open(m_vaq21);
  dev_regs[1084] = 0x0401;
  dev_regs[1113] = 0x0380;
  dev_regs[1083] = 0x1005;
  dev_regs[1070] = 0;
  f->restore_form();
  EXPECT_EQ(ctl<QComboBox>("cmb_dev_addr")->currentIndex(), 2);
  EXPECT_EQ(ctl<QComboBox>("cmb_rel1_act1")->currentIndex(), 1);

  pick(ctl<QComboBox>("cmb_al2_fun"), 2);
  EXPECT_EQ(dev_regs[1084], 0x0409);
  pick(ctl<QComboBox>("cmb_dev_addr"), 46);
  EXPECT_EQ(dev_regs[1113], 0x2F80);
  pick(ctl<QComboBox>("cmb_rel1_act1"), 3);
  EXPECT_EQ(dev_regs[1083], 0x0005);
  EXPECT_EQ(dev_regs[1070], 0x0040);
  pick(ctl<QComboBox>("cmb_stype_pt100"), 2);
  EXPECT_EQ(dev_regs[1000], 11);
  EXPECT_EQ(common_setup.param_crc, crc_of_image());

  // Address with high byte 0 shows the first item.
  dev_regs[1113] = 0x0080;
  f->restore_form();
  EXPECT_EQ(ctl<QComboBox>("cmb_dev_addr")->currentIndex(), 0);
}

TEST_F(EditTest, SquareRootsHideEachOther) {
  open(m_qor21);
  auto* out = ctl<QCheckBox>("chk_aout_sqr");
  auto* in = ctl<QCheckBox>("chk_qor_meas_sqr");
  EXPECT_TRUE(shown_in_form(*f, out));
  EXPECT_TRUE(shown_in_form(*f, in));
  f->select_page(QStringLiteral("tab_outputs"));
  QTest::mouseClick(out, Qt::LeftButton, {}, QPoint(8, out->height() / 2));
  EXPECT_EQ(dev_regs[1108] & 0x3, 0x1);
  EXPECT_FALSE(shown_in_form(*f, in));
  QTest::mouseClick(out, Qt::LeftButton, {}, QPoint(8, out->height() / 2));
  EXPECT_EQ(dev_regs[1108] & 0x3, 0x0);
  EXPECT_TRUE(shown_in_form(*f, in));

  f->select_page(QStringLiteral("tab_inp_qor"));
  QTest::mouseClick(in, Qt::LeftButton, {}, QPoint(8, in->height() / 2));
  EXPECT_EQ(dev_regs[1108] & 0x3, 0x2);
  EXPECT_FALSE(shown_in_form(*f, out));

  auto* blink = ctl<QCheckBox>("chk_blink_on_mem");
  f->select_page(QStringLiteral("tab_monitoring"));
  const int before = dev_regs[1113];
  QTest::mouseClick(blink, Qt::LeftButton, {}, QPoint(8, blink->height() / 2));
  EXPECT_EQ(dev_regs[1113], (before & 0xFFFF) ^ 0x80);
  EXPECT_EQ(common_setup.param_crc, crc_of_image());
}

TEST_F(EditTest, SensorChangeShowsItsHintAndTheMatchingFields) {
  open(m_vaq21);
  dlg_auto_answer answers;
  auto* lead = ctl<QLineEdit>("txt_vaq_lead");
  auto* phys = ctl<QGroupBox>("grp_vaq_meas_phy");
  pick(ctl<QComboBox>("cmb_sens_type"), 9);  // Pt100 2-wire
  EXPECT_EQ(dev_regs[1099], 9);
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().form_mode, form_info);
  EXPECT_TRUE(answers.last().message.startsWith(QStringLiteral("Max. Messbereich: -200 bis +800 °C")));
  EXPECT_TRUE(shown_in_form(*f, lead));
  EXPECT_FALSE(shown_in_form(*f, phys));
  EXPECT_EQ(ctl<QLabel>("lbl_vaq_meas_beg_u")->text(), QStringLiteral("°C"));

  pick(ctl<QComboBox>("cmb_sens_type"), 12);  // 600 Ohm 2-wire
  EXPECT_TRUE(shown_in_form(*f, lead));
  EXPECT_TRUE(shown_in_form(*f, phys));
  EXPECT_EQ(ctl<QLabel>("lbl_vaq_meas_beg_u")->text(), QStringLiteral("Ohm"));
  EXPECT_EQ(ctl<QComboBox>("cmb_sens_type")->currentIndex(), 12);  // shown again after the texts
  pick(ctl<QComboBox>("cmb_sens_type"), 13);
  EXPECT_FALSE(shown_in_form(*f, lead));
}

TEST_F(EditTest, DecimalSettingMovesTheAlarmValuesAndWarns) {
  open(m_qor20);
  dlg_auto_answer answers;
  EXPECT_EQ(text("txt_al2_val"), QStringLiteral("1000"));
  pick(ctl<QComboBox>("cmb_qor_phys_decp"), 2);
  EXPECT_EQ(dev_regs[1082], 2);
  EXPECT_EQ(text("txt_al2_val"), QStringLiteral("10,00"));
  EXPECT_EQ(text("txt_qor_phys_end"), QStringLiteral("10,00"));
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_TRUE(answers.last().message.startsWith(QStringLiteral("ACHTUNG! Mit einer Änderung der Kommaeinstellung")));
}

TEST_F(EditTest, ThermocoupleCalibrationSensorSetsTheUnit) {
  open(m_vaq21);
  pick(ctl<QComboBox>("cmb_stype_th"), 9);
  EXPECT_EQ(dev_regs[1030], 20);
  EXPECT_EQ(ctl<QLabel>("lbl_cal1_th_u")->text(), QStringLiteral("mV"));
  EXPECT_EQ(ctl<QLabel>("lbl_cal2_th_u")->text(), QStringLiteral("mV"));
  EXPECT_EQ(text("txt_cal1_th"), fmt_fixed(reg_low16(dev_regs[1035]), 2));
  pick(ctl<QComboBox>("cmb_stype_th"), 3);
  EXPECT_EQ(dev_regs[1030], 3);
  EXPECT_EQ(ctl<QLabel>("lbl_cal1_th_u")->text(), QStringLiteral("°C"));
  // Register 30 = 15 has no item: the first is shown.
  dev_regs[1030] = 15;
  f->restore_form();
  EXPECT_EQ(ctl<QComboBox>("cmb_stype_th")->currentIndex(), 0);
}

TEST_F(EditTest, AlarmFunctionDecidesTheRelayColumn) {
  open(m_qor20);
  dev_regs[1086] = 0x0001;  // alarm 4 without a function
  set_form_state(*f);
  f->restore_form();
  EXPECT_TRUE(shown_in_form(*f, ctl<QGroupBox>("grp_al_4")));
  EXPECT_FALSE(shown_in_form(*f, ctl<QLabel>("lbl_rel4_act")));
  EXPECT_FALSE(shown_in_form(*f, ctl<QComboBox>("cmb_rel4_act1")));
  EXPECT_TRUE(shown_in_form(*f, ctl<QComboBox>("cmb_rel3_act1")));
  pick(ctl<QComboBox>("cmb_al4_fun"), 1);
  EXPECT_EQ(dev_regs[1086], 0x0005);
  EXPECT_TRUE(shown_in_form(*f, ctl<QLabel>("lbl_rel4_act")));
  EXPECT_TRUE(shown_in_form(*f, ctl<QComboBox>("cmb_rel4_act7")));
}

// --- Model and output mode from the pop-up menus ---------------------------------------------

TEST_F(EditTest, PopUpsOpenOnlyOffLine) {
  open(m_vaq21);
  auto* off = ctl<QCheckBox>("chk_off_line");
  auto* panel = ctl<QLabel>("pnl_dev_type");
  off->setChecked(false);
  QTest::mouseClick(panel, Qt::LeftButton);
  EXPECT_FALSE(f->menp_devices()->isVisible());
  QTest::mouseClick(ctl<QLabel>("pnl_output_mode"), Qt::LeftButton);
  EXPECT_FALSE(f->menp_output()->isVisible());

  off->setChecked(true);
  QTest::mouseClick(panel, Qt::LeftButton);
  ASSERT_TRUE(f->menp_devices()->isVisible());
  EXPECT_TRUE(opened_at(f->menp_devices(), panel));
  f->menp_devices()->hide();
  QTest::mouseClick(ctl<QLabel>("pnl_param_crc"), Qt::LeftButton);
  ASSERT_TRUE(f->menp_output()->isVisible());
  EXPECT_TRUE(opened_at(f->menp_output(), ctl<QLabel>("pnl_output_mode")));
  f->menp_output()->hide();
}

TEST_F(EditTest, SwitchingVaq21ToKyr3DpHivOffLine) {
  open(m_vaq21);
  f->select_page(QStringLiteral("tab_alarms"));
  f->select_page(QStringLiteral("tab_cal_out"));
  QAction* item = f->menp_devices()->actions().at(m_kyr3_dp_hiv);
  EXPECT_EQ(item->text(), QStringLiteral("KYR3-DP HiV"));
  item->trigger();

  EXPECT_EQ(common_setup.dev_mode, model_bit(m_kyr3_dp_hiv));
  EXPECT_EQ(ctl<QLabel>("pnl_dev_type")->text(), QStringLiteral("KYR3-DP HiV"));
  QTabWidget* pg = f->pg_main();
  EXPECT_TRUE(pg->isTabVisible(pg->indexOf(ctl<QWidget>("tab_inp_qor"))));
  EXPECT_FALSE(pg->isTabVisible(pg->indexOf(ctl<QWidget>("tab_inp_vaq"))));
  EXPECT_EQ(pg->currentWidget()->objectName(), QStringLiteral("tab_inp_qor"));
  EXPECT_EQ(f->pg_calib()->currentWidget()->objectName(), QStringLiteral("tab_cal_qor"));
  EXPECT_FALSE(shown_in_form(*f, ctl<QGroupBox>("grp_al_3")));
  EXPECT_FALSE(shown_in_form(*f, ctl<QGroupBox>("grp_al_4")));
  EXPECT_TRUE(shown_in_form(*f, ctl<QLineEdit>("txt_qor_lim_min")));
  EXPECT_FALSE(shown_in_form(*f, ctl<QGroupBox>("grp_cal_isupl")));
  // The gradient row follows alarm group 2 directly.
  f->select_page(QStringLiteral("tab_alarms"));
  QCoreApplication::processEvents();
  auto* g2 = ctl<QGroupBox>("grp_al_2");
  auto* grad = ctl<QLineEdit>("txt_grad_win");
  const int below = grad->mapTo(g2->parentWidget(), QPoint(0, 0)).y() - g2->geometry().bottom();
  EXPECT_GT(below, 0);
  EXPECT_LT(below, 30);
  // The texts follow the family: input unit of the model, supervision captions.
  EXPECT_EQ(ctl<QLabel>("lbl_qor_meas_beg_u")->text(), QStringLiteral("V"));
  EXPECT_EQ(ctl<QLabel>("lbl_supv_meas_1")->text(), QStringLiteral("Eingangssignal"));
  EXPECT_EQ(text("txt_qor_meas_beg"), fmt_fixed(reg_low16(dev_regs[1097]), 2));
}

TEST_F(EditTest, VoltageFromTheOutputMenu) {
  open(m_qor20);
  dev_regs[1105] = 40;
  f->restore_form();
  EXPECT_EQ(text("txt_aout_rng_beg"), QStringLiteral("4,0"));
  f->menp_output()->actions().at(1)->trigger();
  EXPECT_EQ(common_setup.aout_mode, 1);
  EXPECT_EQ(text("txt_aout_rng_beg"), QStringLiteral("2,0"));
  EXPECT_EQ(ctl<QLabel>("lbl_calout_4ma")->text(), QStringLiteral("2 V"));
  EXPECT_EQ(ctl<QLabel>("lbl_calout_20ma")->text(), QStringLiteral("10 V"));
  EXPECT_EQ(ctl<QLabel>("lbl_aout_rng_beg_u")->text(), QStringLiteral("V"));
  EXPECT_EQ(ctl<QLabel>("pnl_output_mode")->text(), QStringLiteral("Spannung"));
  EXPECT_TRUE(shown_in_form(*f, ctl<QScrollBar>("scr_cal_2v")));
  EXPECT_FALSE(shown_in_form(*f, ctl<QScrollBar>("scr_cal_4ma")));
  f->menp_output()->actions().at(0)->trigger();
  EXPECT_EQ(text("txt_aout_rng_beg"), QStringLiteral("4,0"));
  EXPECT_EQ(ctl<QLabel>("lbl_calout_20ma")->text(), QStringLiteral("20 mA"));
  EXPECT_EQ(ctl<QLabel>("pnl_output_mode")->text(), QStringLiteral("Strom"));
}

}  // namespace
}  // namespace kvl
