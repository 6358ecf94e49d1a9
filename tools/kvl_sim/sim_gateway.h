#pragma once
// Serial-to-Ethernet gateways in front of the simulated bus, served from the simulator's poll
// loop beside the pseudo-terminal:
//
//  - rtu: a transparent gateway. The client's bytes are the line's bytes (RTU frames with CRC)
//    and whatever the devices put on the line comes back unchanged, faults included.
//  - mbtcp: a Modbus TCP gateway. Requests are an MBAP header (transaction, protocol 0, length,
//    unit) and a PDU; the gateway makes the RTU frame for the unit's address, picks the device's
//    answer out of what it hears on the line and returns its PDU under the request's header. No
//    usable answer within the gateway's time-out: exception 0x0B. A header it cannot take
//    (protocol other than 0, length outside 2..254) closes the connection.
//
// Each gateway serves one connection at a time; further clients wait in the listening queue and
// are taken in turn when the current one closes. Nothing here blocks: answers, wire timing and
// time-outs are queued with the time they are due.
#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "sim_bus.h"
#include "sim_control.h"

namespace kvl::sim {

enum class GatewayFraming { rtu, mbtcp };

// "[HOST:]PORT": HOST a name or an address ("[::1]" for IPv6), 127.0.0.1 when left out; PORT 0
// lets the system pick a free one.
bool parse_endpoint(const std::string& text, std::string& host, int& port, std::string& error);

// What a Modbus TCP gateway makes of the bytes it heard on the line after sending a request to
// `addr` with function `fn`: the PDU of the answer frame that ends them (right address, the
// function or its exception, a length that fits the function, a valid CRC). Bytes before that
// frame, noise or the echo of the request, are dropped. Empty when there is no such frame.
std::vector<std::uint8_t> answer_pdu(std::span<const std::uint8_t> heard, int addr, int fn);

class Gateway {
 public:
  // `now` is the simulator's clock in milliseconds; `frame_gap_ms` ends an RTU frame of unknown
  // layout, as on the pseudo-terminal.
  Gateway(GatewayFraming framing, SimBus& bus, const WireOptions& wire, int frame_gap_ms, std::function<double()> now);
  ~Gateway();
  Gateway(const Gateway&) = delete;
  Gateway& operator=(const Gateway&) = delete;

  bool listen(const std::string& endpoint, std::string& error);
  const std::string& address() const { return address_; }  // as bound: "127.0.0.1:40123"
  GatewayFraming framing() const { return framing_; }
  bool has_client() const { return client_ >= 0; }

  // The poll loop: add_pollfds before poll (it remembers the places), on_poll after it, on_time
  // whenever next_due() has come. next_due() is infinite when nothing waits for a time.
  void add_pollfds(std::vector<pollfd>& fds);
  void on_poll(const std::vector<pollfd>& fds);
  void on_time();
  double next_due() const;

 private:
  // Bytes going to the client: due from `start` (at once when char_ms is 0, else one character
  // every char_ms after it, as on the wire); the connection closes once they are out when
  // close_after is set.
  struct Outgoing {
    double start = 0;
    double char_ms = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t sent = 0;
    bool close_after = false;
  };

  Via via() const { return framing_ == GatewayFraming::rtu ? Via::tcp_rtu : Via::mbtcp; }
  void accept_client();
  void read_client();
  void drop_client();
  void queue(Outgoing o);
  void queue_rtu_reply(const Reply& r, double frame_start);
  bool next_transaction();  // mbtcp: takes one request off the input; false when none is complete
  void flush();  // sends what is due
  void pump();  // flush, and in mbtcp the next transaction once the last one is out

  GatewayFraming framing_;
  SimBus& bus_;
  const WireOptions& wire_;
  int frame_gap_ms_;
  std::function<double()> now_;
  int listen_ = -1;
  std::string address_;
  int client_ = -1;
  LineFramer framer_;  // rtu: the client's bytes on their way onto the line
  std::vector<std::uint8_t> in_;  // mbtcp: request bytes not taken yet
  std::deque<Outgoing> out_;
  bool blocked_ = false;  // the socket's send buffer was full: wait for POLLOUT
  int listen_idx_ = -1;
  int client_idx_ = -1;
};

}  // namespace kvl::sim
