#pragma once
// Adding and removing network ports (the network port dialog's logic): what the user typed for a
// new port checked and turned into its name, the table edited, and the port selection after the
// table changed. The table itself is modb_serial's (see net_settings.h for how it is stored).
#include <QString>
#include <string>
#include <vector>

namespace kvl {

// How requests reach the devices behind a gateway.
enum class net_framing {
  rtu_over_tcp,  // "tcp:HOST:PORT": the RTU frames as they are, through a transparent gateway
  modbus_tcp,  // "mbtcp:HOST:PORT": Modbus TCP to a gateway that puts the requests on its line
};

// The TCP port a gateway of this kind usually listens on: 502 (the Modbus TCP port) and 4001
// (the first data port of common serial device servers).
int default_tcp_port(net_framing f);

// A new network port as typed: the name to add, or why there is none.
struct t_net_entry {
  std::string name;  // "mbtcp:10.0.0.5:502"; empty when refused
  int msg = 0;  // message explaining the refusal (kMsgNet...), 0 when accepted
  QString arg;  // its %1
};

// Checks a new port: the host (leading and trailing blanks dropped; an IPv6 address may be
// typed with or without its brackets) and the TCP port text, as parse_port_name reads the name
// made of them. Refusals: no host, a TCP port that is not a number 1..65535, a host that is no
// name or address.
t_net_entry check_net_entry(net_framing f, const QString& host, const QString& tcp_port);

// Outcome of adding a name to a table.
struct t_net_add {
  int msg = 0;  // 0: added; kMsgNetPortExists or kMsgNetTableFull otherwise
  int index = -1;  // the entry of the name (the one already there when it exists), -1 when full
};

// Appends the name (a network port name as check_net_entry gives it) unless the table already
// names that port or holds kNetPortCount entries.
t_net_add add_net_port(std::vector<std::string>& ports, const std::string& name);

// The selected port number after the network table changed from `before` to `after`: the port
// named by `pick` when it is in the new table; otherwise a network port selected before keeps its
// selection by name, or 0 when it was removed; a serial port number stays.
int port_after_table_change(int com_num, const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::string& pick);

}  // namespace kvl
