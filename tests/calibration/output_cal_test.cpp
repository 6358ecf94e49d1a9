// Output trimming: which registers a confirmed point records in each output mode, and which
// release an output the program may have left forced gets before each use of the line.
#include <gtest/gtest.h>

#include "calibration/output_cal.h"

namespace kvl {
namespace {

TEST(OutputTrim, ConfirmedPointRecordsIntoTheRegistersOfItsMode) {
  static reg_image img;
  struct row {
    int point, mode, pos_reg, meas_reg;
  } rows[] = {{trim_lower, 0, 1057, 1065},
              {trim_upper, 0, 1058, 1066},
              {trim_lower, 1, 1051, 1053},
              {trim_upper, 1, 1052, 1054}};
  for (const auto& r : rows) {
    img.fill(-7);
    img[25] = -2;  // sign-extended 0xFFFE: kept whole
    img[26] = 0x0A55;  // jumper byte 10 (voltage), low byte 0x55
    img[27] = 12001;
    record_output_point(r.point, r.mode, 31998, img);
    EXPECT_EQ(img[r.pos_reg], 31998);
    EXPECT_EQ(img[r.meas_reg], 12001);
    EXPECT_EQ(img[1059], 0x55);
    EXPECT_EQ(img[1062], -2);
    int changed = 0;
    for (int a = 0; a < kRegCount; ++a) changed += img[a] != -7 && a != 25 && a != 26 && a != 27;
    EXPECT_EQ(changed, 4) << "point " << r.point << " mode " << r.mode;
  }
}

// Catches: a polling cycle releasing the output while the user trims at the bar (on-line
// trimming impossible), polling repeating the message every second, a release without a retry,
// a forced output not released before a read, programming, calibration or the end, and a
// force at one device replacing the record of a force left at another.
TEST(OutputTrim, ReleasePlanForEachUseOfTheLine) {
  using R = release_reason;
  const t_forced_output none{};
  const t_forced_output trimming{true, true, false, 6400, 5, 1};
  const t_forced_output left{true, false, false, 6400, 5, 1};
  const t_forced_output told{true, false, true, 6400, 5, 1};
  struct row {
    const t_forced_output* s;
    R why;
    int addr;  // the device the line is used with next (port 5)
    int attempts;
    bool tell;
  } rows[] = {
      {&none, R::leave_bar, 1, 1, false},      {&none, R::leave_page, 1, 0, false},
      {&none, R::operation, 1, 0, false},      {&none, R::polling, 1, 0, false},
      {&none, R::trim_write, 1, 0, false},     {&none, R::program_end, 1, 0, false},
      {&trimming, R::polling, 1, 0, false},    {&trimming, R::leave_bar, 1, 2, true},
      {&trimming, R::leave_page, 1, 2, true},  {&trimming, R::operation, 1, 2, true},
      {&trimming, R::program_end, 1, 2, true}, {&trimming, R::trim_write, 1, 0, false},
      {&trimming, R::trim_write, 2, 2, true},  {&left, R::polling, 1, 2, true},
      {&told, R::polling, 1, 2, false},        {&told, R::operation, 1, 2, true},
      {&told, R::program_end, 1, 2, true},
  };
  for (const auto& r : rows) {
    const t_release_plan p = release_plan(*r.s, r.why, 5, r.addr);
    EXPECT_EQ(p.attempts, r.attempts) << "row " << &r - rows;
    EXPECT_EQ(p.tell_failure, r.tell) << "row " << &r - rows;
  }
}

}  // namespace
}  // namespace kvl
