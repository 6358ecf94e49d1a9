#include "device/port_select.h"

#include "storage/net_settings.h"

namespace kvl {

std::array<bool, kComPortCount> com_avail{};

std::vector<std::string> probe_com_items() {
  modb_serial.fill_com_table(com_avail.data(), kComPortCount);
  return com_list_items(com_avail.data(), kComPortCount);
}

std::vector<std::string> port_box_items() {
  std::vector<std::string> items = probe_com_items();
  for (const std::string& name : modb_serial.network_ports())
    if (!net_port_key(name).empty()) items.push_back(name);
  return items;
}

std::string port_item_text(int n) {
  if (n >= 1 && n <= kComPortCount) return com_item_text(n);
  return is_network_port(n) ? modb_serial.network_port_name(n) : std::string();
}

int port_num_of_item(std::string_view text) {
  if (const int n = com_num_from_list(text); n != 0) return n;
  return net_port_number_in(modb_serial.network_ports(), text);
}

}  // namespace kvl
