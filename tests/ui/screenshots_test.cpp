// Renders every page of the main window into PNG files in the build folder (screenshots/), for
// one model of each family, so the layout can be looked at. Sample values fill the fields so that
// widths can be judged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "core/common_data.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "texts/text_table.h"
#include "ui/main_form.h"

namespace kvl {

void mainwin_test_app();

namespace {

// Puts wide sample text into every field the layout has to fit, so each screenshot shows whether
// labels, edits and lists are wide enough: line edits, the six header panels, scale and on-line
// labels, the combo lists, the memo and the three status panels.
void fill_samples(TMain_Form& f) {
  for (QLineEdit* e : f.findChildren<QLineEdit*>()) {
    // An editable combo box keeps its line edit as a child; skipping it leaves the combo's own
    // text alone.
    if (e->parent() && qobject_cast<QComboBox*>(e->parent())) continue;
    // Edits whose object name contains "unit" get a unit, all others a long negative number with a
    // decimal comma.
    e->setText(e->objectName().contains(QLatin1String("unit")) ? QStringLiteral("mbar") : QStringLiteral("-1234,5"));
  }
  for (const char* n :
       {"pnl_dev_type", "pnl_fw_version", "pnl_ser_num", "pnl_tag_num", "pnl_output_mode", "pnl_param_crc"}) {
    f.ctl<QLabel>(QString::fromLatin1(n))->setText(QStringLiteral("KYR3-DX HiV"));
  }
  for (QLabel* l : f.findChildren<QLabel*>()) {
    const QString n = l->objectName();
    if (n.startsWith(QLatin1String("xlbl_scale_")))
      l->setText(QString::number(n.section('_', -1).toInt() * 2.2, 'f', 1));
    if (n.startsWith(QLatin1String("pnl_ol_"))) l->setText(QStringLiteral("-1234,56"));
    if (n.startsWith(QLatin1String("xlbl_ol_"))) l->setText(QStringLiteral("mA"));
  }
  f.ctl<QLabel>("lbl_calout_4ma")->setText(QStringLiteral("4 mA"));
  f.ctl<QLabel>("lbl_calout_20ma")->setText(QStringLiteral("20 mA"));
  QStringList sensors;
  for (int s = 0; s < kSensorCount; ++s) sensors << sensor_name_text(s);
  f.ctl<QComboBox>("cmb_sens_type")->addItems(sensors);
  // Entries 9 to 11 of the sensor list; the next line takes entries 0 to 8 plus entry 20, and
  // `value` yields an empty entry if the list is shorter than 21.
  f.ctl<QComboBox>("cmb_stype_pt100")->addItems(sensors.mid(9, 3));
  f.ctl<QComboBox>("cmb_stype_th")->addItems(sensors.mid(0, 9) << sensors.value(20));
  f.ctl<QComboBox>("cmb_com_num")->addItem(QStringLiteral("COM1"));
  for (const char* n : {"cmb_mod_addr", "cmb_dev_addr"})
    for (int a = 1; a <= 247; ++a) f.ctl<QComboBox>(QString::fromLatin1(n))->addItem(QString::number(a));
  f.ctl<QPlainTextEdit>("mem_dev_memo")->setPlainText(QStringLiteral("Kessel 3, Vorlauf\nMontage 2026"));
  f.set_status_panel(0, msg_text(16));
  f.set_status_panel(1, msg_text(20));
  f.set_status_panel(2, msg_text(40));
}

// `indexOf` gives -1 in the page control that does not hold the page, so only the control holding
// it is changed.
void set_page_visible(TMain_Form& f, const char* name, bool visible) {
  for (QTabWidget* pc : {f.pg_main(), f.pg_calib()}) {
    const int i = pc->indexOf(f.ctl<QWidget>(QString::fromLatin1(name)));
    if (i >= 0) pc->setTabVisible(i, visible);
  }
}

TEST(Screenshots, EveryPageOfEachFamily) {
  mainwin_test_app();
  init_texts();
  const QString dir = QStringLiteral(KVL_BUILD_DIR) + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  // One model of each family; every pass builds a fresh window after resetting the model and its
  // default parameters.
  for (int model : {int(m_vaq21), int(m_qor20), int(m_kyr3_dx_hiv)}) {
    common_setup.dev_mode = model_bit(model);
    common_setup.aout_mode = 0;
    set_default_params();
    TMain_Form f;
    f.restore_lng_main();
    f.apply_main_menu_texts();
    fill_samples(f);
    // The pages of the other family are hidden (as the model-dependent form state does).
    const bool vaq = is_vaq(model);
    for (const char* n : {"tab_inp_vaq", "tab_cal_pt100", "tab_cal_rui"}) set_page_visible(f, n, vaq);
    for (const char* n : {"tab_inp_qor", "tab_cal_qor"}) set_page_visible(f, n, !vaq);
    f.show();
    // Lets the shown window lay itself out before the first grab.
    QCoreApplication::processEvents();
    const QString family = QString::fromLatin1(dev_tab[model].file_ext);
    for (int i = 0; i < f.pg_main()->count(); ++i) {
      if (!f.pg_main()->isTabVisible(i)) continue;
      f.pg_main()->setCurrentIndex(i);
      // The main page whose widget is the parent of the calibration page control stands for all
      // calibration pages.
      const bool calib = f.pg_main()->widget(i) == f.pg_calib()->parentWidget();
      // Ordinary main pages run this loop once; the calibration page runs it once per visible
      // calibration page.
      for (int j = 0; j < (calib ? f.pg_calib()->count() : 1); ++j) {
        if (calib && !f.pg_calib()->isTabVisible(j)) continue;
        if (calib) f.pg_calib()->setCurrentIndex(j);
        QCoreApplication::processEvents();
        const QString page = calib ? f.pg_calib()->widget(j)->objectName() : f.pg_main()->widget(i)->objectName();
        // For example "<dir>/<file_ext>_tab_alarms.png", so the families' pictures sit side by
        // side.
        const QString path = QStringLiteral("%1/%2_%3.png").arg(dir, family, page);
        EXPECT_TRUE(f.grab().save(path)) << path.toStdString();
      }
    }
  }
}

// The start-up look ("Aqua Light Slate") and the pop-up menus.
TEST(Screenshots, StartUpStyleAndMenus) {
  mainwin_test_app();
  init_texts();
  common_setup.dev_mode = model_bit(m_vaq21);
  set_default_params();
  ASSERT_TRUE(apply_visual_style(QStringLiteral("Aqua Light Slate")));
  const QString dir = QStringLiteral(KVL_BUILD_DIR) + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  {
    TMain_Form f;
    f.restore_lng_main();
    f.apply_main_menu_texts();
    fill_samples(f);
    f.show();
    f.select_page(QStringLiteral("tab_alarms"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/style_aqua_light_slate.png")));
    auto* file = f.findChild<QMenu*>(QStringLiteral("menm_file"));
    // The menu pops up at the window's top-left corner in screen coordinates and is painted before
    // it is grabbed.
    file->popup(f.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(file->grab().save(dir + QStringLiteral("/menu_file.png")));
    file->hide();
  }
  // Later tests start with the default look again.
  apply_visual_style(QStringLiteral("Windows"));
}

}  // namespace
}  // namespace kvl
