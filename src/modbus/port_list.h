#pragma once
// Logic behind the two connection selectors of the main window: the port list ("COM" + number)
// and the Modbus address list ("1" .. "247"). The widgets only show what these return.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvl {

constexpr int kModAddrMin = 1;
constexpr int kModAddrMax = 247;

// "COM" + decimal n.
std::string com_item_text(int n);

// "COM<k>" for every k = 1..count with com_avail[k-1] true, ascending.
std::vector<std::string> com_list_items(const bool* com_avail, int count);

// Item to select for port n: nullopt when the list is empty (leave the selection as it is),
// -1 when no item equals "COM" + n exactly (clear the selection), else the first matching index.
std::optional<int> select_com_index(const std::vector<std::string>& items, int n);
// The same for the item with the text `want`.
std::optional<int> select_item_index(const std::vector<std::string>& items, std::string_view want);

// Port number from a list text: 0 for a text shorter than four characters; otherwise the text
// from the fourth character on as a decimal number, 0 when it is not one or lies outside 1..256.
int com_num_from_list(std::string_view text);

// Items "1" .. "247"; item index = address - 1.
std::vector<std::string> mod_addr_items();
int mod_addr_from_index(int item_index);  // index + 1; 0 for an index outside the list
int mod_addr_index(int mod_addr);  // address - 1; -1 for an address outside 1..247

}  // namespace kvl
