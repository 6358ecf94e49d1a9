/*
 * Checks calc_crc over the nine ASCII digits against one fixed value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "modbus/crc16.h"

TEST(Crc16, CheckValue) {
  const char* s = "123456789";
  // strlen leaves out the terminating null, so exactly nine bytes go in.
  EXPECT_EQ(kvl::calc_crc(reinterpret_cast<const std::uint8_t*>(s), std::strlen(s)), 0x4B37);
}
