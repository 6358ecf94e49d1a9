#pragma once
// What goes over the bus, for the traffic monitor: each request as it went out, what came back
// for it with how the exchange ended, and the bytes the framing dropped because nobody asked for
// them (waiting in the link before a request, or arriving before the answer's first byte).
//
// A framing reports to a traffic_sink only while one is attached (modbus_framing::
// set_traffic_sink); without one the cost of the capture is a pointer test per step. traffic_log
// is the sink of the window: a ring of preallocated entries behind a mutex, filled from the
// master's thread and read by the window's timer, numbered so a reader takes only what is new
// and learns how many entries it missed when the ring ran over.
//
// The decoding and formatting below take bytes and return data, for the window, its saved text
// and the tests alike.
#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "modbus/framing.h"

namespace kvl {

enum class traffic_kind : std::uint8_t {
  request,  // a request frame as it went out
  answer,  // what came of the answer (complete, partial or nothing) and how the exchange ended
  discarded,  // bytes dropped unasked: before a request, or before the answer's slave address
};

enum class traffic_framing : std::uint8_t {
  rtu,  // slave address, unit, CRC
  mbtcp,  // MBAP header, unit
};

// Bytes kept per entry: the largest frame of either framing (RTU 256, Modbus TCP 260). Longer
// runs of discarded bytes keep their first bytes and their full count.
constexpr int kTrafficBytes = 260;
// Entries the window's log holds: about 1.2 MB, allocated once when the window is made. The
// window takes them ten times a second, but not while an operation holds the window's thread
// (programming several devices, a calibration step): the ring holds some 2000 transactions.
constexpr std::size_t kTrafficLogEntries = 4096;

struct traffic_entry {
  std::uint64_t seq = 0;  // 1, 2, ... in the order of capture
  std::int64_t wall_ms = 0;  // system clock when captured, ms since 1970-01-01 UTC
  traffic_kind kind = traffic_kind::request;
  traffic_framing framing = traffic_framing::rtu;
  transaction_result result = transaction_result::ok;  // answer entries: how the exchange ended
  int total = 0;  // bytes of the frame or the run
  int size = 0;  // of them kept in bytes: the first min(total, kTrafficBytes)
  std::array<std::uint8_t, kTrafficBytes> bytes{};

  std::span<const std::uint8_t> data() const { return {bytes.data(), static_cast<std::size_t>(size)}; }
};

class traffic_sink {
 public:
  virtual ~traffic_sink() = default;
  // One step of a transaction, called from the master's thread while the transaction runs: it
  // must return quickly. `bytes` is valid only during the call; they are the first of `total`
  // bytes (a run of discarded bytes may be longer than what was kept of it). `result` matters
  // for answer entries only.
  virtual void record(traffic_kind kind, traffic_framing framing, transaction_result result,
                      std::span<const std::uint8_t> bytes, std::size_t total) = 0;
  void record(traffic_kind kind, traffic_framing framing, transaction_result result,
              std::span<const std::uint8_t> bytes) {
    record(kind, framing, result, bytes, bytes.size());
  }
};

// A bounded ring of traffic entries, safe to fill from one thread and read from another.
class traffic_log final : public traffic_sink {
 public:
  explicit traffic_log(std::size_t capacity = kTrafficLogEntries);

  // Stamps the entry with the next number and the time of day; the oldest entry makes room once
  // the ring is full. Never allocates.
  void record(traffic_kind kind, traffic_framing framing, transaction_result result,
              std::span<const std::uint8_t> bytes, std::size_t total) override;
  using traffic_sink::record;

  struct taken {
    std::size_t count = 0;  // entries appended to `out`
    std::uint64_t lost = 0;  // entries after `after` that were overwritten before this take
  };
  // Appends the entries numbered above `after`, oldest first, at most `max` of them, to `out`.
  taken take(std::uint64_t after, std::vector<traffic_entry>& out, std::size_t max = SIZE_MAX) const;
  // Number of the last entry recorded (0 before the first).
  std::uint64_t last_seq() const;
  // Forgets the entries; the numbering goes on.
  void clear();
  std::size_t capacity() const { return ring_.size(); }

 private:
  mutable std::mutex mutex_;
  std::vector<traffic_entry> ring_;
  std::uint64_t last_seq_ = 0;
  std::uint64_t first_seq_ = 1;  // oldest entry still held (last_seq_ + 1 when none)
};

// ---------------------------------------------------------------------------------------------
// Decoding

// What a frame (or the part of it that arrived) says; -1 where the frame does not say it, or is
// too short to.
struct frame_summary {
  int transaction = -1;  // Modbus TCP transaction id
  int addr = -1;  // slave address (Modbus TCP: unit id)
  int func = -1;  // function code as sent (an exception answer's without bit 7)
  bool exception = false;  // an exception answer
  int exception_code = -1;
  int start = -1;  // first register; function 200: the 32-bit start address
  int count = -1;  // registers
  int byte_count = -1;  // data bytes: the byte count of a function-3 answer and a function-16
                        // request, the words of a function-200 answer
};

// Decodes a request (is_request) or an answer frame of the framing. An answer to function 200
// (code 0xC8, bit 7 set of itself) is an exception answer when its unit has two bytes.
frame_summary decode_frame(traffic_framing framing, std::span<const std::uint8_t> frame, bool is_request);

// "01 03 00 00 00 41 C4 3A": upper-case hex, blank-separated.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

// ---------------------------------------------------------------------------------------------
// Counting

// What the monitor counts: exchanges by how they ended, and discarded bytes.
enum class traffic_class : std::uint8_t {
  ok,
  timeout,
  crc_error,
  exception,
  discarded,  // counts bytes, not entries
  port_lost,  // port lost, or gone before the request (no_port)
  bad_frame,
  not_sent,  // the port took no request (no_room, write_refused) or the request was impossible
  none,  // a request entry: counted with its answer
};
constexpr int kTrafficClasses = static_cast<int>(traffic_class::none);

traffic_class classify(const traffic_entry& e);

struct traffic_counts {
  std::array<std::uint64_t, kTrafficClasses> n{};
  std::uint64_t requests = 0;
  std::uint64_t lost_entries = 0;  // entries the log overwrote before they were counted

  void add(const traffic_entry& e);
  std::uint64_t operator[](traffic_class c) const { return n[static_cast<std::size_t>(c)]; }
};

}  // namespace kvl
