// The port list: which port numbers can be opened now.
#include <gtest/gtest.h>

#include <algorithm>

#include "device/port_select.h"
#include "device_fixture.h"

namespace kvl::test {
namespace {

bool has(const std::vector<std::string>& items, const std::string& s) {
  return std::find(items.begin(), items.end(), s) != items.end();
}

class PortSelect : public DeviceSimTest {};

TEST_F(PortSelect, ListsTheLinkedPortAndDropsItWhenItVanishes) {
  start_sim({"addr=1,model=QOR21"});
  std::vector<std::string> items = probe_com_items();
  EXPECT_TRUE(has(items, "COM5"));
  EXPECT_TRUE(com_avail[4]);
  EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    return com_num_from_list(a) < com_num_from_list(b);
  }));

  // The program's own open port is closed first, so it is found as well.
  ASSERT_TRUE(modb_serial.setup_port(kCom, 2, 2));
  items = probe_com_items();
  EXPECT_FALSE(modb_serial.is_open());
  EXPECT_TRUE(has(items, "COM5"));

  ASSERT_TRUE(sim_.vanish());
  items = probe_com_items();
  EXPECT_FALSE(has(items, "COM5"));
  EXPECT_FALSE(com_avail[4]);
}

TEST_F(PortSelect, PortHeldByAnotherProgramIsLeftOut) {
  start_sim({"addr=1,model=QOR21"});
  // Another master holds the line exclusively.
  TModbSerial other;
  other.set_ports_dir(modb_serial.ports_dir());
  ASSERT_TRUE(other.setup_port(kCom, 2, 2));
  EXPECT_FALSE(has(probe_com_items(), "COM5"));
  other.close_com();
  EXPECT_TRUE(has(probe_com_items(), "COM5"));
}

}  // namespace
}  // namespace kvl::test
