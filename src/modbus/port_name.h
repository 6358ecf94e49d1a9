#pragma once
// Names of a port as a user writes them on a command line or in a setting: "COMn" as the
// windows list them, a device path ("/dev/ttyUSB0", "/dev/serial/by-id/..."), and the network
// forms "tcp:HOST:PORT" (serial bytes carried over TCP) and "mbtcp:HOST:PORT" (Modbus TCP).
// Standard library only.
#include <string>
#include <string_view>

namespace kvl {

enum class port_name_kind {
  invalid,  // `error` says why
  com,  // "COMn": com_num 1 .. 256
  path,  // an absolute device path
  tcp,  // "tcp:HOST:PORT": host, tcp_port 1 .. 65535
  mbtcp,  // "mbtcp:HOST:PORT"
};

struct t_port_name {
  port_name_kind kind = port_name_kind::invalid;
  int com_num = 0;
  std::string path;
  std::string host;  // without the brackets of "[::1]"
  int tcp_port = 0;
  std::string error;  // why the name was refused (invalid only)
};

// Reads a port name. "COM" is taken in any letter case, with a decimal number 1 .. 256 and no
// leading zero. A path must be absolute. HOST is a name, an IPv4 address or an IPv6 address in
// brackets ("tcp:[::1]:4001").
t_port_name parse_port_name(std::string_view text);

// The name written back the way parse_port_name reads it ("COM5", the path, "tcp:host:4001").
std::string port_name_text(const t_port_name& p);

}  // namespace kvl
