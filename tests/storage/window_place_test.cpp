// The remembered size and place of the main window: the payload both ways, and damaged or
// impossible contents that must give "nothing remembered" instead of a window off every screen.
#include <gtest/gtest.h>

#include "storage/sum_file.h"
#include "storage/window_place.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

class WindowPlace : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    dir_ = make_work_dir();
  }
  QString dir_;
};

TEST_F(WindowPlace, SavedPlaceComesBackAndALostFileIsNothing) {
  EXPECT_FALSE(load_window_place().has_value());
  const t_window_place p{-30, 12, 1100, 640, true};
  ASSERT_TRUE(save_window_place(p));
  EXPECT_EQ(read_sum_file(dir_ + "/Korvalis_8_window.cfg"), "-30|12|1100|640|1|");
  ASSERT_TRUE(load_window_place().has_value());
  EXPECT_EQ(*load_window_place(), p);
}

TEST(WindowPlacePayload, OnlyFiveNumbersWithAPositiveSizeCount) {
  struct row {
    const char* payload;
    bool ok;
  };
  const row rows[] = {
      {"10|20|800|600|0|", true},
      {"10|20|800|600|1", true},  // the closing bar may be missing
      {"10|20|800|600|", false},  // the maximised flag is missing
      {"10|20|0|600|0|", false},  // no width
      {"10|20|800|-5|0|", false},  // negative height
      {"10|20|800|600|2|", false},  // flag is 0 or 1
      {"1e3|20|800|600|0|", false},  // not a plain number
      {"10|20|800|9999999|0|", false},  // larger than any screen
      {"", false},
  };
  for (const row& r : rows)
    EXPECT_EQ(parse_window_place(QString::fromLatin1(r.payload)).has_value(), r.ok) << r.payload;
}

}  // namespace
}  // namespace kvl::test
