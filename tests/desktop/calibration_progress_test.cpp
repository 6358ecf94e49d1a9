// The progress dialog of an input calibration on a real desktop: it comes up over the main
// window while the device is measured, and its "Abbrechen" button takes a real click.
#include <QPushButton>
#include <QTimer>

#include "core/user_messages.h"
#include "desktop_fixture.h"
#include "ui/calib_in.h"

namespace kvl::desktop {
namespace {

// Catches: the progress dialog (modal, with a timer reading the device) not taking the mouse on
// a real desktop, an abort that leaves the device in its calibration input type, or an abort
// reported as anything but "Kalibrierung abgebrochen".
TEST_F(DesktopTest, CalibrationProgressIsAbortedWithTheMouseAndTheDeviceGetsItsTypeBack) {
  ASSERT_TRUE(start_with_device_read_at_full_access({1, "VAQ21", "11111111"}));
  ASSERT_TRUE(bus(3).ok("settle 1 drift"));  // the values never settle: only the user ends it
  const std::vector<int> type_before = bus(3).regs(1, 1099);

  ASSERT_TRUE(click_tab(QStringLiteral("tab_calib")));
  ASSERT_TRUE(click_tab(QStringLiteral("tab_cal_rui")));
  ASSERT_TRUE(shows_page(QStringLiteral("tab_cal_rui")));
  bus(3).clear_log();
  ASSERT_TRUE(click_control(QStringLiteral("cmd_cal1_curr")));
  const auto d = wait_dialog();
  ASSERT_TRUE(d) << snapshot("no_progress_dialog");
  EXPECT_EQ(caption_of(*d), "Kalibrierung");

  // The measurement runs: the device's raw values are read every tick.
  ASSERT_TRUE(wait_for([&] { return requests(bus(3), 3).size() >= 3; }, 20000)) << snapshot("no_ticks");
  snapshot("calibration_progress");

  TCalib_in ref;
  ref.set_texts();
  ref.setAttribute(Qt::WA_DontShowOnScreen);
  ref.show();
  ref.Timer1->stop();  // the copy only tells where its button is
  EXPECT_EQ(d->rect.size(), ref.size());
  ASSERT_TRUE(x_.click(d->rect.topLeft() + ref.cmd_abort->mapTo(&ref, ref.cmd_abort->rect().center())));
  ref.hide();

  const auto msg = wait_dialog();
  ASSERT_TRUE(msg) << snapshot("no_message_after_abort");
  EXPECT_EQ(caption_of(*msg), kCaptionError);
  EXPECT_TRUE(dialog_shows(*msg, form_error, QStringLiteral("Kalibrierung abgebrochen"))) << snapshot("abort_message");
  ASSERT_TRUE(answer(*msg));
  EXPECT_EQ(bus(3).regs(1, 1099), type_before) << "the end phase gives the sensor type back";
}

}  // namespace
}  // namespace kvl::desktop
