#pragma once
// The simulated bus: devices at their addresses, framing of the byte stream from the master,
// the answers with their faults, and the request log.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim_device.h"

namespace kvl::sim {

// Whole text as an integer (decimal, or 0x.. hexadecimal); false when anything is left over.
bool parse_int(const std::string& s, int& out);

// --- frames ---------------------------------------------------------------------------------

// Appends the two CRC bytes (low byte first) to a frame.
void append_crc(std::vector<std::uint8_t>& frame);
bool crc_ok(std::span<const std::uint8_t> frame);
// Length of a request with this start (address, function, ...), 0 when it cannot be known yet,
// -1 when the function has no fixed layout (the frame ends with a pause on the line).
int request_length(std::span<const std::uint8_t> head);

// --- faults ---------------------------------------------------------------------------------

// close_mid_answer and refuse are faults of the TCP gateways (sim_gateway.h): close_mid_answer
// matches only requests that came through one, refuse never matches a request but the next
// connections to a gateway.
enum class FaultKind { none, silence, bad_crc, noise, echo, exception, truncate, vanish, close_mid_answer, refuse };

const char* fault_name(FaultKind k);

struct FaultRule {
  FaultKind kind = FaultKind::none;
  int arg = 0;  // noise: byte count; exception: code; truncate: bytes cut off the end;
                // close_mid_answer: bytes of the answer sent before the close (-1: half)
  int after = 0;  // the rule lets this many matching requests pass first
  int count = -1;  // applies to this many requests, then expires (-1: for ever)
  int fn = 0;  // only requests with this function code (0: any)
  int reg = -1;  // only requests whose register range holds this register (-1: any)
  int seen = 0;  // matching requests so far
  int applied = 0;  // requests the fault was applied to
};

// "silence", "bad_crc 0", "noise 5 count=2", "exception 4 fn=16", "truncate 3",
// "stop_after 10" (silence after=10), "vanish after=3", "close_mid_answer 4", "refuse count=2".
// Returns false with a message on error.
bool parse_fault(const std::vector<std::string>& words, FaultRule& rule, std::string& error);
std::string describe_fault(const FaultRule& rule);

// --- the log --------------------------------------------------------------------------------

// Where a request came from: the pseudo-terminal, or one of the TCP gateways.
enum class Via { line, tcp_rtu, mbtcp };
const char* via_name(Via v);  // "line", "tcp-rtu", "mbtcp"

struct LogEntry {
  int seq = 0;
  std::int64_t t_ms = 0;
  int addr = 0;
  int fn = 0;
  int start = 0;
  int count = 0;
  std::vector<int> values;  // written values (function 16), as unsigned 16-bit words
  std::string result;  // ok, exception:N, silence, bad_crc, noise, echo, truncate, vanish,
                       // no_device, broadcast, bad_request_crc, garbage, close_mid_answer
  Via via = Via::line;  // written as " via=tcp-rtu" / " via=mbtcp" at the end; nothing for the line
};

std::string format_log_entry(const LogEntry& e);

// --- the bus --------------------------------------------------------------------------------

struct Reply {
  std::vector<std::uint8_t> bytes;  // what goes on the line (may be empty)
  bool vanish = false;  // close the line instead of answering
  std::size_t request_len = 0;  // length of the request, for wire timing
  bool close_mid_answer = false;  // gateway fault: part of the answer, then the connection closes
  int close_keep = -1;  // bytes of the answer that go out first (-1: half)
};

// Framing state of one byte stream onto the bus: the bytes of a request not complete yet and
// when the first of them came. The bus has one for its pseudo-terminal; a transparent TCP
// gateway keeps one per connection, so two masters never mix halves of their frames.
struct LineFramer {
  std::vector<std::uint8_t> rx;
  std::int64_t since = 0;
};

class SimBus {
 public:
  // Adds a device; false when its address is taken.
  bool add_device(const DeviceConfig& cfg, std::string* error = nullptr);
  bool add_device(std::unique_ptr<SimDevice> dev, std::string* error = nullptr);
  bool remove_device(int addr);
  SimDevice* device(int addr);
  std::vector<int> addresses() const;

  // Faults by address (0: every device).
  void add_fault(int addr, const FaultRule& rule);
  void clear_faults(int addr);
  std::vector<std::pair<int, FaultRule>> faults() const;

  // Bytes from the master. Complete requests are answered; replies come back in order.
  std::vector<Reply> feed(std::span<const std::uint8_t> data, std::int64_t now_ms) {
    return feed(line_, data, now_ms, Via::line);
  }
  std::vector<Reply> feed(LineFramer& framer, std::span<const std::uint8_t> data, std::int64_t now_ms, Via via);
  // The line has been quiet for a frame gap: ends a frame of unknown layout or drops a partial one.
  std::vector<Reply> line_idle(std::int64_t now_ms) { return line_idle(line_, now_ms, Via::line); }
  std::vector<Reply> line_idle(LineFramer& framer, std::int64_t now_ms, Via via);
  bool has_partial() const { return !line_.rx.empty(); }
  std::int64_t partial_since() const { return line_.since; }

  // One complete request frame (CRC included).
  Reply handle_frame(std::span<const std::uint8_t> frame, std::int64_t now_ms, Via via = Via::line);

  // A gateway takes a new connection: true when a refuse rule says to reset it.
  bool refuse_connection();

  const std::vector<LogEntry>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  std::int64_t requests() const { return seq_; }

 private:
  struct Node {
    std::unique_ptr<SimDevice> dev;
  };
  SimDevice* find(int addr);
  FaultRule* match_fault(int addr, int fn, int start, int count, Via via);
  LogEntry& log_request(std::int64_t now_ms, std::span<const std::uint8_t> frame, Via via);
  std::vector<std::uint8_t> answer(SimDevice& d, std::span<const std::uint8_t> frame, std::int64_t now_ms,
                                   std::string& result);

  std::vector<Node> devices_;
  std::vector<std::pair<int, FaultRule>> faults_;
  std::vector<LogEntry> log_;
  LineFramer line_;
  int seq_ = 0;
  std::uint32_t noise_seed_ = 0x12345678u;
};

}  // namespace kvl::sim
