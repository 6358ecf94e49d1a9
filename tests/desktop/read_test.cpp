// Reading on a real desktop: a second read right after a first one asks nothing.
#include <QString>

#include "desktop_fixture.h"

namespace kvl::desktop {
namespace {

// Catches: a read that leaves the window believing the parameters were changed, so the next read
// asks "discard changes?". Showing a set can tidy a register: the output's reaction to internal
// errors is one list entry for four flag bits of P75, and a device holding only one of them is
// shown as "Alarmwert" with all four set. A change snapshot taken before the window showed the
// set then differs from the set the window holds.
TEST_F(DesktopTest, SecondReadAsksNoQuestion) {
  ASSERT_TRUE(add_bus(3, {{1, "VAQ21", "11111111"}}));
  const std::vector<int> p75 = bus(3).regs(1, 1075);
  ASSERT_EQ(p75.size(), 1u);
  ASSERT_TRUE(bus(3).ok("set 1 1075 " + std::to_string((p75[0] & ~0x287) | 0x001)));
  ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
  ASSERT_TRUE(start_program());
  int questions = 0;
  ASSERT_TRUE(read_device(&questions));
  EXPECT_EQ(questions, 0) << "the first read asked whether to discard changes";
  bus(3).clear_log();
  // A refused question ends the read: the device is then not read at all.
  ASSERT_TRUE(read_device(&questions, false));
  EXPECT_EQ(questions, 0) << "the second read asked whether to discard changes (refused)";
  EXPECT_FALSE(requests(bus(3), 3).empty()) << "the device was not read the second time";
}

}  // namespace
}  // namespace kvl::desktop
