// The bus scan dialog on a real desktop: opened from the menu, started and stopped with the
// mouse, and a double-click on a device found reads that device into the main window.
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>

#include "desktop_fixture.h"
#include "texts/text_table.h"
#include "ui/scan_devices.h"
#include "ui/text_walkers.h"

namespace kvl::desktop {
namespace {

// Where the controls of the scan dialog are: a copy of the dialog built in this process with
// the program's texts (the dialog has a fixed size, so its layout depends on nothing else).
class scan_reference {
 public:
  scan_reference() {
    apply_window_texts(&dlg_, kWinScan);
    dlg_.set_grd_size();
    dlg_.start_over();
    dlg_.set_captions();
    dlg_.add_device_row(1, QStringLiteral("11111111"), QString(), QStringLiteral("VAQ21"));
    dlg_.add_device_row(5, QStringLiteral("55555555"), QString(), QStringLiteral("QOR21"));
    dlg_.setAttribute(Qt::WA_DontShowOnScreen);
    dlg_.show();  // lays the dialog out
  }
  QSize size() const { return dlg_.size(); }
  QPoint control_button() const { return dlg_.cmd_control->mapTo(&dlg_, dlg_.cmd_control->rect().center()); }
  // The centre of a settings field's text (left of its arrows).
  QPoint field(QSpinBox* Tscan_devices::*f) const {
    QSpinBox* e = dlg_.*f;
    return e->mapTo(&dlg_, QPoint(e->width() / 3, e->height() / 2));
  }
  // The centre of the first cell of a grid row (1: first device).
  QPoint grid_row(int row) const {
    QTableWidget* g = dlg_.grd_devices;
    const QRect cell = g->visualItemRect(g->item(row - 1, 0));
    return g->viewport()->mapTo(&dlg_, cell.center());
  }

 private:
  Tscan_devices dlg_;
};

class DesktopScan : public DesktopTest {
 protected:
  // "Kommunikation" -> "Angeschlossene Geräte...", clicked; the dialog at its final place (the
  // window manager may move it), active.
  ::testing::AssertionResult open_scan_dialog(x_window& d) {
    if (auto r = click_menu(QStringLiteral("menm_comm")); !r) return r;
    const auto menu = wait_popup();
    if (!menu) return ::testing::AssertionFailure() << "no menu " << snapshot("no_comm_menu");
    const auto item = ref_->menu_popup(QStringLiteral("menm_comm"), QStringLiteral("menm_connected"));
    if (item.item.isEmpty() || menu->rect.size() != item.size)
      return ::testing::AssertionFailure() << "the menu differs from the reference's " << snapshot("menu_size");
    if (auto r = click_at(menu->rect.topLeft() + item.item.center(), "Angeschlossene Geräte..."); !r) return r;
    auto w = wait_dialog();
    if (!w) return ::testing::AssertionFailure() << "no scan dialog " << snapshot("no_scan_dialog");
    if (caption_of(*w) != "Angeschlossene Geräte...")
      return ::testing::AssertionFailure() << "dialog " << caption_of(*w);
    if (!wait_for([&] { return x_.active_window() == w->id; }, 5000))
      return ::testing::AssertionFailure() << "the scan dialog did not get active";
    for (const x_window& x : dialogs())
      if (x.id == w->id) w = x;
    d = *w;
    return ::testing::AssertionSuccess();
  }
};

// Catches: the dialog's button or list not taking real clicks after the dialog moved into the
// window library, a double-click that closes the dialog without reading the chosen device, or
// a read of the address that was selected before.
TEST_F(DesktopScan, ScanFindsTheDevicesAndADoubleClickReadsTheOneChosen) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}, {5, "QOR21", "55555555"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());

  x_window dlg;
  ASSERT_TRUE(open_scan_dialog(dlg));
  auto d = std::optional<x_window>(dlg);
  const scan_reference ref;
  EXPECT_EQ(d->rect.size(), ref.size()) << "the reference dialog has another size than the program's";

  // Start; stop once the walk has passed the second device.
  bus(3).clear_log();
  ASSERT_TRUE(x_.click(d->rect.topLeft() + ref.control_button()));
  ASSERT_TRUE(wait_for(
      [&] {
        for (const auto& e : requests(bus(3), 3))
          if (e.addr >= 6) return true;
        return false;
      },
      30000))
      << snapshot("scan_does_not_reach_6");
  ASSERT_TRUE(x_.click(d->rect.topLeft() + ref.control_button()));
  snapshot("scan_dialog_with_two_devices");
  const std::size_t asked = requests(bus(3)).size();
  for (const auto& e : requests(bus(3))) EXPECT_LT(e.addr, 12) << "the walk went on after the stop";

  // A double-click on the second device closes the dialog and reads address 5.
  bus(3).clear_log();
  ASSERT_TRUE(x_.double_click(d->rect.topLeft() + ref.grid_row(2)));
  const auto info = wait_dialog();
  ASSERT_TRUE(info) << snapshot("no_read_after_double_click");
  EXPECT_EQ(caption_of(*info), kCaptionInfo) << snapshot("not_the_read_information");
  const auto reads = requests(bus(3), 3);
  ASSERT_FALSE(reads.empty());
  for (const auto& e : reads) EXPECT_EQ(e.addr, 5) << describe(reads);
  EXPECT_GT(asked, 0u);
  ASSERT_TRUE(answer(*info));
  std::string why;
  ASSERT_TRUE(ref_->mirror_device(bus(3), 5, &why)) << why;
  EXPECT_TRUE(shows_text(QStringLiteral("cmb_mod_addr"), QStringLiteral("5"), {QStringLiteral("1")}));
}

// Catches: settings fields that typed digits do not reach, a walk that runs past the last address
// set, or settings that are not kept for the next start.
TEST_F(DesktopScan, ARangeTypedIntoTheDialogEndsTheWalkAndIsKept) {
  ASSERT_TRUE(add_bus(3, {{2, "VAQ21", "22222222"}, {4, "KYR-DX", "44444444"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  x_window d;
  ASSERT_TRUE(open_scan_dialog(d));
  const scan_reference ref;
  ASSERT_EQ(d.rect.size(), ref.size()) << "the reference dialog has another size than the program's";

  // Last address 5, pause 0: each typed over the field's text, confirmed with Tab.
  const auto type_into = [&](QSpinBox* Tscan_devices::*f, const std::string& text) {
    return x_.click(d.rect.topLeft() + ref.field(f)) && x_.key({"ctrl+a"}) && x_.type(text) && x_.key({"Tab"});
  };
  ASSERT_TRUE(type_into(&Tscan_devices::edt_scan_to, "5"));
  ASSERT_TRUE(type_into(&Tscan_devices::edt_scan_pause, "0"));
  bus(3).clear_log();
  ASSERT_TRUE(x_.click(d.rect.topLeft() + ref.control_button()));
  ASSERT_TRUE(wait_for(
      [&] {
        for (const auto& e : requests(bus(3), 3))
          if (e.addr == 5) return true;
        return false;
      },
      30000))
      << snapshot("scan_does_not_reach_5");
  QThread::msleep(kSettleMs);
  std::vector<int> asked;
  for (const auto& e : requests(bus(3), 3))
    if (e.start == 0) asked.push_back(e.addr);
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 4, 5})) << snapshot("walk_beyond_the_range");
  snapshot("scan_dialog_range_1_to_5");

  // Closed with Escape: the settings file keeps the range and the pause for the next time.
  ASSERT_TRUE(keys({"Escape"}));
  ASSERT_TRUE(wait_no_dialog());
  QFile f(work_dir() + QStringLiteral("/Korvalis_8.cfg"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("|1,5,0,0|")) << "settings file without the scan settings";
}

}  // namespace
}  // namespace kvl::desktop
