/*
 * Checks typed network port entries and edits the port table. check_net_entry builds a name from
 * scheme, host and port and lets parse_port_name judge it. When the name is refused, it tries
 * again with a fixed host to tell a bad port from a bad host. add_net_port and
 * port_after_table_change look entries up through net_port_number_in, whose port number (0 for
 * none) is offset from the table index by kNetPortFirst.
 */
#include "device/net_ports.h"

#include "core/message_ids.h"
#include "modbus/port_name.h"
#include "modbus/serial_io.h"
#include "storage/net_settings.h"

namespace kvl {

namespace {

// The host as it goes into a port name: an IPv6 address in brackets.
std::string host_part(const QString& host) {
  const QString h = host.trimmed();
  // A colon marks an IPv6 address, so "fe80::1" becomes "[fe80::1]"; a host already typed with
  // brackets passes unchanged.
  if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('['))) return "[" + h.toStdString() + "]";
  return h.toStdString();
}

}  // namespace

int default_tcp_port(net_framing f) { return f == net_framing::modbus_tcp ? 502 : 4001; }

t_net_entry check_net_entry(net_framing f, const QString& host, const QString& tcp_port) {
  t_net_entry e;
  const std::string scheme = f == net_framing::modbus_tcp ? "mbtcp:" : "tcp:";
  const std::string h = host_part(host);
  const std::string port = tcp_port.trimmed().toStdString();
  // "[]" catches a host typed as empty brackets, which bracketing alone would not leave empty.
  if (h.empty() || h == "[]") {
    e.msg = kMsgNetHostEmpty;
    return e;
  }
  const t_port_name p = parse_port_name(scheme + h + ":" + port);
  if (p.kind != port_name_kind::invalid) {
    e.name = port_name_text(p);
    return e;
  }
  // parse_port_name refused the name: the port when a plain host with it is refused as well,
  // else the host.
  if (parse_port_name(scheme + "gateway:" + port).kind == port_name_kind::invalid) {
    e.msg = kMsgNetTcpPortRange;
  } else {
    e.msg = kMsgNetHostInvalid;
    e.arg = host.trimmed();
  }
  return e;
}

t_net_add add_net_port(std::vector<std::string>& ports, const std::string& name) {
  t_net_add r;
  if (const int n = net_port_number_in(ports, name); n != 0) {
    r.msg = kMsgNetPortExists;
    // This is the index of the existing entry, derived from its port number.
    r.index = n - kNetPortFirst;
    return r;
  }
  if (ports.size() >= static_cast<std::size_t>(kNetPortCount)) {
    r.msg = kMsgNetTableFull;
    return r;
  }
  // The entry is stored in the form net_port_key gives, not as the name was typed.
  ports.push_back(net_port_key(name));
  r.index = static_cast<int>(ports.size()) - 1;
  return r;
}

int port_after_table_change(int com_num, const std::vector<std::string>& before, const std::vector<std::string>& after,
                            const std::string& pick) {
  // A picked name that exists in the new table takes precedence over the old selection.
  if (!pick.empty())
    if (const int n = net_port_number_in(after, pick); n != 0) return n;
  if (!is_network_port(com_num)) return com_num;
  const auto i = static_cast<std::size_t>(com_num - kNetPortFirst);
  // The old network port number becomes an index into before; an index past its end gives 0.
  return i < before.size() ? net_port_number_in(after, before[i]) : 0;
}

}  // namespace kvl
