// The note under the port box and the tooltips of the port list on a real desktop: a line that
// another program holds is named under the box at start-up, and resting the mouse on a port of
// the open list shows the device file behind it.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <filesystem>

#include "desktop_fixture.h"
#include "modbus/serial_io.h"

namespace kvl::desktop {
namespace {

// COM3: the simulator with a VAQ21. COM4: a line this test process holds (an exclusive lock of
// its own, as another program would), so neither the program nor its reference can open it.
class DesktopPortHint : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
    pty_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(pty_, 0);
    ASSERT_EQ(::grantpt(pty_), 0);
    ASSERT_EQ(::unlockpt(pty_), 0);
    held_ = QString::fromLocal8Bit(::ptsname(pty_));
    ASSERT_TRUE(QFile::link(held_, work_dir() + QStringLiteral("/ports/COM4")));
    holder_.set_ports_dir((work_dir() + QStringLiteral("/ports")).toStdString());
    ASSERT_TRUE(holder_.claim_port(4));
    ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
    ASSERT_TRUE(start_program());
  }
  void TearDown() override {
    holder_.release_claim();
    DesktopTest::TearDown();
    if (pty_ >= 0) ::close(pty_);
  }

  int pty_ = -1;
  QString held_;
  TModbSerial holder_;
};

// Catches: a port that another program holds left out of the list without a word.
TEST_F(DesktopPortHint, LineInUseIsNamedUnderThePortBoxAndPortsShowTheirDevice) {
  const QString busy = QStringLiteral("%1 wird von einem anderen Programm benutzt").arg(held_);
  EXPECT_TRUE(shows_text("xlbl_port_hint", busy, {QStringLiteral("Keine seriellen Schnittstellen gefunden")}));
  snapshot("hint");

  // The open list: resting on COM3 brings up a tooltip window beside the list.
  ASSERT_TRUE(click_control("cmb_com_num"));
  const auto list = wait_popup();
  ASSERT_TRUE(list) << "the port list does not open";
  const reference_window::popup_layout look = ref_->combo_popup("cmb_com_num", "COM3");
  ASSERT_FALSE(look.item.isEmpty()) << look.items.join(' ').toStdString();
  EXPECT_FALSE(look.items.contains("COM4")) << look.items.join(' ').toStdString();
  const QPoint on_item = list->rect.topLeft() + look.item.center();
  // Real pointer motion onto the item (the click left the pointer on the box).
  for (const QPoint p : {on_item + QPoint(2, 0), on_item}) {
    ASSERT_TRUE(x_.tool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y())}).ok());
    ASSERT_TRUE(wait_for([&] { return x_.pointer() == p; }, 5000));
  }
  std::optional<x_window> tip;
  wait_for(
      [&] {
        for (const x_window& w : x_.windows_of(program_.pid()))
          if (w.override_redirect && w.rect.width() > 1 && w.rect != list->rect && w.rect.height() < 60) tip = w;
        return tip.has_value();
      },
      kDialogDeadlineMs, 100);
  const std::string shot = snapshot("tooltip");
  ASSERT_TRUE(tip) << "no tooltip on COM3 of the open list; screen: " << shot;
  // At the pointer, and wider than the item text "COM3" alone: "COM3: <the simulator's line>".
  EXPECT_GE(tip->rect.top(), on_item.y()) << "screen: " << shot;
  EXPECT_LT(tip->rect.top(), on_item.y() + 60) << "screen: " << shot;
  EXPECT_GT(tip->rect.width(), 2 * look.item.height() + 40) << "screen: " << shot;
  ASSERT_TRUE(keys({"Escape"}));
  EXPECT_TRUE(wait_no_popup());
}

}  // namespace
}  // namespace kvl::desktop
