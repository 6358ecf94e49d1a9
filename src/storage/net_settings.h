#pragma once
// The network ports among the program settings: the user's network port table (names
// "tcp:HOST:PORT" and "mbtcp:HOST:PORT" as parse_port_name reads them), which of them is
// selected, and the network time-outs.
//
// They are kept in fields of the settings payload that older versions write empty and ignore
// (settings.h), so an older version reading a newer file sees no network port and, while a
// network port is selected, port number 0 ("none"):
//
//   field 8   name of the selected network port; empty when a serial port (or none) is selected
//   field 9   the network port names in table order, separated by ","; empty when there are none
//   field 10  connect time-out in ms; empty for the default
//   field 11  answer time-out in ms; empty for the default
//
// Defaults are written as empty fields: the settings of a user without network ports keep the
// old layout byte for byte. The selection is stored by name, not by number, because a port's
// number is its place in the table and moves when an earlier entry is removed.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/serial_io.h"

namespace kvl {

// Bounds of the network time-outs (ms), for the dialog and for reading a settings file.
constexpr int kNetConnectMsMin = 100;
constexpr int kNetConnectMsMax = 30000;
constexpr int kNetAnswerMsMin = 20;
constexpr int kNetAnswerMsMax = 10000;

// The network part of the settings: what modb_serial's network port table is set to.
struct t_net_setup {
  std::vector<std::string> ports;  // entry i is port number kNetPortFirst + i
  t_net_timeouts timeouts;
};

// The form in which the table keeps a network port name (parse_port_name's written-back text:
// "mbtcp:10.0.0.5:502", "tcp:[::1]:4001"); "" for a text that names no network port.
std::string net_port_key(std::string_view name);

// kNetPortFirst + i for the first entry i that names the same port as `name` (compared in
// their net_port_key forms); 0 when none does or `name` is no network port name.
int net_port_number_in(const std::vector<std::string>& ports, std::string_view name);

// The four network fields of a settings payload, without separators.
struct t_net_fields {
  QString selected;  // field 8
  QString ports;  // field 9
  QString connect_ms;  // field 10
  QString answer_ms;  // field 11
};

// The fields for this table with port number com_num selected. Entries that are no network
// port name, and repeats of an earlier entry, are left out; the selected name is written only
// when com_num is a network number whose entry is written.
t_net_fields net_fields_of(const t_net_setup& net, int com_num);

// The network part read back from its fields, whatever they hold: entries that are no network
// port name and repeats are dropped, at most kNetPortCount entries are kept, a time-out that is
// missing, not a number or outside its bounds is the default. *selected_num := the number of
// the selected port in the table read, 0 when field 8 names none of its entries.
t_net_setup net_setup_of(const t_net_fields& f, int* selected_num);

}  // namespace kvl
