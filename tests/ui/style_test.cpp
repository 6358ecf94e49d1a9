// The visual styles: a switched-off field must look switched off, not only carry grey text.
// The window at the lowest access level is rendered to screenshots/ so the look can be checked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPalette>

#include "core/common_data.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/main_form.h"

namespace kvl {

void mainwin_test_app();

namespace {

int colour_distance(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

struct restore_style {
  ~restore_style() { apply_visual_style(QStringLiteral("Windows")); }
};

TEST(VisualStyle, DisabledColourGroupDiffersFromTheEnabledOne) {
  mainwin_test_app();
  restore_style restore;
  for (const QString& name : visual_style_names()) {
    ASSERT_TRUE(apply_visual_style(name)) << name.toStdString();
    const QPalette p = QApplication::palette();
    for (auto role : {QPalette::Base, QPalette::Button}) {
      EXPECT_GE(colour_distance(p.color(QPalette::Disabled, role), p.color(QPalette::Active, role)), 12)
          << name.toStdString() << " role " << role;
    }
    for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
      const QColor off = p.color(QPalette::Disabled, role);
      EXPECT_GE(colour_distance(off, p.color(QPalette::Active, role)), 120) << name.toStdString() << " role " << role;
      // Still readable on a switched-off field.
      EXPECT_GE(colour_distance(off, p.color(QPalette::Disabled, QPalette::Base)), 120)
          << name.toStdString() << " role " << role;
    }
  }
}

// The middle of a field as drawn, away from frame and text.
QColor field_fill(QLineEdit* e) {
  const QImage img = e->grab().toImage();
  return img.pixelColor(img.width() - 6, img.height() / 2);
}

TEST(VisualStyle, DisabledFieldsAreDrawnFlatAtAccessLevelZero) {
  mainwin_test_app();
  restore_style restore;
  init_texts();
  common_setup.dev_mode = model_bit(m_vaq21);
  common_setup.aout_mode = 0;
  set_default_params();
  const QString dir = QStringLiteral(KVL_BUILD_DIR) + QStringLiteral("/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  for (const char* style : {"Aqua Light Slate", "Windows"}) {
    ASSERT_TRUE(apply_visual_style(QString::fromLatin1(style)));
    TMain_Form f;
    f.restore_lng_main();
    f.restore_form();
    apply_access_levels(&f, [](int required) { return access_enabled(required, 0, true); });
    f.show();
    f.select_page(QStringLiteral("tab_alarms"));
    QCoreApplication::processEvents();
    QLineEdit* off = f.ctl<QLineEdit>(QStringLiteral("txt_al1_val"));
    ASSERT_TRUE(off);
    ASSERT_FALSE(off->isEnabled());
    const QColor off_fill = field_fill(off);
    // The same field switched on, for comparison.
    off->setEnabled(true);
    const QColor on_fill = field_fill(off);
    off->setEnabled(false);
    EXPECT_GE(colour_distance(off_fill, on_fill), 12) << style;
    const QString path =
        QStringLiteral("%1/disabled_%2.png").arg(dir, QString::fromLatin1(style).toLower().replace(' ', '_'));
    EXPECT_TRUE(f.grab().save(path)) << path.toStdString();
  }
}

}  // namespace
}  // namespace kvl
