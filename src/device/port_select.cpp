/*
 * Builds the main window's port box. Probing the serial ports fills com_avail and com_probe,
 * network ports are added unprobed, and two lookups convert between an item's text and its port
 * number.
 */
#include "device/port_select.h"

#include "storage/net_settings.h"

namespace kvl {

std::array<bool, kComPortCount> com_avail{};
std::vector<t_port_probe> com_probe;

std::vector<std::string> probe_com_items() {
  com_probe = modb_serial.probe_ports(kComPortCount);
  for (int k = 1; k <= kComPortCount; ++k)
    com_avail[static_cast<std::size_t>(k - 1)] = com_probe[static_cast<std::size_t>(k - 1)].available;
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
  // A COM item is tried first. Zero means the text is not a COM item, so the network table
  // decides.
  if (const int n = com_num_from_list(text); n != 0) return n;
  return net_port_number_in(modb_serial.network_ports(), text);
}

}  // namespace kvl
