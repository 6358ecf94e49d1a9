#include "sim_gateway.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace kvl::sim {

namespace {

constexpr std::size_t kMbapHeader = 7;  // transaction, protocol, length (2 bytes each), unit
constexpr int kMbapMinLength = 2;  // unit and function code
constexpr int kMbapMaxLength = 254;  // unit and a PDU of at most 253 bytes
constexpr std::size_t kMaxPendingInput = 64 * 1024;  // a gateway's request buffer
constexpr int kExcGatewayTargetFailed = 0x0B;
constexpr std::size_t kBlockAnswerLength = 2 + 2 * 64 + 2;  // function 200: 64 registers

void cut_connection(std::vector<std::uint8_t>& bytes, int keep) {
  const std::size_t n =
      keep < 0 ? std::max<std::size_t>(1, bytes.size() / 2) : std::min(bytes.size(), static_cast<std::size_t>(keep));
  bytes.resize(n);
}

}  // namespace

bool parse_endpoint(const std::string& text, std::string& host, int& port, std::string& error) {
  std::string port_text = text;
  host = "127.0.0.1";
  if (!text.empty() && text[0] == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':') {
      error = "expected [ADDRESS]:PORT: " + text;
      return false;
    }
    host = text.substr(1, close - 1);
    port_text = text.substr(close + 2);
  } else if (const auto colon = text.find(':'); colon != std::string::npos) {
    if (text.find(':', colon + 1) != std::string::npos) {
      error = "an IPv6 address goes in brackets: [" + text.substr(0, text.rfind(':')) + "]:PORT";
      return false;
    }
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  if (host.empty() || !parse_int(port_text, port) || port < 0 || port > 65535) {
    error = "expected [HOST:]PORT with a port 0..65535: " + text;
    return false;
  }
  return true;
}

std::vector<std::uint8_t> answer_pdu(std::span<const std::uint8_t> heard, int addr, int fn) {
  for (std::size_t k = 0; k + 5 <= heard.size(); ++k) {
    if (heard[k] != addr) continue;
    const int f = heard[k + 1];
    const std::size_t rest = heard.size() - k;
    // The answer's length from its function. Function 200 has bit 7 set already, so its
    // exception answer carries the same code: both lengths are tried.
    std::size_t len = 0;
    if (f == fn) {
      len = rest;  // a function of no known layout: the CRC decides
      if (fn == 3) len = 5 + static_cast<std::size_t>(heard[k + 2]);
      if (fn == 16) len = 8;
      if (fn == 200) len = kBlockAnswerLength;
    }
    if (len != rest && f == (fn | 0x80)) len = 5;
    if (len != rest || !crc_ok(heard.subspan(k))) continue;
    return {heard.begin() + static_cast<std::ptrdiff_t>(k) + 1, heard.end() - 2};
  }
  return {};
}

Gateway::Gateway(GatewayFraming framing, SimBus& bus, const WireOptions& wire, int frame_gap_ms,
                 std::function<double()> now)
    : framing_(framing), bus_(bus), wire_(wire), frame_gap_ms_(frame_gap_ms), now_(std::move(now)) {}

Gateway::~Gateway() {
  if (client_ >= 0) ::close(client_);
  if (listen_ >= 0) ::close(listen_);
}

bool Gateway::listen(const std::string& endpoint, std::string& error) {
  std::string host;
  int port = 0;
  if (!parse_endpoint(endpoint, host, port, error)) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string port_text = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.c_str(), port_text.c_str(), &hints, &found); rc != 0) {
    error = "cannot resolve " + host + ": " + gai_strerror(rc);
    return false;
  }
  std::string why = "no address";
  for (addrinfo* a = found; a && listen_ < 0; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 8) == 0) {
      listen_ = fd;
    } else {
      why = std::strerror(errno);
      ::close(fd);
    }
  }
  ::freeaddrinfo(found);
  if (listen_ < 0) {
    error = "cannot listen on " + endpoint + ": " + why;
    return false;
  }
  sockaddr_storage sa{};
  socklen_t len = sizeof sa;
  char name[NI_MAXHOST];
  char serv[NI_MAXSERV];
  if (::getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
      ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), len, name, sizeof name, serv, sizeof serv,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    error = "cannot read the bound address of " + endpoint;
    return false;
  }
  address_ = sa.ss_family == AF_INET6 ? "[" + std::string(name) + "]:" + serv : std::string(name) + ":" + serv;
  return true;
}

void Gateway::add_pollfds(std::vector<pollfd>& fds) {
  listen_idx_ = client_idx_ = -1;
  if (client_ >= 0) {
    client_idx_ = static_cast<int>(fds.size());
    fds.push_back({client_, static_cast<short>(POLLIN | (blocked_ ? POLLOUT : 0)), 0});
  } else if (listen_ >= 0) {
    // One connection at a time: the next waits in the listening queue until this one is over.
    listen_idx_ = static_cast<int>(fds.size());
    fds.push_back({listen_, POLLIN, 0});
  }
}

void Gateway::on_poll(const std::vector<pollfd>& fds) {
  if (client_idx_ >= 0 && client_ >= 0) {
    const short re = fds[static_cast<std::size_t>(client_idx_)].revents;
    if (re & POLLOUT) blocked_ = false;
    if (re & (POLLIN | POLLHUP | POLLERR)) read_client();
  } else if (listen_idx_ >= 0 && (fds[static_cast<std::size_t>(listen_idx_)].revents & POLLIN)) {
    accept_client();
  }
  listen_idx_ = client_idx_ = -1;
  pump();
}

void Gateway::accept_client() {
  const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  if (bus_.refuse_connection()) {
    const linger reset{1, 0};  // closing now sends a reset
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return;
  }
  const int one = 1;  // answers, and wire-timed characters, go out as they are due
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  client_ = fd;
  framer_ = LineFramer{};
  in_.clear();
  out_.clear();
  blocked_ = false;
}

void Gateway::drop_client() {
  if (client_ < 0) return;
  // Bytes the client left on the line end there as the line goes quiet; their answer has nobody
  // to go to.
  if (!framer_.rx.empty()) bus_.line_idle(framer_, static_cast<std::int64_t>(now_()), via());
  ::shutdown(client_, SHUT_WR);
  std::uint8_t sink[1024];
  while (::read(client_, sink, sizeof sink) > 0) {
  }
  ::close(client_);
  client_ = -1;
  framer_ = LineFramer{};
  in_.clear();
  out_.clear();
  blocked_ = false;
}

void Gateway::read_client() {
  std::uint8_t buf[4096];
  while (client_ >= 0) {
    const ssize_t n = ::read(client_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      drop_client();  // gone, maybe mid-request: what it sent so far changes nothing
      return;
    }
    const std::span<const std::uint8_t> data(buf, static_cast<std::size_t>(n));
    if (framing_ == GatewayFraming::mbtcp) {
      // Requests that came whole are taken before a close that may follow them.
      in_.insert(in_.end(), data.begin(), data.end());
      pump();
      if (in_.size() > kMaxPendingInput) drop_client();
      continue;
    }
    const double now = now_();
    const double since = framer_.rx.empty() ? now : static_cast<double>(framer_.since);
    for (const Reply& r : bus_.feed(framer_, data, static_cast<std::int64_t>(now), via())) queue_rtu_reply(r, since);
  }
}

void Gateway::queue(Outgoing o) {
  if (!out_.empty()) {  // one answer after the other, as on the line
    const Outgoing& prev = out_.back();
    o.start = std::max(o.start, prev.start + static_cast<double>(prev.bytes.size()) * prev.char_ms);
  }
  out_.push_back(std::move(o));
}

void Gateway::queue_rtu_reply(const Reply& r, double frame_start) {
  const double now = now_();
  Outgoing o;
  o.start = now;
  if (r.vanish) {  // the line the request came on goes away: here, the connection
    o.close_after = true;
    queue(std::move(o));
    return;
  }
  if (r.bytes.empty()) return;
  if (wire_.timing) {
    // The request took its time on the wire before the device could see its end; the answer
    // comes a character at a time.
    o.start = std::max(now, frame_start + static_cast<double>(r.request_len) * wire_.char_ms);
    o.char_ms = wire_.char_ms;
  }
  o.start += wire_.delay_ms;
  o.bytes = r.bytes;
  if (r.close_mid_answer) {
    cut_connection(o.bytes, r.close_keep);
    o.close_after = true;
  }
  queue(std::move(o));
}

bool Gateway::next_transaction() {
  if (in_.size() < kMbapHeader) return false;
  const int tid = (in_[0] << 8) | in_[1];
  const int protocol = (in_[2] << 8) | in_[3];
  const int length = (in_[4] << 8) | in_[5];
  if (protocol != 0 || length < kMbapMinLength || length > kMbapMaxLength) {
    drop_client();  // not Modbus TCP, or out of step with the client: a gateway hangs up
    return false;
  }
  if (in_.size() < 6 + static_cast<std::size_t>(length)) return false;
  std::vector<std::uint8_t> frame(in_.begin() + 6, in_.begin() + 6 + length);  // unit, PDU
  in_.erase(in_.begin(), in_.begin() + 6 + length);
  const int unit = frame[0];
  const int fn = frame[1];
  append_crc(frame);

  const double now = now_();
  const Reply r = bus_.handle_frame(frame, static_cast<std::int64_t>(now), Via::mbtcp);
  if (unit == 0) return true;  // a broadcast: no device answers, the gateway returns nothing
  Outgoing o;
  o.start = now;
  if (r.vanish) {
    o.close_after = true;
    queue(std::move(o));
    return true;
  }
  // The gateway sends the RTU request, then waits for the answer on the line: the serial time of
  // both with wire timing, the device's delay, at most its own time-out.
  const double request_ms = wire_.timing ? static_cast<double>(frame.size()) * wire_.char_ms : 0.0;
  const double answer_ms = wire_.timing ? static_cast<double>(r.bytes.size()) * wire_.char_ms : 0.0;
  const double deadline = now + request_ms + wire_.gateway_timeout_ms;
  std::vector<std::uint8_t> pdu = answer_pdu(r.bytes, unit, fn);
  o.start = now + request_ms + wire_.delay_ms + answer_ms;
  if (pdu.empty() || o.start > deadline) {
    pdu = {static_cast<std::uint8_t>(fn | 0x80), static_cast<std::uint8_t>(kExcGatewayTargetFailed)};
    o.start = deadline;
  }
  const std::size_t len = pdu.size() + 1;
  o.bytes = {
      static_cast<std::uint8_t>(tid >> 8), static_cast<std::uint8_t>(tid), 0, 0, static_cast<std::uint8_t>(len >> 8),
      static_cast<std::uint8_t>(len),      static_cast<std::uint8_t>(unit)};
  o.bytes.insert(o.bytes.end(), pdu.begin(), pdu.end());
  if (r.close_mid_answer) {
    cut_connection(o.bytes, r.close_keep);
    o.close_after = true;
  }
  queue(std::move(o));
  return true;
}

void Gateway::flush() {
  while (client_ >= 0 && !out_.empty()) {
    Outgoing& o = out_.front();
    const double now = now_();
    if (now < o.start) return;
    std::size_t due = o.bytes.size();
    if (o.char_ms > 0) due = std::min(due, static_cast<std::size_t>(std::floor((now - o.start) / o.char_ms)));
    if (due > o.sent) {
      const ssize_t n = ::send(client_, o.bytes.data() + o.sent, due - o.sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        blocked_ = true;
        return;
      }
      if (n < 0) {
        drop_client();
        return;
      }
      o.sent += static_cast<std::size_t>(n);
      if (o.sent < due) {
        blocked_ = true;
        return;
      }
    }
    if (o.sent < o.bytes.size()) return;  // more characters to come
    const bool close = o.close_after;
    out_.pop_front();
    if (close) {
      drop_client();
      return;
    }
  }
}

void Gateway::pump() {
  for (;;) {
    flush();
    // Modbus TCP: one transaction at a time; the next request waits until this answer is out.
    if (client_ < 0 || framing_ != GatewayFraming::mbtcp || !out_.empty() || blocked_) return;
    if (!next_transaction()) return;
  }
}

void Gateway::on_time() {
  if (client_ >= 0 && framing_ == GatewayFraming::rtu && !framer_.rx.empty()) {
    const auto now_ms = static_cast<std::int64_t>(now_());
    if (now_ms - framer_.since >= frame_gap_ms_) {
      const auto since = static_cast<double>(framer_.since);
      for (const Reply& r : bus_.line_idle(framer_, now_ms, via())) queue_rtu_reply(r, since);
    }
  }
  pump();
}

double Gateway::next_due() const {
  double due = std::numeric_limits<double>::infinity();
  if (client_ < 0) return due;
  if (framing_ == GatewayFraming::rtu && !framer_.rx.empty()) due = static_cast<double>(framer_.since + frame_gap_ms_);
  if (!out_.empty() && !blocked_) {
    const Outgoing& o = out_.front();
    due = std::min(due, o.char_ms > 0 ? o.start + static_cast<double>(o.sent + 1) * o.char_ms : o.start);
  }
  return due;
}

}  // namespace kvl::sim
