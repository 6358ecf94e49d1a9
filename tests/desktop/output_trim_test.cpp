// The output calibration page on a real desktop: opening it writes nothing to the device.
#include <QString>
#include <QStringList>

#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

// Catches: the trim bar taking the focus when its page opens, which forces the device's output
// (function-16 writes to the forced-output registers 50/51) although the user touched nothing.
TEST_F(DesktopTest, OpeningTheOutputTrimPageWritesNothing) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  // Calibration needs level 2 and a device read.
  ASSERT_TRUE(enter_password("9387"));
  ASSERT_TRUE(read_device());
  std::string why;
  ASSERT_TRUE(ref_->mirror_device(bus(3), 1, &why)) << why;
  ASSERT_TRUE(shows_text("stb_panel_2", "Zugriffsebene: Voller Zugriff",
                         {"Zugriffsebene: Parametrieren", "Zugriffsebene: Nur Lesen"}))
      << "the password did not give full access";

  // The technician has looked into a field of the calibration pages (typing nothing), then opens
  // the output page: the keyboard focus is on that page when the page changes.
  bus(3).clear_log();
  ASSERT_TRUE(click_tab("tab_calib"));
  ASSERT_TRUE(shows_page("pg_calib"));
  const QString cal_page = ref_->visible_pages("pg_calib").value(0);
  const QStringList cal_fields = ref_->fields_on(cal_page);
  ASSERT_FALSE(cal_fields.isEmpty()) << "no field on the calibration page " << cal_page.toStdString();
  ASSERT_TRUE(click_control(cal_fields.front()));
  ASSERT_TRUE(click_tab("tab_cal_out"));
  ASSERT_TRUE(shows_page("tab_cal_out"));
  snapshot("trim_page");
  // Whatever the page opening does happens before it is drawn; a little more time for the
  // program to get anything else out.
  std::vector<test::SimLogEntry> writes;
  wait_for(
      [&] {
        writes = requests(bus(3), 16);
        return !writes.empty();
      },
      kSettleMs);
  EXPECT_TRUE(writes.empty()) << "opening the output calibration page wrote to the device:" << describe(writes);
  EXPECT_FALSE(dialog_within(0)) << "a dialog came up";
}

}  // namespace
}  // namespace kvl::desktop
