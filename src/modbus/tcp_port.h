#pragma once
// A TCP connection as a byte port: the link to a serial-to-Ethernet gateway, which carries the
// bytes of the serial line (RTU frames, rtu_framing) or translates Modbus TCP (mbtcp_framing).
//
// The host is a name (resolved with getaddrinfo; its addresses are tried in turn), an IPv4
// address or an IPv6 address (without brackets). The connect waits at most the connect time-out;
// open() connects again. The link has no line timing of its own: no time per character, no quiet
// time before a request. The answer time-out is the network's (t_net_timeouts::answer_ms) plus
// the time the request and the answer take on the gateway's serial line.
//
// A connection the far end ends (end of stream, reset, error) is lost: wait_readable reports it,
// and purge fails on it, so the next transaction connects again.
#include <cstdint>
#include <span>
#include <string>

#include "modbus/byte_port.h"

namespace kvl {

// Time-outs of network ports. A gateway adds the network's delay and its own queueing to the
// serial line's time, so the answer time-out is not computed from the baud rate alone.
struct t_net_timeouts {
  int connect_ms = 3000;  // establishing the TCP connection
  int answer_ms = 1000;  // added to the line time of the request and answer at the line's baud rate
};

// Answer time-out of a network port in ms: answer_ms plus the time sent + expected characters
// take at the baud rate of baud_idx (11 bits a character, rounded up); answer_ms alone for a baud
// index outside 0..6.
int net_answer_timeout_ms(int sent, int expected, int baud_idx, int answer_ms);

class tcp_port final : public byte_port {
 public:
  tcp_port() = default;
  ~tcp_port() override;
  tcp_port(const tcp_port&) = delete;
  tcp_port& operator=(const tcp_port&) = delete;

  // Connects to host:port (1..65535). baud_idx is the baud index of the gateway's serial line
  // (0..6), for the answer time-out. The values are remembered even when the connect fails.
  bool open(const std::string& host, int port, int baud_idx);
  // Connects again to the remembered host and port.
  bool open() override;
  void close() override;
  bool is_open() const override { return fd_ >= 0; }

  // Waits up to 10 ms for room in the socket's send buffer (no_room when none came: nothing
  // was written), then sends; the rest of a partial send gets until the answer time-out. A
  // connection that has gone refuses.
  port_write write(std::span<const std::uint8_t> data) override;
  // Input waiting: readable. End of stream, reset or error with nothing left to read: lost.
  port_wake wait_readable(long long now_us, long long deadline_us) override;
  // -1 at the end of the stream and on an error.
  int read(std::span<std::uint8_t> buf) override;
  // Reads away what is waiting, without waiting. False when the connection has ended (or is
  // closed).
  bool purge() override;

  int char_time_us() const override { return 0; }
  int frame_silence_us() const override { return 0; }
  int answer_timeout_ms(int sent, int expected) const override {
    return net_answer_timeout_ms(sent, expected, baud_idx_, timeouts_.answer_ms);
  }
  int last_error() const override { return last_err_; }

  void set_timeouts(const t_net_timeouts& t) { timeouts_ = t; }
  const t_net_timeouts& timeouts() const { return timeouts_; }
  void set_baud_index(int baud_idx) { baud_idx_ = baud_idx; }
  int baud_index() const { return baud_idx_; }
  const std::string& host() const { return host_; }
  int port_number() const { return port_; }

  // Why the last open failed (none when it succeeded) and the system's error number (0 when
  // there is none, as for a host name that does not resolve).
  port_fault last_fault() const { return fault_; }
  int last_fault_errno() const { return fault_errno_; }

 private:
  void fail(port_fault f, int err);

  int fd_ = -1;
  std::string host_;
  int port_ = 0;
  int baud_idx_ = 0;
  t_net_timeouts timeouts_;
  int last_err_ = 0;
  port_fault fault_ = port_fault::none;
  int fault_errno_ = 0;
};

}  // namespace kvl
