// The main window: every named control exists with the widget class of its kind, the regions keep
// their relation when the window is resized, and the key filters of the edit fields.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "core/param_tab.h"
#include "texts/text_table.h"
#include "ui/key_filters.h"
#include "ui/main_form.h"

namespace kvl {

// One application for the test program, with the program's style and font.
void mainwin_test_app() {
  // Only the first call creates the application; later calls reuse it and just set the style and
  // font again.
  if (!QApplication::instance()) {
    // These are static because QApplication keeps references to argc and argv, which must stay
    // valid while it exists.
    static int argc = 1;
    static char arg0[] = "kvl_test_ui";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives for the whole test run
  }
  apply_visual_style(QStringLiteral("Windows"));
  // A font sized in pixels keeps widget sizes from following the screen's DPI setting.
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(15);
  QApplication::setFont(f);
}

namespace {

// Is `o` of the widget class that a control of this name must have?
::testing::AssertionResult has_class_of_kind(const QObject* o, const QString& name) {
  // Returning an AssertionResult lets EXPECT_TRUE print why a control failed; a null object means
  // the lookup found nothing by that name.
  if (!o) return ::testing::AssertionFailure() << "no control named " << name.toStdString();
  // The failure message names both the class found, read from the meta-object, and the class
  // wanted.
  auto fail = [&](const char* want) {
    return ::testing::AssertionFailure() << name.toStdString() << " is a " << o->metaObject()->className()
                                         << ", expected " << want;
  };
  auto is_page = [&] {
    // A tab page's own parent is the tab widget's inner stacked widget, so the parents are walked
    // up to the first QTabWidget, which must list the page. A page of pg_calib is therefore
    // matched by pg_calib, not by pg_main.
    auto* w = qobject_cast<const QWidget*>(o);
    if (!w) return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* tw = qobject_cast<QTabWidget*>(p)) return tw->indexOf(const_cast<QWidget*>(w)) >= 0;
    }
    return false;
  };
  auto starts = [&](const char* prefix) { return name.startsWith(QLatin1String(prefix)); };
  // The name's prefix fixes the class; "lbl_" and "xlbl_" both mean plain labels.
  if (starts("lbl_") || starts("xlbl_"))
    return qobject_cast<const QLabel*>(o) ? ::testing::AssertionSuccess() : fail("QLabel");
  if (starts("txt_")) return qobject_cast<const QLineEdit*>(o) ? ::testing::AssertionSuccess() : fail("QLineEdit");
  if (starts("cmb_")) {
    auto* c = qobject_cast<const QComboBox*>(o);
    if (!c) return fail("QComboBox");
    // A list must be non-editable, so the user can only pick one of its items.
    return c->isEditable() ? fail("non-editable QComboBox") : ::testing::AssertionSuccess();
  }
  if (starts("chk_")) return qobject_cast<const QCheckBox*>(o) ? ::testing::AssertionSuccess() : fail("QCheckBox");
  if (starts("cmd_")) return qobject_cast<const QPushButton*>(o) ? ::testing::AssertionSuccess() : fail("QPushButton");
  if (starts("grp_")) return qobject_cast<const QGroupBox*>(o) ? ::testing::AssertionSuccess() : fail("QGroupBox");
  if (starts("tab_")) return is_page() ? ::testing::AssertionSuccess() : fail("page of a QTabWidget");
  if (starts("pg_")) return qobject_cast<const QTabWidget*>(o) ? ::testing::AssertionSuccess() : fail("QTabWidget");
  if (starts("pnl_")) {
    auto* l = qobject_cast<const QLabel*>(o);
    if (!l) return fail("QLabel value panel");
    // Value panels are labels with a sunken frame; a flat label fails.
    return l->frameShadow() == QFrame::Sunken ? ::testing::AssertionSuccess() : fail("sunken QLabel");
  }
  if (starts("gag_"))
    return qobject_cast<const QProgressBar*>(o) ? ::testing::AssertionSuccess() : fail("QProgressBar");
  if (starts("scr_")) return qobject_cast<const QScrollBar*>(o) ? ::testing::AssertionSuccess() : fail("QScrollBar");
  if (starts("trk_")) return qobject_cast<const QSlider*>(o) ? ::testing::AssertionSuccess() : fail("QSlider");
  if (starts("mem_"))
    return qobject_cast<const QPlainTextEdit*>(o) ? ::testing::AssertionSuccess() : fail("QPlainTextEdit");
  if (starts("menm_") || starts("menp_"))
    return qobject_cast<const QAction*>(o) ? ::testing::AssertionSuccess() : fail("QAction");
  // A name whose prefix is not listed here always fails, so a new prefix needs its own branch.
  return ::testing::AssertionFailure() << "unknown prefix: " << name.toStdString();
}

// The object of the main window with this name: menu items as actions, everything else as widgets.
const QObject* find_named(const TMain_Form& f, const QString& name) {
  // Menu items are QAction objects, not widgets, so they need their own lookup; a QMenu of the
  // same name is never returned for a menm_ name.
  if (name.startsWith(QLatin1String("menm_")) || name.startsWith(QLatin1String("menp_")))
    return f.findChild<QAction*>(name);
  return f.findChild<QWidget*>(name);
}

// Names of the configuration export, row by row, left to right.
const char* const kExportNames[] = {
    "lbl_dev_type",
    "pnl_dev_type",
    "lbl_fw_version",
    "pnl_fw_version",
    "lbl_param_crc",
    "pnl_param_crc",
    "lbl_dev_sernum",
    "txt_dev_sernum",
    "lbl_dev_tag",
    "txt_dev_tag",
    "lbl_dev_addr",
    "cmb_dev_addr",
    "tab_inp_qor",
    "grp_qor_meas_rng",
    "lbl_qor_meas_beg",
    "txt_qor_meas_beg",
    "lbl_qor_meas_beg_u",
    "lbl_qor_meas_end",
    "txt_qor_meas_end",
    "lbl_qor_meas_end_u",
    "lbl_qor_meas_filt",
    "txt_qor_meas_filt",
    "lbl_qor_meas_filt_u",
    "chk_qor_meas_sqr",
    "grp_qor_meas_chk",
    "lbl_qor_lim_min",
    "txt_qor_lim_min",
    "lbl_qor_lim_min_u",
    "lbl_qor_lim_max",
    "txt_qor_lim_max",
    "lbl_qor_lim_max_u",
    "grp_qor_meas_phys",
    "lbl_qor_phys_beg",
    "txt_qor_phys_beg",
    "lbl_qor_phys_beg_u",
    "lbl_qor_phys_end",
    "txt_qor_phys_end",
    "lbl_qor_phys_end_u",
    "tab_inp_vaq",
    "grp_vaq_meas_rng",
    "lbl_sens_type",
    "cmb_sens_type",
    "lbl_vaq_meas_beg",
    "txt_vaq_meas_beg",
    "lbl_vaq_meas_beg_u",
    "lbl_vaq_meas_end",
    "txt_vaq_meas_end",
    "lbl_vaq_meas_end_u",
    "lbl_vaq_meas_filt",
    "txt_vaq_meas_filt",
    "lbl_vaq_meas_filt_u",
    "lbl_vaq_lead",
    "txt_vaq_lead",
    "lbl_vaq_lead_u",
    "grp_vaq_meas_phy",
    "lbl_vaq_phys_beg",
    "txt_vaq_phys_beg",
    "lbl_vaq_phys_beg_u",
    "lbl_vaq_phys_end",
    "txt_vaq_phys_end",
    "lbl_vaq_phys_end_u",
    "lbl_vaq_lim_min",
    "txt_vaq_lim_min",
    "lbl_vaq_lim_min_u",
    "lbl_vaq_lim_max",
    "txt_vaq_lim_max",
    "lbl_vaq_lim_max_u",
    "tab_outputs",
    "grp_aout_rng",
    "lbl_aout_rng_beg",
    "txt_aout_rng_beg",
    "lbl_aout_rng_beg_u",
    "lbl_aout_rng_end",
    "txt_aout_rng_end",
    "lbl_aout_rng_end_u",
    "lbl_aout_filt",
    "txt_aout_filt",
    "lbl_aout_filt_u",
    "chk_aout_sqr",
    "grp_aout_lim",
    "lbl_aout_lim_min",
    "txt_aout_lim_min",
    "lbl_aout_lim_min_u",
    "lbl_aout_lim_max",
    "txt_aout_lim_max",
    "lbl_aout_lim_max_u",
    "lbl_aout_err",
    "txt_aout_err",
    "lbl_aout_err_u",
    "tab_alarms",
    "grp_al_1",
    "lbl_al1_val",
    "txt_al1_val",
    "lbl_al1_val_u",
    "lbl_al1_typ",
    "cmb_al1_typ",
    "lbl_al1_fun",
    "cmb_al1_fun",
    "lbl_al1_hyst",
    "txt_al1_hyst",
    "lbl_al1_hyst_u",
    "lbl_al1_del",
    "txt_al1_del",
    "lbl_al1_del_u",
    "grp_al_2",
    "lbl_al2_val",
    "txt_al2_val",
    "lbl_al2_val_u",
    "lbl_al2_typ",
    "cmb_al2_typ",
    "lbl_al2_fun",
    "cmb_al2_fun",
    "lbl_al2_hyst",
    "txt_al2_hyst",
    "lbl_al2_hyst_u",
    "lbl_al2_del",
    "txt_al2_del",
    "lbl_al2_del_u",
    "grp_al_3",
    "lbl_al3_val",
    "txt_al3_val",
    "lbl_al3_val_u",
    "lbl_al3_typ",
    "cmb_al3_typ",
    "lbl_al3_fun",
    "cmb_al3_fun",
    "lbl_al3_hyst",
    "txt_al3_hyst",
    "lbl_al3_hyst_u",
    "lbl_al3_del",
    "txt_al3_del",
    "lbl_al3_del_u",
    "grp_al_4",
    "lbl_al4_val",
    "txt_al4_val",
    "lbl_al4_val_u",
    "lbl_al4_typ",
    "cmb_al4_typ",
    "lbl_al4_fun",
    "cmb_al4_fun",
    "lbl_al4_hyst",
    "txt_al4_hyst",
    "lbl_al4_hyst_u",
    "lbl_al4_del",
    "txt_al4_del",
    "lbl_al4_del_u",
    "lbl_grad_win",
    "txt_grad_win",
    "lbl_grad_win_u",
    "tab_monitoring",
    "grp_supv_meas",
    "lbl_max_dev",
    "lbl_supv_meas_1",
    "txt_supv_meas_1",
    "lbl_supv_meas_1_u",
    "lbl_supv_meas_2",
    "txt_supv_meas_2",
    "lbl_supv_meas_2_u",
    "lbl_supv_meas_3",
    "txt_supv_meas_3",
    "lbl_supv_meas_3_u",
    "lbl_supv_meas_4",
    "txt_supv_meas_4",
    "lbl_supv_meas_4_u",
    "grp_supv_out",
    "lbl_err_sources",
    "lbl_aout_act",
    "lbl_rel1_act",
    "lbl_rel2_act",
    "lbl_rel3_act",
    "lbl_rel4_act",
    // rows 80 .. 85: error source r with the analog output and the four relays
    "lbl_err_src1",
    "cmb_aout_act1",
    "cmb_rel1_act1",
    "cmb_rel2_act1",
    "cmb_rel3_act1",
    "cmb_rel4_act1",
    "lbl_err_src2",
    "cmb_aout_act2",
    "cmb_rel1_act2",
    "cmb_rel2_act2",
    "cmb_rel3_act2",
    "cmb_rel4_act2",
    "lbl_err_src3",
    "cmb_aout_act3",
    "cmb_rel1_act3",
    "cmb_rel2_act3",
    "cmb_rel3_act3",
    "cmb_rel4_act3",
    "lbl_err_src4",
    "cmb_aout_act4",
    "cmb_rel1_act4",
    "cmb_rel2_act4",
    "cmb_rel3_act4",
    "cmb_rel4_act4",
    "lbl_err_src5",
    "cmb_aout_act5",
    "cmb_rel1_act5",
    "cmb_rel2_act5",
    "cmb_rel3_act5",
    "cmb_rel4_act5",
    "lbl_err_src6",
    "cmb_aout_act6",
    "cmb_rel1_act6",
    "cmb_rel2_act6",
    "cmb_rel3_act6",
    "cmb_rel4_act6",
};

// Controls of the window that neither table names.
const char* const kLayoutNames[] = {
    "pnl_stat",       "pg_main",           "pg_calib",           "lbl_app_title",    "chk_off_line",
    "cmb_com_num",    "cmb_mod_addr",      "pnl_dev_type",       "pnl_fw_version",   "pnl_ser_num",
    "pnl_tag_num",    "pnl_output_mode",   "pnl_param_crc",      "cmd_read_param",   "cmd_save_prog",
    "cmd_basic_lng",  "mem_dev_memo",      "trk_ol_out",         "trk_ol_meas",      "pnl_ol_meas",
    "pnl_ol_comp",    "pnl_ol_out",        "pnl_ol_rl",          "pnl_ol_al1",       "pnl_ol_al4",
    "lbl_calout_4ma", "lbl_calout_20ma",   "scr_cal_4ma",        "scr_cal_20ma",     "scr_cal_2v",
    "scr_cal_10v",    "xlbl_ol_bar_out_u", "xlbl_ol_bar_meas_u", "xlbl_scale_out_0", "xlbl_scale_out_10",
    "xlbl_scale_m_0", "xlbl_scale_m_10",   "xlbl_ol_meas_u",     "xlbl_ol_rl_u",     "xlbl_ol_al1_u",
    "xlbl_ol_al4_u",  "chk_dev_err_6_a",   "chk_dev_err_6_m",    "chk_int_err_5_a",  "chk_int_err_5_m",
    "menp_curr",      "menp_voltage",      "menp_dev_0",         "menp_dev_20",
};

// Key presses as the platform delivers them (press and release, with the typed text).
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  // sendEvent delivers both events at once, so the widget has handled the key by the time this
  // returns.
  QKeyEvent press(QEvent::KeyPress, k, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, mods, text);
  QApplication::sendEvent(w, &release);
}
void type(QWidget* w, const QString& chars) {
  for (QChar c : chars) {
    // Letters map to Qt::Key_A to Key_Z by their uppercase offset, so 'x' gives Key_A + 23, which
    // is Key_X. Other characters use their own code, which for ASCII equals Qt's key value; ',' is
    // Key_Comma.
    const int k = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
    key(w, k, Qt::NoModifier, QString(c));
  }
}
// Sends Ctrl+V with control character 22 as its text, the form that key_char turns into 22.
void paste_key(QWidget* w) { key(w, Qt::Key_V, Qt::ControlModifier, QString(QChar(22))); }

class MainFormTest : public ::testing::Test {
 protected:
  // Runs before every test: the application exists, texts are loaded and the globals name m_vaq21
  // with output mode 0 before any window is built.
  void SetUp() override {
    mainwin_test_app();
    init_texts();
    common_setup.dev_mode = model_bit(m_vaq21);
    common_setup.aout_mode = 0;
  }
};

TEST_F(MainFormTest, EveryBoundControlExistsWithItsClass) {
  // The window is built without being shown, since only its object tree is looked up.
  TMain_Form f;
  // Every parameter row names a control, and its prefix decides the class that control must have.
  for (const t_param_row& row : param_tab) {
    const QString name = QString::fromLatin1(row.name);
    EXPECT_TRUE(has_class_of_kind(find_named(f, name), name));
  }
}

TEST_F(MainFormTest, EveryControlOfTheTextTableExistsWithItsClass) {
  TMain_Form f;
  int checked = 0;
  for (const t_lbl_row& row : lbl_tab) {
    // Only rows tied to a control count; other kinds and rows of other windows (number not
    // kWinMain) are skipped.
    const bool control_row = row.kind == tk_caption || row.kind == tk_tab_caption || row.kind == tk_item_list ||
                             row.kind == tk_group_caption || row.kind == tk_phys_unit || row.kind == tk_input_unit ||
                             row.kind == tk_output_unit || row.kind == tk_th_cal_unit;
    if (!control_row || row.number != kWinMain) continue;
    const QString name = QString::fromUtf8(row.key);
    EXPECT_TRUE(has_class_of_kind(find_named(f, name), name));
    ++checked;
  }
  // The lower bound on the count keeps a filter that matches nothing from passing without checks.
  EXPECT_GT(checked, 300);
}

TEST_F(MainFormTest, EveryExportNameAndLayoutControlExists) {
  TMain_Form f;
  // Export names are held to the same prefix rules as bound controls.
  for (const char* n : kExportNames) EXPECT_TRUE(has_class_of_kind(find_named(f, QString::fromLatin1(n)), n));
  for (const char* n : kLayoutNames) {
    const QString name = QString::fromLatin1(n);
    // pnl_stat is only required to be a QFrame, not to follow the sunken-label rule of other pnl_
    // names.
    if (name == QLatin1String("pnl_stat")) {
      EXPECT_TRUE(qobject_cast<QFrame*>(f.findChild<QWidget*>(name)));
      continue;
    }
    EXPECT_TRUE(has_class_of_kind(find_named(f, name), name));
  }
  // Names are unique among the widgets (menus share their name with their own item only; the
  // toolkit's own inner widgets, "qt_..." and the like, are not ours).
  QHash<QString, int> seen;
  // findChildren searches all descendants, so widgets inside pages and group boxes count too.
  for (QWidget* w : f.findChildren<QWidget*>()) {
    const QString n = w->objectName();
    // Only names with an underscore are counted, leaving out names starting with qt_ and all
    // menus.
    if (n.contains(QLatin1Char('_')) && !n.startsWith(QLatin1String("qt_")) && !qobject_cast<QMenu*>(w)) ++seen[n];
  }
  // Every counted name must occur exactly once.
  for (auto it = seen.cbegin(); it != seen.cend(); ++it) EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

TEST_F(MainFormTest, PagesMenusAndTagsInDesignOrder) {
  TMain_Form f;
  const QStringList main_pages = {"tab_inp_qor", "tab_inp_vaq", "tab_outputs", "tab_alarms", "tab_monitoring",
                                  "tab_calib",   "tab_kennung", "tab_status",  "tab_online"};
  // The page order is fixed, and form_models_test relies on tab_inp_vaq being index 1 of pg_main.
  ASSERT_EQ(f.pg_main()->count(), main_pages.size());
  for (int i = 0; i < main_pages.size(); ++i) EXPECT_EQ(f.pg_main()->widget(i)->objectName(), main_pages[i]);
  const QStringList cal_pages = {"tab_cal_pt100", "tab_cal_rui", "tab_cal_qor", "tab_cal_out"};
  ASSERT_EQ(f.pg_calib()->count(), cal_pages.size());
  for (int i = 0; i < cal_pages.size(); ++i) EXPECT_EQ(f.pg_calib()->widget(i)->objectName(), cal_pages[i]);
  // Both tab widgets start on their first page.
  EXPECT_EQ(f.pg_main()->currentIndex(), 0);
  EXPECT_EQ(f.pg_calib()->currentIndex(), 0);

  // File menu with its separators in place.
  auto* file = f.findChild<QMenu*>(QStringLiteral("menm_file"));
  ASSERT_TRUE(file);
  QStringList items;
  // Separators are written as "-", so their positions are compared too.
  for (QAction* a : file->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  EXPECT_EQ(items, QStringList({"menm_load", "menm_save", "-", "menm_export", "menm_report", "-", "menm_restore", "-",
                                "menm_cmp_file", "menm_cmp_device", "menm_cmp_restore", "-", "menm_exit"}));
  // There is one device-menu entry per model, which switch_to in form_models_test picks by index.
  EXPECT_EQ(f.menp_devices()->actions().size(), kModelCount);

  EXPECT_EQ(control_tag(f.ctl<QAction>("menm_set_pass_1")), 0);
  EXPECT_EQ(control_tag(f.ctl<QAction>("menm_set_pass_2")), 1);
  EXPECT_EQ(control_tag(f.ctl<QAction>("menp_voltage")), 1);
  EXPECT_EQ(control_tag(f.ctl<QScrollBar>("scr_cal_20ma")), 1);
  EXPECT_EQ(control_tag(f.ctl<QScrollBar>("scr_cal_10v")), 1);
  EXPECT_EQ(control_tag(f.ctl<QScrollBar>("scr_cal_2v")), 0);
  auto* bar = f.ctl<QScrollBar>("scr_cal_4ma");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 32000);
  EXPECT_EQ(bar->singleStep(), 2);
  EXPECT_EQ(bar->pageStep(), 40);
  // In a new window the calibration button starts disabled and the off-line box starts checked.
  EXPECT_FALSE(f.ctl<QPushButton>("cmd_calout_4")->isEnabled());
  EXPECT_TRUE(f.ctl<QCheckBox>("chk_off_line")->isChecked());
  EXPECT_EQ(f.ctl<QSlider>("trk_ol_out")->maximum(), 1000);
  EXPECT_EQ(f.ctl<QComboBox>("ComboBox1")->count(), 7);
  // The timer has a one-second interval and is not started by the constructor.
  EXPECT_EQ(f.Timer1()->interval(), 1000);
  EXPECT_FALSE(f.Timer1()->isActive());
  // The status bar has its three panels of 200, 300 and 400 pixels.
  EXPECT_EQ(f.status_panel(0)->width() == 200 || f.status_panel(0)->minimumWidth() == 200, true);
  EXPECT_EQ(f.status_panel(1)->minimumWidth(), 300);
  EXPECT_EQ(f.status_panel(2)->maximumWidth(), 400);
}

TEST_F(MainFormTest, StatusPanelKeepsItsWidthWhenTheWindowShrinks) {
  TMain_Form f;
  // The window is shown so the layout assigns real geometry before sizes are read.
  f.show();
  for (int width : {1109, 900, 800}) {
    f.resize(width, 660);
    // Lets posted layout requests run, so the geometry read below is the one after the resize.
    QCoreApplication::processEvents();
    // The panel keeps 278 pixels at every width and touches the right edge. At width 900 it starts
    // at x 622 (right = x + width - 1 = 899), and pg_main is 622 - 6 = 616 wide.
    EXPECT_EQ(f.pnl_stat()->width(), 278) << width;
    EXPECT_EQ(f.pnl_stat()->geometry().right(), f.width() - 1) << width;
    EXPECT_EQ(f.pg_main()->x(), 0);
    EXPECT_EQ(f.pg_main()->width(), f.pnl_stat()->x() - 6) << width;
  }
}

TEST_F(MainFormTest, EveryEditHasItsKeyFilter) {
  TMain_Form f;
  const QStringList text_fields = {"txt_qor_phys_unit", "txt_vaq_phys_unit", "txt_dev_sernum", "txt_dev_tag"};
  int edits = 0;
  for (QLineEdit* e : f.findChildren<QLineEdit*>()) {
    if (!e->objectName().startsWith(QLatin1String("txt_"))) continue;  // inner editors of other widgets
    ++edits;
    key_field kind;
    // field_kind reports false for a widget without a key filter, and the ASSERT turns that into a
    // stop.
    ASSERT_TRUE(f.field_kind(e, kind)) << e->objectName().toStdString();
    // Only txt_grad_win is integer, the two unit fields plus the serial and tag fields take text,
    // and every other edit is number.
    const key_field want = e->objectName() == QLatin1String("txt_grad_win") ? key_field::integer
                           : text_fields.contains(e->objectName())          ? key_field::text
                                                                            : key_field::number;
    EXPECT_EQ(kind, want) << e->objectName().toStdString();
  }
  QSet<QString> bound_edits;  // every edit of the window is a bound one
  for (const t_param_row& row : param_tab)
    if (QString::fromLatin1(row.name).startsWith(QLatin1String("txt_")))
      bound_edits.insert(QString::fromLatin1(row.name));
  // Together with the row lookup test, equal counts mean every txt_ edit of the window has its
  // parameter row.
  EXPECT_EQ(edits, bound_edits.size());
  key_field kind;
  // The description memo has its own filter kind.
  ASSERT_TRUE(f.field_kind(f.ctl<QPlainTextEdit>("mem_dev_memo"), kind));
  EXPECT_EQ(kind, key_field::memo);
}

// --- Showing the register image ---------------------------------------------------------------

TEST_F(MainFormTest, RestoreFormShowsTheImageInEveryKindOfControl) {
  // With ',' as the separator, 25 in a one-decimal field shows as "2,5".
  set_dec_sep(QLatin1Char(','));
  // The image is zeroed so only the registers set below carry values.
  dev_regs.fill(0);
  dev_regs[1107] = 25;  // txt_aout_filt, 1 decimal
  dev_regs[1108] = 0x1;  // chk_aout_sqr
  dev_regs[1083] = 0x2;  // cmb_al1_typ: third item
  dev_regs[1113] = 0x0380;  // cmb_dev_addr: address 3 = item 2
  dev_regs[1001] = 0x1200;  // gag_cal1_pt100: 8000000 in two registers = full
  dev_regs[1002] = 0x007A;
  dev_regs[1057] = 1234;  // scr_cal_4ma
  dev_regs[1058] = 4321;  // scr_cal_20ma (disabled below: keeps its position)
  // Stores the tag text in eight registers starting at 1119, read back through txt_dev_tag.
  pack_text(1119, 8, QStringLiteral("TAG-0001"));
  common_setup.comment_str = QStringLiteral("Kessel 3");

  TMain_Form f;
  // Runs before restore_form, so the item selections below are made on filled lists.
  f.restore_lng_main();
  // The address lists get the items "1" to "247", so item i shows address i + 1.
  for (int a = 1; a <= 247; ++a) {
    f.ctl<QComboBox>("cmb_dev_addr")->addItem(QString::number(a));
    f.ctl<QComboBox>("cmb_mod_addr")->addItem(QString::number(a));
  }
  // cmb_mod_addr and the disabled scr_cal_20ma get values that restore_form must leave as they
  // are.
  f.ctl<QComboBox>("cmb_mod_addr")->setCurrentIndex(9);
  f.ctl<QScrollBar>("scr_cal_20ma")->setEnabled(false);
  f.ctl<QScrollBar>("scr_cal_20ma")->setValue(77);
  f.restore_form();

  // The form_busy flag must be down once restore_form returns.
  EXPECT_FALSE(form_busy);
  EXPECT_EQ(f.ctl<QLineEdit>("txt_aout_filt")->text(), QStringLiteral("2,5"));
  EXPECT_EQ(f.ctl<QLineEdit>("txt_dev_tag")->text(), QStringLiteral("TAG-0001"));
  EXPECT_TRUE(f.ctl<QCheckBox>("chk_aout_sqr")->isChecked());
  EXPECT_EQ(f.ctl<QComboBox>("cmb_al1_typ")->currentIndex(), 2);
  EXPECT_EQ(f.ctl<QComboBox>("cmb_dev_addr")->currentIndex(), 2);
  auto* gauge = f.ctl<QProgressBar>("gag_cal1_pt100");
  // The gauge is checked against its own maximum, not against a fixed number.
  EXPECT_EQ(gauge->value(), gauge->maximum());
  EXPECT_EQ(f.ctl<QScrollBar>("scr_cal_4ma")->value(), 1234);
  // The value is 77, not 4321, because the disabled bar keeps the position set before
  // restore_form.
  EXPECT_EQ(f.ctl<QScrollBar>("scr_cal_20ma")->value(), 77);
  EXPECT_EQ(f.ctl<QPlainTextEdit>("mem_dev_memo")->toPlainText(), QStringLiteral("Kessel 3"));
  EXPECT_EQ(f.ctl<QComboBox>("cmb_mod_addr")->currentIndex(), 9);  // the status panel is not entered
}

TEST_F(MainFormTest, EscapeThrowsTheEditAwayAndEnterIsSwallowed) {
  set_dec_sep(QLatin1Char(','));
  dev_regs.fill(0);
  dev_regs[1107] = 25;
  TMain_Form f;
  f.show();
  // Shows register 1107 as "2,5", the text that Escape must bring back.
  f.restore_form();
  auto* e = f.ctl<QLineEdit>("txt_aout_filt");
  e->setFocus();
  // All text is selected, so the typed digits replace it.
  e->selectAll();
  // The digits pass the number filter, so the field shows "99" before the revert.
  type(e, QStringLiteral("99"));
  EXPECT_EQ(e->text(), QStringLiteral("99"));
  // Escape restores the value shown from the register image, not an empty text.
  key(e, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_EQ(e->text(), QStringLiteral("2,5"));
  // Enter after the revert leaves the text unchanged.
  key(e, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  EXPECT_EQ(e->text(), QStringLiteral("2,5"));
  // The description shows the stored text again as well.
  common_setup.comment_str = QStringLiteral("alt");
  auto* memo = f.ctl<QPlainTextEdit>("mem_dev_memo");
  memo->setFocus();
  type(memo, QStringLiteral("neu"));
  key(memo, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("alt"));
}

// --- Key filters ---------------------------------------------------------------------------

struct key_case {
  key_field field;
  // The character code as key_char gives it: the printable code, 8, 13, 22 or 27 for control keys,
  // and 0 for keys that type nothing.
  char16_t ch;
  const char* text;  // the field's text before the key
  key_verdict want;
};

TEST(KeyFilters, DecisionTable) {
  // Every row below assumes ',' as the decimal separator.
  set_dec_sep(QLatin1Char(','));
  const key_case cases[] = {
      {key_field::number, u'5', "1", key_verdict::accept},
      {key_field::number, u'-', "1-", key_verdict::accept},  // "-" anywhere, any number of times
      {key_field::number, u',', "1", key_verdict::accept},  // the separator once ...
      {key_field::number, u',', "1,5", key_verdict::discard},  // ... not twice
      {key_field::number, u'.', "1", key_verdict::type_dec_sep},  // the other separator types ","
      {key_field::number, u'.', "1,5", key_verdict::discard},  // ... once, like ","
      {key_field::text, u'.', "1", key_verdict::accept},  // text fields keep it
      {key_field::number, u'a', "", key_verdict::discard},
      {key_field::number, u' ', "", key_verdict::discard},
      {key_field::number, 8, "12", key_verdict::accept},  // Backspace
      {key_field::number, 22, "12", key_verdict::accept},  // Ctrl+V passes in numeric fields
      {key_field::number, 13, "12", key_verdict::commit},
      {key_field::number, 27, "12", key_verdict::revert},
      {key_field::integer, u'7', "", key_verdict::accept},
      {key_field::integer, u'-', "", key_verdict::accept},
      {key_field::integer, 8, "1", key_verdict::accept},
      {key_field::integer, u',', "1", key_verdict::discard},
      {key_field::integer, 22, "1", key_verdict::discard},  // Ctrl+V blocked
      {key_field::integer, 3, "1", key_verdict::discard},  // other control characters too
      {key_field::integer, 13, "1", key_verdict::commit},
      {key_field::integer, 27, "1", key_verdict::revert},
      {key_field::text, u'|', "mbar", key_verdict::discard},
      {key_field::text, u'a', "", key_verdict::accept},
      {key_field::text, u',', "", key_verdict::accept},
      {key_field::text, u'\u00b0', "", key_verdict::accept},  // °
      {key_field::text, 8, "x", key_verdict::accept},
      {key_field::text, 13, "x", key_verdict::commit},
      {key_field::text, 27, "x", key_verdict::revert},
      {key_field::memo, 13, "x", key_verdict::accept},  // Enter is a line break
      {key_field::memo, 27, "x", key_verdict::revert},
      {key_field::memo, u'|', "x", key_verdict::discard},
      {key_field::memo, u'z', "x", key_verdict::accept},
      {key_field::number, 0, "", key_verdict::accept},  // keys that type nothing pass
      {key_field::integer, 0, "", key_verdict::accept},
  };
  // Each failure message names the field kind, the character and the text.
  for (const key_case& c : cases) {
    EXPECT_EQ(filter_field_key(c.field, c.ch, QString::fromUtf8(c.text)), c.want)
        << "field " << static_cast<int>(c.field) << " char " << int(c.ch) << " text '" << c.text << "'";
  }
  // With '.' as the separator the two characters swap roles: '.' is accepted as is and ',' gets
  // the type_dec_sep verdict.
  set_dec_sep(QLatin1Char('.'));
  EXPECT_EQ(check_key_float(u'.', QStringLiteral("1")), key_verdict::accept);
  EXPECT_EQ(check_key_float(u',', QStringLiteral("1")), key_verdict::type_dec_sep);
}

TEST(KeyFilters, KeyEventsBecomeCharacters) {
  // Return and keypad Enter both give 13, and Ctrl+V gives 22 although its text is "v".
  EXPECT_EQ(key_char(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")), 13);
  EXPECT_EQ(key_char(Qt::Key_Enter, Qt::KeypadModifier, QString()), 13);
  EXPECT_EQ(key_char(Qt::Key_Escape, Qt::NoModifier, QString()), 27);
  EXPECT_EQ(key_char(Qt::Key_Backspace, Qt::NoModifier, QString()), 8);
  EXPECT_EQ(key_char(Qt::Key_V, Qt::ControlModifier, QStringLiteral("v")), 22);
  EXPECT_EQ(key_char(Qt::Key_A, Qt::NoModifier, QStringLiteral("a")), u'a');
  // Delete and Tab give 0 although their events carry text, so the event text alone does not
  // decide the code; 0 is the code the filters let pass.
  EXPECT_EQ(key_char(Qt::Key_Delete, Qt::NoModifier, QString(QChar(127))), 0);
  EXPECT_EQ(key_char(Qt::Key_Left, Qt::NoModifier, QString()), 0);
  EXPECT_EQ(key_char(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")), 0);
}

// Typing into the real fields of the window.
TEST_F(MainFormTest, TypingIntoFilteredFields) {
  set_dec_sep(QLatin1Char(','));
  TMain_Form f;
  f.show();
  auto* num = f.ctl<QLineEdit>("txt_aout_filt");
  num->setFocus();
  // Traced: '1', ',' and '5' pass, the second ',' and 'x' are discarded, and '-' passes, leaving
  // "1,5-".
  type(num, QStringLiteral("1,5,x-"));
  EXPECT_EQ(num->text(), QStringLiteral("1,5-"));
  // Backspace passes the filter and removes the trailing '-'.
  key(num, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
  EXPECT_EQ(num->text(), QStringLiteral("1,5"));

  // Ctrl+V pastes into numeric fields but not into the gradient window field.
  QApplication::clipboard()->setText(QStringLiteral("99"));
  auto* hyst = f.ctl<QLineEdit>("txt_al1_hyst");
  hyst->setFocus();
  paste_key(hyst);
  const bool clipboard_works = hyst->text() == QLatin1String("99");
  auto* grad = f.ctl<QLineEdit>("txt_grad_win");
  grad->setFocus();
  // 'a' and ',' are discarded in the integer field.
  type(grad, QStringLiteral("12a,"));
  EXPECT_EQ(grad->text(), QStringLiteral("12"));
  paste_key(grad);
  // Shift+Insert, the other common paste key, must not get past the integer field either.
  key(grad, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(grad->text(), QStringLiteral("12"));
  if (!clipboard_works) GTEST_LOG_(INFO) << "no clipboard here: the paste check proves less";

  // sendEvent reaches the widget without focus, so unit takes the keys even though grad still
  // holds the focus.
  auto* unit = f.ctl<QLineEdit>("txt_vaq_phys_unit");
  type(unit, QStringLiteral("m|bar"));
  EXPECT_EQ(unit->text(), QStringLiteral("mbar"));
  // insert() bypasses key events, so this checks the filter on the text itself.
  unit->insert(QStringLiteral("a|b"));  // pasted text loses "|" as well
  EXPECT_FALSE(unit->text().contains(QLatin1Char('|')));

  auto* memo = f.ctl<QPlainTextEdit>("mem_dev_memo");
  // The memo takes the keys below, and comment_chg is reset first so the change it records can be
  // seen.
  memo->setFocus();
  common_setup.comment_chg = false;
  key(memo, Qt::Key_Bar, Qt::ShiftModifier, QStringLiteral("|"));
  // The '|' key is discarded, so the memo stays empty.
  EXPECT_TRUE(memo->toPlainText().isEmpty());
  EXPECT_TRUE(common_setup.comment_chg);  // marked changed although the key was discarded
  type(memo, QStringLiteral("ab"));
  // Return in the memo becomes a newline in the text.
  key(memo, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  type(memo, QStringLiteral("c"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab\nc"));
  // Only with a working clipboard; the paste lands at the cursor after "c".
  if (clipboard_works) {  // pasted text loses "|" in the description too
    QApplication::clipboard()->setText(QStringLiteral("x|y"));
    memo->paste();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab\ncxy"));
  }
  // Escape counts as a change of the description as well.
  common_setup.comment_chg = false;
  key(memo, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  EXPECT_TRUE(common_setup.comment_chg);
}

}  // namespace
}  // namespace kvl
