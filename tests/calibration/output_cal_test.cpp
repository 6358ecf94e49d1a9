// Output trimming: which registers a confirmed point records in each output mode.
#include <gtest/gtest.h>

#include "calibration/output_cal.h"

namespace kvl {
namespace {

TEST(OutputTrim, ConfirmedPointRecordsIntoTheRegistersOfItsMode) {
  static reg_image img;
  struct row {
    int point, mode, pos_reg, meas_reg;
  } rows[] = {{trim_lower, 0, 1057, 1065}, {trim_upper, 0, 1058, 1066}, {trim_lower, 1, 1051, 1053},
              {trim_upper, 1, 1052, 1054}};
  for (const auto& r : rows) {
    img.fill(-7);
    img[25] = -2;      // sign-extended 0xFFFE: kept whole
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

}  // namespace
}  // namespace kvl
