#include "device/port_select.h"

namespace kvl {

std::array<bool, kComPortCount> com_avail{};

std::vector<std::string> probe_com_items() {
  modb_serial.fill_com_table(com_avail.data(), kComPortCount);
  return com_list_items(com_avail.data(), kComPortCount);
}

}  // namespace kvl
