#pragma once
// Why the port list is short: which serial devices exist but cannot be opened, and what the
// user can do about it (join the group that owns the device file; close the other program).
// Data in, data out: the probe of each port (termios_port::probe_port) goes in, the problems
// come out, so every case can be checked with made-up probe results. Standard library and
// POSIX only.
#include <functional>
#include <string>
#include <vector>

#include "modbus/termios_port.h"

namespace kvl {

// A serial device that is there but does not open.
enum class port_problem_kind {
  permission,  // the user may not open it; `group` gives access ("" when unknown)
  busy,  // another program (or another instance of ours) holds it
};

struct t_port_problem {
  port_problem_kind kind = port_problem_kind::busy;
  int com_num = 0;
  std::string device;  // the device file, links resolved
  std::string group;  // permission: the group owning the device file
};

// Name of a group id ("" when the system knows none).
std::string group_name_of(unsigned gid);

// The group owning the probed device file ("" when unknown).
std::string probe_group(const t_port_probe& p, const std::function<std::string(unsigned)>& group_of = group_name_of);

// The problems of a probe, in port order: every port that exists and failed for want of
// permission or because it is in use. A device reached through several port numbers (a link in
// the ports folder and its place in the built-in table) counts once, at its first number.
// Other failures (a device without hardware behind it, a missing adapter) are no problem the
// user can act on and are left out. group_of turns a group id into its name (default:
// group_name_of).
std::vector<t_port_problem> port_problems(const std::vector<t_port_probe>& probes,
                                          const std::function<std::string(unsigned)>& group_of = group_name_of);

// True when no serial port of the probe opened.
bool no_port_available(const std::vector<t_port_probe>& probes);

// The stable names in `by_id_dir` (normally /dev/serial/by-id) that lead to `device`, sorted.
std::vector<std::string> by_id_names(const std::string& device, const std::string& by_id_dir = "/dev/serial/by-id");

}  // namespace kvl
