/*
 * Maps between the texts shown in the two selectors and the numbers behind them. com_list_items
 * builds the port list, select_com_index and select_item_index find the entry to select, and
 * com_num_from_list reads a port number back. The address helpers translate between a list index
 * and an address. All functions are pure.
 */
#include "modbus/port_list.h"

#include <charconv>

#include "modbus/serial_io.h"

namespace kvl {

std::string com_item_text(int n) { return "COM" + std::to_string(n); }

std::vector<std::string> com_list_items(const bool* com_avail, int count) {
  std::vector<std::string> items;
  // A null array gives an empty list; otherwise com_avail must hold count entries.
  if (com_avail == nullptr) return items;
  for (int k = 1; k <= count; ++k)
    if (com_avail[k - 1]) items.push_back(com_item_text(k));
  return items;
}

std::optional<int> select_com_index(const std::vector<std::string>& items, int n) {
  return select_item_index(items, com_item_text(n));
}

std::optional<int> select_item_index(const std::vector<std::string>& items, std::string_view want) {
  if (items.empty()) return std::nullopt;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == want) return static_cast<int>(i);
  // -1, unlike nullopt, tells the caller to clear the selection.
  return -1;
}

int com_num_from_list(std::string_view text) {
  // The first three characters are not checked, so "XYZ5" gives 5. "COM" alone gives 0. "COM1x"
  // and "COM+5" also give 0, because from_chars stops early or fails. "COM12" gives 12.
  if (text.size() < 4) return 0;
  const std::string_view digits = text.substr(3);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
  return value >= 1 && value <= kComPortCount ? value : 0;
}

std::vector<std::string> mod_addr_items() {
  std::vector<std::string> items;
  items.reserve(kModAddrMax);
  for (int a = kModAddrMin; a <= kModAddrMax; ++a) items.push_back(std::to_string(a));
  return items;
}

// Index 0..246 gives addresses 1..247.
int mod_addr_from_index(int item_index) { return item_index >= 0 && item_index < kModAddrMax ? item_index + 1 : 0; }

int mod_addr_index(int mod_addr) { return mod_addr >= kModAddrMin && mod_addr <= kModAddrMax ? mod_addr - 1 : -1; }

}  // namespace kvl
