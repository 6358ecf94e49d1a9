// The output calibration page on a real desktop: opening it writes nothing to the device; an
// arrow held down while the device stops answering leaves the bar where the user had it.
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionSlider>
#include <set>

#include "core/user_messages.h"
#include "desktop_fixture.h"

namespace kvl::desktop {

namespace {

// Catches: the trim bar taking the focus when its page opens, which forces the device's output
// (function-16 writes to the forced-output registers 50/51) although the user touched nothing.
TEST_F(DesktopTest, OpeningTheOutputTrimPageWritesNothing) {
  ASSERT_TRUE(start_with_device_read_at_full_access({1, "VAQ21", "11111111"}));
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

// The point (client coordinates of the reference) of a horizontal scroll bar's right arrow.
QPoint right_arrow_of(QWidget* w, const QRect& client_rect) {
  auto* sb = qobject_cast<QScrollBar*>(w);
  if (!sb) return {};
  QStyleOptionSlider opt;
  opt.initFrom(sb);
  opt.orientation = sb->orientation();
  opt.minimum = sb->minimum();
  opt.maximum = sb->maximum();
  opt.sliderPosition = opt.sliderValue = sb->value();
  opt.pageStep = sb->pageStep();
  opt.singleStep = sb->singleStep();
  opt.upsideDown = sb->invertedAppearance();
  const QRect arrow = sb->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, sb);
  return client_rect.topLeft() + arrow.center();
}

// Catches: a failed forced-output write inside the press on a trim bar's arrow opening its
// message while the button is still down: the bar never sees the release and goes on stepping
// (during the message and after it), and the next entry forces the value it has run to, which
// the user never chose. Asserted as the device and the screen show it: after the message the bar
// stands still, and every force that reaches the device carries a value the user had set.
TEST_F(DesktopTest, ArrowHeldWhileTheDeviceFallsSilentStopsTheBarWhereItWas) {
  ASSERT_TRUE(start_with_device_read_at_full_access({1, "VAQ21", "11111111"}));
  ASSERT_TRUE(click_tab("tab_calib"));
  ASSERT_TRUE(click_tab("tab_cal_out"));
  ASSERT_TRUE(shows_page("tab_cal_out"));
  const QRect bar = ref_->rect_of(QStringLiteral("scr_cal_4ma"));
  ASSERT_FALSE(bar.isEmpty());
  const QPoint arrow = client_origin() + right_arrow_of(ref_->widget(QStringLiteral("scr_cal_4ma")), bar);
  // Where the 20 mA bar stands (the reference shows the set the program has read).
  auto* upper_bar = qobject_cast<QScrollBar*>(ref_->widget(QStringLiteral("scr_cal_20ma")));
  ASSERT_TRUE(upper_bar);
  const int upper = upper_bar->value();

  // The entry, the first step and two repeated steps reach the device; then it falls silent.
  bus(3).clear_log();
  ASSERT_TRUE(bus(3).ok("fault 1 silence fn=16 reg=50 after=4"));
  ASSERT_TRUE(x_.press(arrow));
  const auto d = wait_dialog();
  if (!d) x_.release();
  ASSERT_TRUE(d) << "no message after the device fell silent; screen: " << snapshot("trim_no_message");
  EXPECT_TRUE(dialog_shows(*d, form_error, QStringLiteral("Keine Verbindung. Kalibrierung abgebrochen.")));
  int last_forced = -1;  // the value of the last step the device took
  for (const auto& e : requests(bus(3), 16))
    if (e.start == 50 && e.result == "ok" && !e.values.empty()) last_forced = e.values[0];
  ASSERT_GE(last_forced, 0) << describe(requests(bus(3)));
  // The user reads the message with the button still down, then lets it go and answers.
  wait_for([] { return false; }, kSettleMs);
  ASSERT_TRUE(x_.release());
  ASSERT_TRUE(answer(*d));

  // The bar stands still (a bar stepping on would move its handle).
  const QImage after_message = screen_part(bar);
  wait_for([] { return false; }, 2 * kSettleMs);
  const QImage later = screen_part(bar);
  EXPECT_EQ(picture_distance(after_message, later), 0.0)
      << "the bar moves after the message; screen: " << snapshot("trim_bar_moves");

  // The device answers again; the user tabs to the 20 mA bar and back: the 4 mA bar forces
  // the value the device last took from it.
  ASSERT_TRUE(bus(3).ok("fault 1 clear"));
  bus(3).clear_log();
  ASSERT_TRUE(keys({"Tab"}));
  ASSERT_TRUE(keys({"shift+Tab"}));
  std::vector<test::SimLogEntry> forces;
  wait_for(
      [&] {
        forces.clear();
        for (const auto& e : requests(bus(3), 16))
          if (e.start == 50) forces.push_back(e);
        return forces.size() >= 2;
      },
      kDialogDeadlineMs);
  wait_for([] { return false; }, kSettleMs);  // anything else the program sends
  forces.clear();
  for (const auto& e : requests(bus(3), 16))
    if (e.start == 50) forces.push_back(e);
  const std::set<int> chosen{last_forced, upper};
  std::vector<test::SimLogEntry> not_chosen;
  for (const auto& e : forces)
    if (e.values.empty() || !chosen.count(e.values[0])) not_chosen.push_back(e);
  EXPECT_TRUE(not_chosen.empty()) << "forced values the user did not choose (4 mA bar last at " << last_forced
                                  << ", 20 mA bar at " << upper << "):" << describe(not_chosen);
  ASSERT_FALSE(forces.empty()) << describe(requests(bus(3)));
  EXPECT_EQ(forces.back().values.at(0), last_forced) << describe(forces);
  EXPECT_FALSE(dialog_within(0)) << "a dialog came up; screen: " << snapshot("trim_dialog");
}

}  // namespace
}  // namespace kvl::desktop
