// Pictures of the calibration pages of each family (and of the output page in both output modes)
// in the build folder (screenshots/), so the layout can be looked at.
#include <QDir>
#include <QTabWidget>

#include "calib_fixture.h"

namespace kvl::test {
namespace {

class CalibScreenshots : public CalibWindowTest {};

TEST_F(CalibScreenshots, CalibrationPagesOfEachFamily) {
  const QString dir = QStringLiteral(KVL_BUILD_DIR "/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  struct row {
    int model;
    int aout_mode;
  } rows[] = {{m_vaq21, 0}, {m_vaq21, 1}, {m_qor20, 0}, {m_kyr3_dx_hiv, 1}};
  int saved = 0;
  for (const auto& r : rows) {
    open_window(r.model, r.aout_mode);
    // some captured values so the gauges show something
    for (int reg : {1001, 1003, 1031, 1033, 1009, 1011, 1015, 1017, 1039, 1041, 1045, 1047})
      split_words(dev_regs, reg, 1000000 * (1 + (reg / 2) % 7));
    dev_regs[1000] = 9000;
    dev_regs[1001] = r.model == m_vaq21 ? dev_regs[1001] : 24000;
    dev_regs[1006] = 140;
    f().restore_form();
    show_page("tab_cal_out");
    QTabWidget* pc = f().pg_calib();
    for (int i = 0; i < pc->count(); ++i) {
      if (!pc->isTabVisible(i)) continue;
      const QString page = pc->widget(i)->objectName();
      if (r.aout_mode == 1 && r.model == m_vaq21 && page != QLatin1String("tab_cal_out")) continue;
      pc->setCurrentIndex(i);
      QCoreApplication::processEvents();
      const QString file = QStringLiteral("%1/calib_%2_%3%4.png")
                               .arg(dir, QString::fromLatin1(dev_tab[r.model].name).replace(' ', '_').replace('/', '_'),
                                    page, r.aout_mode ? QStringLiteral("_voltage") : QString());
      EXPECT_TRUE(f().grab().save(file)) << file.toStdString();
      ++saved;
    }
  }
  EXPECT_EQ(saved, 3 + 1 + 2 + 2);
}

}  // namespace
}  // namespace kvl::test
