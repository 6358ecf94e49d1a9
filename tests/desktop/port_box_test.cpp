// The port box on a real desktop: a port picked from the drop-down list, by mouse or by keyboard,
// stays picked, and the next read goes to that port.
#include <QString>

#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

// Two buses: COM3 with a VAQ21 (simulator A), COM4 with a QOR21 (simulator B), both at address 1.
// The settings start on COM3.
class DesktopPortBox : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
    ASSERT_TRUE(add_bus(4, {{1, "QOR21", "22222222"}}));
    ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
    ASSERT_TRUE(start_program());
    ASSERT_TRUE(shows_text("cmb_com_num", "COM3", {"COM4", ""}))
        << "the program does not start on the port of its settings";
  }

  // The drop-down list of the port box is open: its size must be the reference's, so the item
  // positions the reference gives are the program's.
  ::testing::AssertionResult port_list_open(x_window* list, reference_window::popup_layout* look) {
    const auto p = wait_popup();
    if (!p) return ::testing::AssertionFailure() << "the port list does not open; screen: " << snapshot("no_list");
    *list = *p;
    *look = ref_->combo_popup("cmb_com_num", "COM4");
    if (look->item.isEmpty())
      return ::testing::AssertionFailure()
             << "COM4 is not among the ports " << look->items.join(QLatin1Char(' ')).toStdString();
    if (p->rect.size() != look->size)
      return ::testing::AssertionFailure()
             << "the open list is " << p->rect.width() << "x" << p->rect.height() << ", the reference's port list "
             << look->size.width() << "x" << look->size.height() << " (items "
             << look->items.join(QLatin1Char(' ')).toStdString() << "); screen: " << snapshot("list_size");
    return ::testing::AssertionSuccess();
  }

  // After the pick: the box shows COM4, the read goes to simulator B only, and the window has
  // the QOR21 of B (its restore file, its model in the device type panel).
  void expect_read_from_com4() {
    ASSERT_TRUE(read_device());
    EXPECT_TRUE(shows_text("cmb_com_num", "COM4", {"COM3", ""}));
    const auto a = requests(bus(3));
    const auto b = requests(bus(4), 3);
    EXPECT_TRUE(a.empty()) << "COM3 (simulator A) was asked after COM4 was picked:" << describe(a);
    EXPECT_FALSE(b.empty()) << "COM4 (simulator B) was not read";
    EXPECT_TRUE(work_file_exists("QOR21_22222222"))
        << "no restore file of B's QOR21: the window did not read the device on COM4";
    EXPECT_TRUE(shows_text("pnl_dev_type", "QOR21", {"VAQ21"}));
    snapshot("after_read");
  }
};

// Catches: the list rebuilt on the focus-in that follows the closing of the drop-down, which
// leaves the box empty while the read still goes to the old port.
TEST_F(DesktopPortBox, MousePickOfComFourIsKeptAndRead) {
  bus(3).clear_log();
  bus(4).clear_log();
  ASSERT_TRUE(click_control("cmb_com_num"));
  x_window list;
  reference_window::popup_layout look;
  ASSERT_TRUE(port_list_open(&list, &look));
  snapshot("list_open");
  ASSERT_TRUE(click_at(list.rect.topLeft() + look.item.center(), "COM4 in the list"));
  ASSERT_TRUE(wait_no_popup()) << "the list stays open after the click on COM4";
  expect_read_from_com4();
}

// Catches the same fault when the list is worked by keyboard: focus by Shift+Tab from the
// address box, open with Alt+Down, move with Down, pick with Return.
TEST_F(DesktopPortBox, KeyboardPickOfComFourIsKeptAndRead) {
  bus(3).clear_log();
  bus(4).clear_log();
  // The address box below takes the focus by a click (its list opens; Escape closes it again).
  ASSERT_TRUE(click_control("cmb_mod_addr"));
  ASSERT_TRUE(wait_popup()) << "the address list does not open";
  ASSERT_TRUE(keys({"Escape"}));
  ASSERT_TRUE(wait_no_popup());
  ASSERT_TRUE(keys({"shift+Tab", "alt+Down"}));
  x_window list;
  reference_window::popup_layout look;
  ASSERT_TRUE(port_list_open(&list, &look));
  snapshot("list_open");
  const int from = static_cast<int>(look.items.indexOf("COM3"));
  const int to = static_cast<int>(look.items.indexOf("COM4"));
  ASSERT_GE(from, 0);
  std::vector<std::string> moves(static_cast<std::size_t>(to - from), "Down");
  moves.push_back("Return");
  ASSERT_TRUE(keys(moves));
  ASSERT_TRUE(wait_no_popup()) << "the list stays open after Return";
  expect_read_from_com4();
}

}  // namespace
}  // namespace kvl::desktop
