#pragma once
// The port list of the main window: which port numbers can be opened now.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/port_list.h"
#include "modbus/serial_io.h"

namespace kvl {

// Entry k - 1: port k could be opened at the last probe.
extern std::array<bool, kComPortCount> com_avail;

// What the last probe found of each port 1 .. 256 (entry k - 1: port k).
extern std::vector<t_port_probe> com_probe;

// Probes ports 1 .. 256 with modb_serial (its own port is closed first) into com_avail and
// com_probe and returns the list items "COM" + k of the ports that opened, ascending.
std::vector<std::string> probe_com_items();

// The items of the port box: probe_com_items(), then the names of modb_serial's network ports
// in table order. Network ports are not probed: trying a connection to each gateway would keep
// the list from opening for seconds, and a gateway that is down now may be up at the read.
std::vector<std::string> port_box_items();
// The port box item of port number n: "COM" + n for a serial port, the table's name for a
// network port number; "" for a number that names no port.
std::string port_item_text(int n);
// The port number of a port box item: n for "COMn" (1..256), the network number of a name in
// modb_serial's table, 0 for anything else.
int port_num_of_item(std::string_view text);

}  // namespace kvl
