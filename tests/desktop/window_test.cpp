// The main window as the window manager sees it: captions exactly as the program gives them,
// and size and place kept from one run to the next.
#include <QString>

#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

// Catches: the toolkit's application name appended to every caption ("Korvalis-Main — Korvalis
// 8.0"), which also cut the password dialog's caption short.
TEST_F(DesktopTest, CaptionsAreExactlyTheProgramsTexts) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  EXPECT_EQ(main_.title, "Korvalis-Main");

  ASSERT_TRUE(click_control(QStringLiteral("cmd_read_param")));
  std::optional<x_window> info = wait_dialog();
  ASSERT_TRUE(info.has_value()) << snapshot("no_read_message");
  EXPECT_EQ(info->title, kCaptionInfo);
  ASSERT_TRUE(answer(*info));

  ASSERT_TRUE(click_menu(QStringLiteral("menm_access")));
  ASSERT_TRUE(wait_popup().has_value());
  ASSERT_TRUE(keys({"Down", "Return"}));  // the first item: "Passwort eingeben"
  std::optional<x_window> pass = wait_dialog();
  ASSERT_TRUE(pass.has_value()) << snapshot("no_password_dialog");
  EXPECT_EQ(pass->title, "Passwort eingeben");
  ASSERT_TRUE(keys({"Escape"}));
  EXPECT_TRUE(wait_no_dialog());
}

// Catches: a window that opens at the default size in the middle of the screen every time, and
// one that could be dragged smaller than its pages.
TEST_F(DesktopTest, SizeAndPlaceAreKeptForTheNextRun) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  const std::string id = std::to_string(main_.id);
  // Far too small: the window manager gets the window's minimum instead.
  ASSERT_TRUE(x_.tool({"xdotool", "windowsize", id, "200", "150"}).ok());
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : x_.windows_of(program_.pid()))
          if (w.id == main_.id) return w.rect.width() > 600 && w.rect.height() > 400;
        return false;
      },
      5000));
  ASSERT_TRUE(x_.tool({"xdotool", "windowsize", id, std::to_string(main_.rect.width() + 60),
                       std::to_string(main_.rect.height() + 40)})
                  .ok());
  ASSERT_TRUE(x_.tool({"xdotool", "windowmove", id, "37", "61"}).ok());
  x_window moved;
  ASSERT_TRUE(wait_for(
      [&] {
        for (const x_window& w : x_.windows_of(program_.pid()))
          if (w.id == main_.id) moved = w;
        return moved.rect.width() == main_.rect.width() + 60 && moved.rect.height() == main_.rect.height() + 40 &&
               moved.rect.topLeft() != main_.rect.topLeft();
      },
      5000))
      << snapshot("not_moved");

  // Closed as a user closes it: Alt+F4 (the window manager's close), then "Programm beenden?"
  // confirmed. A busy window manager may still be finishing the move and drop the key: the
  // window is made active again and the key sent once more.
  std::optional<x_window> q;
  for (int attempt = 0; attempt < 3 && !q; ++attempt) {
    x_.tool({"xdotool", "windowactivate", "--sync", id});
    wait_for([&] { return x_.active_window() == main_.id; }, 5000);
    ASSERT_TRUE(keys({"alt+F4"}));
    q = wait_dialog(8000);
  }
  ASSERT_TRUE(q.has_value()) << snapshot("no_end_question");
  ASSERT_TRUE(answer(*q, true));
  ASSERT_TRUE(wait_for([&] { return !program_.running(); }, kStartDeadlineMs));

  ASSERT_TRUE(start_program());
  EXPECT_EQ(main_.rect, moved.rect) << "first run " << moved.rect.x() << "," << moved.rect.y() << " "
                                    << moved.rect.width() << "x" << moved.rect.height() << ", next run "
                                    << main_.rect.x() << "," << main_.rect.y() << " " << main_.rect.width() << "x"
                                    << main_.rect.height();
}

}  // namespace
}  // namespace kvl::desktop
