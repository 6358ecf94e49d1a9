// Putting the texts of the text table onto the main window, its menu and the dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include "core/common_data.h"
#include "core/device_model.h"
#include "texts/text_table.h"
#include "ui/main_form.h"
#include "ui/text_walkers.h"

namespace kvl {

// Every fixture SetUp calls this before any widget is created, so each test below starts with the
// application object the forms need.
void mainwin_test_app();

namespace {

// Each test starts from the same global state: fresh texts, zeroed device registers, model VAQ21
// and analogue-output mode 0. The captions and lists checked below depend on these globals.
class WalkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainwin_test_app();
    init_texts();
    dev_regs.fill(0);
    common_setup.dev_mode = model_bit(m_vaq21);
    common_setup.aout_mode = 0;
  }
  // Tests overwrite rows of lbl_txt, for example cmb_al1_typ and lbl_max_dev. Reloading the texts
  // here keeps those changes from reaching the next test.
  void TearDown() override { init_texts(); }

  // The result of ctl is dereferenced at once, so the name must exist on the form.
  QString label(const TMain_Form& f, const char* name) { return f.ctl<QLabel>(QString::fromLatin1(name))->text(); }
  QString tab_text(const TMain_Form& f, const char* page) {
    auto* w = f.ctl<QWidget>(QString::fromLatin1(page));
    // A Qt tab page is parented to the tab widget's internal stack, so the page's grandparent is
    // the QTabWidget that owns the tab caption.
    auto* tw = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
    return tw->tabText(tw->indexOf(w));
  }
  // Returns the item texts in display order, so the comparisons below also check ordering.
  static QStringList items(const QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }
};

// Each kind of captioned control gets its text from the same restore_lng_main pass: window title,
// label, check box, button, group box, tab pages on two levels, and unit labels.
TEST_F(WalkersTest, CaptionsOfEveryKindReachTheWindow) {
  TMain_Form f;
  f.restore_lng_main();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Korvalis-Main"));
  EXPECT_EQ(label(f, "lbl_app_title"), QStringLiteral("Korvalis 8"));
  EXPECT_EQ(f.ctl<QCheckBox>("chk_off_line")->text(), QStringLiteral("Off-line mode"));
  EXPECT_EQ(f.ctl<QPushButton>("cmd_read_param")->text(), QStringLiteral("Geräteeinstellungen auslesen"));
  EXPECT_EQ(f.ctl<QGroupBox>("grp_al_3")->title(), QStringLiteral("Alarm 3 (Transistorausgang 1)"));
  EXPECT_EQ(tab_text(f, "tab_monitoring"), QStringLiteral("Überwachung"));
  EXPECT_EQ(tab_text(f, "tab_cal_rui"), QStringLiteral("Eingang - R/U/I"));  // nested page control
  EXPECT_EQ(label(f, "lbl_ol_rl"), QStringLiteral("Schleifenwiderstand"));
  EXPECT_EQ(label(f, "lbl_grad_win_u"), QStringLiteral("s"));
  EXPECT_EQ(label(f, "lbl_supv_meas_1"), QStringLiteral("Thermoelement- und mV-Eingang"));
  EXPECT_EQ(label(f, "lbl_supv_meas_1_u"), QStringLiteral("mV"));
  EXPECT_EQ(label(f, "lbl_aout_rng_beg_u"), QStringLiteral("mA"));

  // Texts follow the model and the output mode once applied again.
  common_setup.dev_mode = model_bit(m_qor20);
  common_setup.aout_mode = 1;
  // The same form is reused. The second pass must read common_setup again, not keep what it set
  // for VAQ21.
  f.restore_lng_main();
  EXPECT_EQ(label(f, "lbl_supv_meas_1"), QStringLiteral("Eingangssignal"));
  EXPECT_EQ(label(f, "lbl_supv_meas_1_u"), QStringLiteral("% vom Messbereich"));
  EXPECT_EQ(label(f, "lbl_aout_rng_beg_u"), QStringLiteral("V"));
  EXPECT_EQ(label(f, "lbl_qor_meas_beg_u"), QStringLiteral("mA"));
  EXPECT_EQ(f.ctl<QGroupBox>("grp_cal_qor")->title(), QStringLiteral("Stromsignal +/- 20mA"));
  common_setup.dev_mode = model_bit(m_kyr_dv);
  f.restore_lng_main();
  // The same group box gets a different title under QOR20 and KYR_DV, so the choice is made per
  // model bit.
  EXPECT_EQ(f.ctl<QGroupBox>("grp_cal_qor")->title(), QStringLiteral("Spannungssignal 0..80mV"));
}

// The controls are given texts before the walk. Only the label with no table row is expected to
// change.
TEST_F(WalkersTest, ExemptAndProgramSetTextsStay) {
  TMain_Form f;
  // A leading x in the object name exempts a control. AnExemptContainerIsNotEntered shows the same
  // for a group box.
  f.ctl<QLabel>("xlbl_scale_out_10")->setText(QStringLiteral("20,0"));
  f.ctl<QLabel>("xlbl_ol_meas_u")->setText(QStringLiteral("°C"));
  f.ctl<QLabel>("pnl_dev_type")->setText(QStringLiteral("VAQ21"));  // value panels keep their content
  f.ctl<QLineEdit>("txt_al1_val")->setText(QStringLiteral("12,5"));  // edits keep their text
  f.ctl<QLabel>("lbl_calout_4ma")->setText(QStringLiteral("4 mA"));  // no row: the caption goes
  QPixmap logo(20, 10);
  logo.fill(Qt::red);
  f.ctl<QLabel>("Image1")->setPixmap(logo);  // a picture stays a picture

  f.restore_lng_main();
  EXPECT_EQ(label(f, "xlbl_scale_out_10"), QStringLiteral("20,0"));
  EXPECT_EQ(label(f, "xlbl_ol_meas_u"), QStringLiteral("°C"));
  EXPECT_EQ(label(f, "pnl_dev_type"), QStringLiteral("VAQ21"));
  EXPECT_EQ(f.ctl<QLineEdit>("txt_al1_val")->text(), QStringLiteral("12,5"));
  EXPECT_EQ(label(f, "lbl_calout_4ma"), QString());
  EXPECT_FALSE(f.ctl<QLabel>("Image1")->pixmap().isNull());
}

// The inner and outer labels share a name that has a table row. Only their position decides
// whether the text is replaced, so the walker must skip the whole exempt subtree.
TEST_F(WalkersTest, AnExemptContainerIsNotEntered) {
  QWidget top;
  auto* box = new QGroupBox(&top);
  box->setObjectName(QStringLiteral("xgrp_own"));
  box->setTitle(QStringLiteral("mine"));
  auto* inner = new QLabel(box);
  inner->setObjectName(QStringLiteral("lbl_app_title"));  // has a row, but sits inside an exempt box
  inner->setText(QStringLiteral("kept"));
  auto* outer = new QLabel(&top);
  outer->setObjectName(QStringLiteral("lbl_app_title"));
  // kWinMain selects the main window's section of the text table. The bare QWidget works because
  // lookup goes by object name.
  apply_window_texts(&top, kWinMain);
  EXPECT_EQ(box->title(), QStringLiteral("mine"));
  EXPECT_EQ(inner->text(), QStringLiteral("kept"));
  EXPECT_EQ(outer->text(), QStringLiteral("Korvalis 8"));
}

TEST_F(WalkersTest, ItemListsComeFromTheTable) {
  TMain_Form f;
  auto* com = f.ctl<QComboBox>("cmb_com_num");
  // cmb_com_num has no table row. Items the program adds itself must survive the walk.
  com->addItems({QStringLiteral("COM1"), QStringLiteral("COM3")});
  f.restore_lng_main();
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_al1_typ")),
            QStringList({"MIN-Alarm", "MAX-Alarm", "Gradienten-MIN-Alarm", "Gradienten-MAX-Alarm"}));
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_al4_fun")), QStringList({"Keine Funktion", "Arbeitsstrom", "Ruhestrom"}));
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_rel3_act5")), QStringList({"lim-prio", "aus", "an", "limit"}));
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_aout_act4")), QStringList({"eingefrorener Wert", "Alarmwert"}));
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_aout_act3")), QStringList({"momentanter Wert", "Alarmwert"}));
  // No row: the list stays as the program filled it.
  EXPECT_EQ(items(com), QStringList({"COM1", "COM3"}));
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_vaq_phys_decp")), QStringList({"0000", "000.0", "00.00", "0.000"}));
  // Applying again does not pile up items.
  f.restore_lng_main();
  // A second pass must replace the items, not append to them. Otherwise the count would be 8.
  EXPECT_EQ(f.ctl<QComboBox>("cmb_al1_typ")->count(), 4);

  common_setup.dev_mode = model_bit(m_kyr_dx);
  f.restore_lng_main();
  // Under VAQ21, cmb_aout_act3 shows "momentanter Wert". Under KYR_DX it takes the act4 list, so
  // item lists are model dependent too.
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_aout_act3")), QStringList({"eingefrorener Wert", "Alarmwert"}));
}

TEST_F(WalkersTest, LongItemListsEndInEmptyItems) {
  // Seven entries (six "|") expand with two trailing line breaks: one empty item at the end.
  const int row = find_text_row(QStringLiteral("cmb_al1_typ"));
  ASSERT_GE(row, 0);
  // The | in table text stands for a line break. The last item here comes out as "" because of the
  // trailing break described above.
  lbl_txt[row] = QStringLiteral("a|b|c|d|e|f|g");
  TMain_Form f;
  f.restore_lng_main();
  EXPECT_EQ(items(f.ctl<QComboBox>("cmb_al1_typ")), QStringList({"a", "b", "c", "d", "e", "f", "g", ""}));
  // An empty list text leaves the items alone.
  lbl_txt[row] = QString();
  f.restore_lng_main();
  EXPECT_EQ(f.ctl<QComboBox>("cmb_al1_typ")->count(), 8);

  // Trailing CRLF pairs add no item, giving 4 items from 4 lines. A CRLF pair in the middle still
  // yields an empty item, and a null string yields no items at all.
  EXPECT_EQ(split_item_list(QStringLiteral("a\r\nb\r\nc\r\nd\r\n")), QStringList({"a", "b", "c", "d"}));
  EXPECT_EQ(split_item_list(QStringLiteral("a\r\n\r\nb")), QStringList({"a", "", "b"}));
  EXPECT_EQ(split_item_list(QString()), QStringList());
}

TEST_F(WalkersTest, CaptionsWithLineBreaks) {
  const int row = find_text_row(QStringLiteral("lbl_max_dev"));
  // Inside a caption, | becomes a newline, giving a two-line label.
  lbl_txt[row] = QStringLiteral("maximale|Toleranz");
  TMain_Form f;
  f.restore_lng_main();
  EXPECT_EQ(label(f, "lbl_max_dev"), QStringLiteral("maximale\nToleranz"));
}

TEST_F(WalkersTest, MenuTexts) {
  TMain_Form f;
  f.apply_main_menu_texts();
  // Menus are looked up with findChild and not ctl, because the menu title lives on the QMenu
  // itself.
  auto* file = f.findChild<QMenu*>(QStringLiteral("menm_file"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->title(), QStringLiteral("Datei"));
  EXPECT_EQ(f.ctl<QAction>("menm_restore")->text(), QStringLiteral("Konfiguration wiederherstellen"));
  EXPECT_EQ(f.ctl<QAction>("menm_report")->text(), QStringLiteral("Bericht..."));
  EXPECT_EQ(f.ctl<QAction>("menm_set_pass_2")->text(), QStringLiteral("Zugriffsebene 2"));
  EXPECT_EQ(f.findChild<QMenu*>(QStringLiteral("menm_set_pass"))->title(), QStringLiteral("Passwort ändern"));
  int separators = 0;
  for (QAction* a : file->actions()) {
    if (a->isSeparator()) {
      ++separators;
      EXPECT_TRUE(a->text().isEmpty() || a->text() == QLatin1String("-"));
    }
  }
  // The File menu is expected to hold exactly 4 separators. Each must have no caption or "-", so
  // the walk gives no separator a table text.
  EXPECT_EQ(separators, 4);
  // The comparison items: captions of the program's added texts.
  EXPECT_EQ(f.ctl<QAction>("menm_cmp_file")->text(), QStringLiteral("Vergleichen mit Datei..."));
  EXPECT_EQ(f.ctl<QAction>("menm_cmp_device")->text(), QStringLiteral("Vergleichen mit Gerät"));
  EXPECT_EQ(f.ctl<QAction>("menm_cmp_restore")->text(), QStringLiteral("Vergleichen mit Wiederherstellungspunkt"));

  // An item captioned "-" is a separator: its caption and its sub-items stay.
  QMenuBar bar;
  // This menu is named menm_file, which has a row ("Datei"). Only its "-" title keeps the walker
  // from renaming it and from entering it, so menm_load keeps "inner".
  QMenu sub(QStringLiteral("-"));
  sub.setObjectName(QStringLiteral("menm_file"));
  QAction* inner = sub.addAction(QStringLiteral("inner"));
  inner->setObjectName(QStringLiteral("menm_load"));
  bar.addMenu(&sub);
  apply_menu_texts(&bar, kWinMain);
  EXPECT_EQ(sub.title(), QStringLiteral("-"));
  EXPECT_EQ(inner->text(), QStringLiteral("inner"));
}

TEST_F(WalkersTest, AboutBoxAndScanDialogByName) {
  TMain_Form f;
  QDialog about;
  about.setObjectName(QStringLiteral("AboutBox"));
  auto* version = new QLabel(&about);
  version->setObjectName(QStringLiteral("lbl_version"));
  auto* ok = new QPushButton(QStringLiteral("OK"), &about);
  ok->setObjectName(QStringLiteral("xOKButton"));
  f.restore_lang_about();  // found among the top-level windows by its name
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
  EXPECT_EQ(version->text(), QStringLiteral("Version 8.00"));
  // xOKButton is exempt, so it keeps the "OK" set at construction.
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));

  QDialog scan;
  scan.setObjectName(QStringLiteral("scan_devices"));
  auto* start = new QPushButton(&scan);
  start->setObjectName(QStringLiteral("lbl_start_scan"));  // the table names it like a label
  // Unlike the About box, the scan dialog is passed in directly, so no lookup among top-level
  // windows is involved.
  f.restore_lang_scan(&scan);
  EXPECT_EQ(scan.windowTitle(), QStringLiteral("Angeschlossene Geräte..."));
  EXPECT_EQ(start->text(), QStringLiteral("Scan starten"));
}

}  // namespace
}  // namespace kvl
