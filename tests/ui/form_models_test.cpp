// The model-dependent form for every model and both output modes, reached like a user through
// the device-type and output pop-up menus with the family's default parameter set: the right
// pages, groups, units and relay grid, every shown value inside its limits, and screenshots of
// the pages (PNG files in <build>/screenshots/models).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <memory>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "core/form_state.h"
#include "core/param_tab.h"
#include "texts/text_table.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace kvl {

namespace form_test {
// Builds the one window that the whole test reuses, so each switch must undo whatever the previous
// model left behind.
std::unique_ptr<TMain_Form> open_form(int model, int aout_mode, bool show);
bool shown_in_form(TMain_Form& f, QWidget* w);
}  // namespace form_test

namespace {

using form_test::shown_in_form;

// Loads the family's default set for `model` and switches the window to it through the menus.
void switch_to(TMain_Form& f, int model, int aout_mode) {
  // The model bit is set and the registers are cleared first, so set_default_params loads the new
  // family's set and nothing of the previous model stays in dev_regs.
  common_setup.dev_mode = model_bit(model);
  dev_regs.fill(0);
  set_default_params();
  // Actions are picked by position. The device menu has one entry per model in model order, and
  // output entries 0 and 1 are the modes the trace calls current and voltage.
  f.menp_devices()->actions().at(model)->trigger();
  f.menp_output()->actions().at(aout_mode)->trigger();
  // A failed ASSERT leaves only this helper; the test body goes on.
  ASSERT_EQ(common_setup.dev_mode, model_bit(model));
  ASSERT_EQ(common_setup.aout_mode, aout_mode);
}

void expect_visibility(TMain_Form& f, const t_visibility_list& list) {
  for (const auto& [name, visible] : list) {
    // An unknown name stops this helper and leaves the rest of the list unchecked.
    QWidget* w = f.ctl<QWidget>(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    EXPECT_EQ(shown_in_form(f, w), visible) << name.toStdString();
  }
}

void expect_units(TMain_Form& f, const QStringList& labels, const QString& unit) {
  for (const QString& n : labels) {
    auto* l = f.ctl<QLabel>(n);
    ASSERT_NE(l, nullptr) << n.toStdString();
    // Labels hidden for this model are skipped, and texts are compared trimmed, so " mA" passes
    // for "mA".
    if (!shown_in_form(f, l)) continue;
    EXPECT_EQ(l->text().trimmed(), unit.trimmed()) << n.toStdString();
  }
}

// Every value shown in a bound field lies inside the limits its commit would apply, and every
// shown list has an item selected.
void expect_values_within_limits(TMain_Form& f) {
  for (QLineEdit* e : f.findChildren<QLineEdit*>()) {
    const t_param_row* row = find_param_row(e->objectName());
    // Only edits that are bound to a parameter row and shown for this model are checked.
    if (!row || !shown_in_form(f, e)) continue;
    if (row->kind == pk_text) {
      // For text rows the test takes decp as the required length of the shown text.
      EXPECT_EQ(e->text().size(), row->decp) << e->objectName().toStdString();
      continue;
    }
    std::int32_t v = 0;
    // A field that does not parse ends the whole scan at once.
    ASSERT_TRUE(parse_fixed(e->text(), get_decp(*row), v)) << e->objectName().toStdString();
    const t_param_limits lim = shown_limits(*row);
    EXPECT_TRUE(lim.admits(v)) << e->objectName().toStdString() << " shows " << e->text().toStdString() << ", limits "
                               << lim.min << " .. " << lim.max;
  }
  for (QComboBox* c : f.findChildren<QComboBox*>()) {
    if (!find_param_row(c->objectName()) || !shown_in_form(f, c)) continue;
    EXPECT_GT(c->count(), 0) << c->objectName().toStdString();
    EXPECT_GE(c->currentIndex(), 0) << c->objectName().toStdString();
  }
}

QString file_piece(const char* name) {
  // Each character that is not a letter or digit becomes '-', so "A 1/B" gives "A-1-B".
  QString s = QString::fromUtf8(name);
  for (QChar& c : s)
    if (!c.isLetterOrNumber()) c = QLatin1Char('-');
  return s;
}

void screenshots(TMain_Form& f, int model, int aout_mode, const QString& dir) {
  // Gives, for example, <dir>/03_<name>_V for model 3 in voltage mode: the number is padded to two
  // digits with '0', and a nonzero aout_mode picks "V".
  const QString stem =
      QStringLiteral("%1/%2_%3_%4")
          .arg(dir)
          .arg(model, 2, 10, QLatin1Char('0'))
          .arg(file_piece(dev_tab[model].name), aout_mode ? QStringLiteral("V") : QStringLiteral("mA"));
  // The input and calibration pages differ by family; the other pages are shared by all models.
  const QString input = is_vaq(model) ? QStringLiteral("tab_inp_vaq") : QStringLiteral("tab_inp_qor");
  const QString cal = is_vaq(model) ? QStringLiteral("tab_cal_pt100") : QStringLiteral("tab_cal_qor");
  for (const QString& page : {input, QStringLiteral("tab_outputs"), QStringLiteral("tab_alarms"),
                              QStringLiteral("tab_monitoring"), cal, QStringLiteral("tab_cal_out")}) {
    ASSERT_TRUE(f.select_page(page)) << page.toStdString();
    // The sub-page is chosen inside pg_calib first, then the calibration page is brought to the
    // front of the main tabs.
    if (page.startsWith(QLatin1String("tab_cal_"))) f.select_page(QStringLiteral("tab_calib"));
    // Lets pending layout and paint events run so the grab shows the newly selected page.
    QCoreApplication::processEvents();
    const QString path = QStringLiteral("%1_%2.png").arg(stem, page);
    EXPECT_TRUE(f.grab().save(path)) << path.toStdString();
  }
}

TEST(FormModels, EveryModelAndOutputMode) {
  const QString dir = QStringLiteral(KVL_BUILD_DIR) + QStringLiteral("/screenshots/models");
  ASSERT_TRUE(QDir().mkpath(dir));
  // One shown window is switched through every model in both modes.
  std::unique_ptr<TMain_Form> f = form_test::open_form(m_vaq21, 0, true);
  for (int model = 0; model < kModelCount; ++model) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(std::string(dev_tab[model].name) + (mode ? " voltage" : " current"));
      switch_to(*f, model, mode);
      const bool vaq = is_vaq(model);
      QTabWidget* pg = f->pg_main();
      EXPECT_EQ(pg->isTabVisible(pg->indexOf(f->ctl<QWidget>("tab_inp_vaq"))), vaq);
      EXPECT_EQ(pg->isTabVisible(pg->indexOf(f->ctl<QWidget>("tab_inp_qor"))), !vaq);
      // In the page order tab_inp_qor is index 0 and tab_inp_vaq is index 1, so the visible input
      // page is also the current one.
      EXPECT_EQ(pg->currentIndex(), vaq ? 1 : 0);
      EXPECT_EQ(f->pg_calib()->currentWidget()->objectName(),
                vaq ? QStringLiteral("tab_cal_pt100") : QStringLiteral("tab_cal_qor"));
      // The lists come from the core state functions for the same model, mode and image, so the
      // window must agree with them control by control.
      expect_visibility(*f, form_state(model, mode, dev_regs).shown);
      expect_visibility(*f, relay_grid_state(model, dev_regs));
      expect_visibility(*f, outcal_state(mode).shown);
      // Default alarm functions are in use: the relay columns follow the alarm count.
      for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(shown_in_form(*f, f->ctl<QWidget>(QStringLiteral("lbl_rel%1_act").arg(k))),
                  k <= dev_tab[model].alarms);

      EXPECT_EQ(f->ctl<QLabel>("pnl_dev_type")->text(), QString::fromUtf8(dev_tab[model].name));
      EXPECT_EQ(f->ctl<QLabel>("pnl_output_mode")->text(), msg_text(mode ? 14 : 13));
      // Output units follow the mode, while input units come from the sensor table for vaq models
      // and from in_unit otherwise.
      expect_units(*f, output_unit_labels(), mode ? QStringLiteral("V") : QStringLiteral("mA"));
      expect_units(
          *f, input_unit_labels(),
          vaq ? QString::fromUtf8(sensor_tab[sensor_code(0)].unit) : QString::fromUtf8(dev_tab[model].in_unit));
      expect_units(*f, phys_unit_labels(), phys_unit_text(dev_regs));
      expect_units(*f, th_cal_unit_labels(), th_cal_unit(dev_regs));
      EXPECT_EQ(f->ctl<QLabel>("lbl_calout_4ma")->text(), mode ? QStringLiteral("2 V") : QStringLiteral("4 mA"));

      // The sensor lists carry the model's names (empty items for models without sensor types).
      auto* sens = f->ctl<QComboBox>("cmb_sens_type");
      ASSERT_EQ(sens->count(), kSensorCount);
      EXPECT_EQ(sens->itemText(0), sensor_name_text(0));
      EXPECT_EQ(sens->itemText(0).isEmpty(), !vaq);

      expect_values_within_limits(*f);
      // The CRC kept in common_setup matches one recomputed from the register image after the
      // switch.
      EXPECT_EQ(common_setup.param_crc, param_crc_of(dev_regs, param_count()));
      screenshots(*f, model, mode, dir);
    }
  }
}

}  // namespace
}  // namespace kvl
