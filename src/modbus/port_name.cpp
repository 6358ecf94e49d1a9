/*
 * Reads the port name a user types into a t_port_name and writes one back as text. parse_port_name
 * tries the prefixes in a fixed order: "tcp:", "mbtcp:", an absolute path, then "COM". The network
 * forms go to network(), which splits HOST and PORT. Every refusal leaves kind invalid and fills
 * only error. port_name_text reverses the parse, putting brackets around any host that contains a
 * colon so the text parses again.
 */
#include "modbus/port_name.h"

#include <cctype>

#include "modbus/termios_port.h"  // kComPortCount

namespace kvl {

namespace {

// Decimal number without sign or leading zero within [lo, hi]; -1 otherwise.
int small_number(std::string_view s, int lo, int hi) {
  // The six-digit cap keeps v within int (at most 999999). "05" is refused for its leading zero.
  // "0" passes that check but lies below lo when lo is 1. "+5" fails the digit check.
  if (s.empty() || s.size() > 6 || (s.size() > 1 && s[0] == '0')) return -1;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi ? v : -1;
}

// prefix must be lowercase: only s is folded, so "TcP:" matches "tcp:".
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

bool host_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '.' || c == '_'; }

t_port_name refuse(std::string why) {
  t_port_name p;
  p.error = std::move(why);
  return p;
}

// Bracketed: "[::1]:502" gives close 4, host "::1" and port "502". "[::1]:" gets past the bracket
// check with an empty port, which small_number then refuses. Unbracketed input splits at the last
// colon, so "a:1:2" gives host "a:1", which host_char refuses along with the IPv6 hint.
t_port_name network(port_name_kind kind, std::string_view scheme, std::string_view rest) {
  const std::string form = std::string(scheme) + ":HOST:PORT";
  std::string_view host;
  std::string_view port;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
      return refuse("malformed address in brackets; expected " + form);
    host = rest.substr(1, close - 1);
    port = rest.substr(close + 2);
    if (host.empty()) return refuse("no host before the port; expected " + form);
    for (char c : host)
      if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
        return refuse("not an IPv6 address in brackets: " + std::string(host));
  } else {
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return refuse("no port number; expected " + form);
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (host.empty()) return refuse("no host before the port; expected " + form);
    for (char c : host)
      if (!host_char(c)) return refuse("not a host name: " + std::string(host) + " (an IPv6 address goes in brackets)");
  }
  const int n = small_number(port, 1, 65535);
  if (n < 0) return refuse("not a TCP port number 1..65535: " + std::string(port));
  t_port_name p;
  p.kind = kind;
  p.host = std::string(host);
  p.tcp_port = n;
  return p;
}

}  // namespace

t_port_name parse_port_name(std::string_view text) {
  if (text.empty()) return refuse("empty port name");
  // The network prefixes are tried before "com", and "mbtcp:" does not begin with "tcp:", so the
  // two never collide.
  if (starts_with_nocase(text, "tcp:")) return network(port_name_kind::tcp, "tcp", text.substr(4));
  if (starts_with_nocase(text, "mbtcp:")) return network(port_name_kind::mbtcp, "mbtcp", text.substr(6));
  if (text[0] == '/') {
    // "/" alone and paths ending in '/', such as "/dev/", are refused.
    if (text.size() == 1 || text.back() == '/') return refuse("not a device path: " + std::string(text));
    t_port_name p;
    p.kind = port_name_kind::path;
    p.path = std::string(text);
    return p;
  }
  if (starts_with_nocase(text, "com")) {
    // "com5" is accepted in any letter case. "COM05" is refused, and so is any number above
    // kComPortCount.
    const int n = small_number(text.substr(3), 1, kComPortCount);
    if (n < 0) return refuse("not a port COM1..COM" + std::to_string(kComPortCount) + ": " + std::string(text));
    t_port_name p;
    p.kind = port_name_kind::com;
    p.com_num = n;
    return p;
  }
  return refuse("unknown port name: " + std::string(text) +
                " (use COMn, a device path such as /dev/ttyUSB0, tcp:HOST:PORT or mbtcp:HOST:PORT)");
}

std::string port_name_text(const t_port_name& p) {
  // Brackets let an IPv6 host round-trip: host "::1" with port 4001 gives "tcp:[::1]:4001".
  const auto host = [&p] { return p.host.find(':') != std::string::npos ? "[" + p.host + "]" : p.host; };
  switch (p.kind) {
    case port_name_kind::com:
      return "COM" + std::to_string(p.com_num);
    case port_name_kind::path:
      return p.path;
    case port_name_kind::tcp:
      return "tcp:" + host() + ":" + std::to_string(p.tcp_port);
    case port_name_kind::mbtcp:
      return "mbtcp:" + host() + ":" + std::to_string(p.tcp_port);
    // An invalid name gives "".
    case port_name_kind::invalid:
      break;
  }
  return {};
}

}  // namespace kvl
