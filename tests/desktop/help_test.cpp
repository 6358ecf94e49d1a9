// The help window on a real desktop: a real F1 key press, with the keyboard in an edit field of the
// main window, opens a window captioned as the help window; Escape closes it again.
#include "core/message_ids.h"
#include "desktop_fixture.h"
#include "texts/text_table.h"

namespace kvl::desktop {
namespace {

using DesktopHelp = DesktopTest;

// Catches: F1 not bound, taken by the edit field, opening a modal window or nothing; the window
// not closing on Escape.
TEST_F(DesktopHelp, F1InAnEditFieldOpensTheManualAndEscapeClosesIt) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  ASSERT_TRUE(read_device());
  ASSERT_TRUE(click_control(QStringLiteral("txt_vaq_phys_unit"))) << snapshot("no_edit_field");
  ASSERT_TRUE(dialogs().empty());

  ASSERT_TRUE(keys({"F1"}));
  const auto help = wait_dialog();
  ASSERT_TRUE(help) << snapshot("no_help_window");
  EXPECT_EQ(caption_of(*help), msg_text(kMsgHelpCaption).toStdString());
  snapshot("help");

  ASSERT_TRUE(keys({"Escape"}));
  EXPECT_TRUE(wait_no_dialog()) << snapshot("help_still_open");
}

}  // namespace
}  // namespace kvl::desktop
