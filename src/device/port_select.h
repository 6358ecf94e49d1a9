#pragma once
// The port list of the main window: which port numbers can be opened now.
#include <array>
#include <string>
#include <vector>

#include "modbus/port_list.h"
#include "modbus/serial_io.h"

namespace kvl {

// Entry k - 1: port k could be opened at the last probe.
extern std::array<bool, kComPortCount> com_avail;

// Probes ports 1 .. 256 with modb_serial (its own port is closed first) into com_avail and
// returns the list items "COM" + k of the ports that opened, ascending.
std::vector<std::string> probe_com_items();

}  // namespace kvl
