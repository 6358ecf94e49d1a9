// The traffic log's ring, the decoding of captured frames and the counting of outcomes.
#include "modbus/traffic.h"

#include <algorithm>
#include <chrono>

#include "modbus/mbtcp_framing.h"
#include "modbus/modbus_master.h"

namespace kvl {

// ---------------------------------------------------------------------------------------------
// traffic_log

traffic_log::traffic_log(std::size_t capacity) : ring_(std::max<std::size_t>(capacity, 1)) {}

void traffic_log::record(traffic_kind kind, traffic_framing framing, transaction_result result,
                         std::span<const std::uint8_t> bytes, std::size_t total) {
  const auto wall =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The kept length is capped at kTrafficBytes, and the clock is read before the lock is taken, so
  // the locked part only numbers and copies. A 300-byte discarded run keeps 260 bytes and records
  // a total of 300.
  const std::size_t keep = std::min(bytes.size(), static_cast<std::size_t>(kTrafficBytes));
  const std::lock_guard lock(mutex_);
  const std::uint64_t seq = ++last_seq_;
  // Keeps first_seq_ at the oldest entry still held. With 4096 slots, seq 4097 lands in slot 1
  // over entry 1, so first_seq_ becomes 2. After clear, first_seq_ equals the next number, so the
  // difference is 0 and nothing moves.
  if (seq - first_seq_ >= ring_.size()) first_seq_ = seq - ring_.size() + 1;
  traffic_entry& e = ring_[seq % ring_.size()];
  e.seq = seq;
  e.wall_ms = wall;
  e.kind = kind;
  e.framing = framing;
  e.result = result;
  // The total is never below the bytes passed in, so size never exceeds total.
  e.total = static_cast<int>(std::max(total, bytes.size()));
  e.size = static_cast<int>(keep);
  std::copy_n(bytes.begin(), keep, e.bytes.begin());
}

traffic_log::taken traffic_log::take(std::uint64_t after, std::vector<traffic_entry>& out, std::size_t max) const {
  const std::lock_guard lock(mutex_);
  taken t;
  std::uint64_t from = after + 1;
  // Entries above `after` that were overwritten, or dropped by clear, count as lost. For example,
  // after = 10 and first_seq_ = 15 give lost = 4 (entries 11..14), and reading starts at 15.
  if (from < first_seq_) {
    t.lost = first_seq_ - from;
    from = first_seq_;
  }
  // Stops at the newest entry or after `max` entries, whichever comes first. t.count is both the
  // loop bound and the result.
  for (std::uint64_t s = from; s <= last_seq_ && t.count < max; ++s, ++t.count) out.push_back(ring_[s % ring_.size()]);
  return t;
}

std::uint64_t traffic_log::last_seq() const {
  const std::lock_guard lock(mutex_);
  return last_seq_;
}

void traffic_log::clear() {
  const std::lock_guard lock(mutex_);
  // The slots keep their contents; only the oldest-held number moves, so a reader's next take
  // reports the cleared entries as lost.
  first_seq_ = last_seq_ + 1;
}

// ---------------------------------------------------------------------------------------------
// Decoding

namespace {

constexpr int kExceptionBit = 0x80;
constexpr int kBlockRead = 200;  // function 200 has bit 7 set of itself

// Big-endian word starting at byte i, or -1 unless both bytes are present.
int word_at(std::span<const std::uint8_t> b, std::size_t i) { return i + 1 < b.size() ? (b[i] << 8 | b[i + 1]) : -1; }

// The unit (function code and data) of a request or answer into s.
void decode_unit(std::span<const std::uint8_t> unit, bool is_request, frame_summary& s) {
  if (unit.empty()) return;
  const int code = unit[0];
  // An exception answer: bit 7 set, one byte of code. Function 200's own answer has 129 bytes.
  if (!is_request && (code & kExceptionBit) != 0 && (code != kBlockRead || unit.size() == 2)) {
    s.func = code == kBlockRead ? kBlockRead : code & ~kExceptionBit;
    s.exception = true;
    if (unit.size() >= 2) s.exception_code = unit[1];
    return;
  }
  s.func = code;
  switch (code) {
    case 3:
      if (is_request) {
        s.start = word_at(unit, 1);
        s.count = word_at(unit, 3);
      } else if (unit.size() >= 2) {
        s.byte_count = unit[1];
      }
      break;
    case 16:
      s.start = word_at(unit, 1);
      s.count = word_at(unit, 3);
      // Only the request carries a byte count; the answer just echoes the start and the count.
      if (is_request && unit.size() >= 6) s.byte_count = unit[5];
      break;
    case kBlockRead:
      if (is_request) {
        const int hi = word_at(unit, 1);
        const int lo = word_at(unit, 3);
        // The count is fixed, and the start is two words joined: hi 0x0001 and lo 0x0002 give
        // 65538.
        s.count = kMmcWords;
        if (hi >= 0 && lo >= 0)
          s.start = static_cast<int>(static_cast<std::uint32_t>(hi) << 16 | static_cast<std::uint32_t>(lo));
      } else {
        // All bytes after the function code.
        s.byte_count = static_cast<int>(unit.size()) - 1;
      }
      break;
    default:
      break;
  }
}

}  // namespace

frame_summary decode_frame(traffic_framing framing, std::span<const std::uint8_t> frame, bool is_request) {
  frame_summary s;
  std::span<const std::uint8_t> unit;
  if (framing == traffic_framing::rtu) {
    if (frame.empty()) return s;
    s.addr = frame[0];
    // The last two bytes are taken for the CRC once there are enough: a frame cut short may
    // decode two bytes short.
    unit = frame.subspan(1);
    // The CRC is stripped only from units of three or more bytes, so 01 03 02 decodes unit 03 02
    // whole.
    if (unit.size() >= 3) unit = unit.first(unit.size() - 2);
  } else {
    // The transaction id is read even from a short frame. The unit id (byte 6) and the unit are
    // read only once the whole MBAP header is there.
    s.transaction = word_at(frame, 0);
    if (frame.size() >= static_cast<std::size_t>(kMbapHeaderSize)) {
      s.addr = frame[6];
      unit = frame.subspan(static_cast<std::size_t>(kMbapHeaderSize));
    }
  }
  decode_unit(unit, is_request, s);
  return s;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(bytes.size() * 3);
  for (const std::uint8_t b : bytes) {
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 0x0F];
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// Counting

traffic_class classify(const traffic_entry& e) {
  // Request entries give none, so traffic_counts counts them as requests. Discarded entries are
  // classed without looking at result.
  switch (e.kind) {
    case traffic_kind::request:
      return traffic_class::none;
    case traffic_kind::discarded:
      return traffic_class::discarded;
    case traffic_kind::answer:
      break;
  }
  switch (e.result) {
    case transaction_result::ok:
      return traffic_class::ok;
    case transaction_result::timeout:
      return traffic_class::timeout;
    case transaction_result::crc_error:
      return traffic_class::crc_error;
    case transaction_result::exception:
      return traffic_class::exception;
    case transaction_result::no_port:
    case transaction_result::port_lost:
      return traffic_class::port_lost;
    case transaction_result::bad_frame:
      return traffic_class::bad_frame;
    case transaction_result::bad_request:
    case transaction_result::no_room:
    case transaction_result::write_refused:
      return traffic_class::not_sent;
  }
  // Reached only by a result value outside the listed enumerators.
  return traffic_class::not_sent;
}

void traffic_counts::add(const traffic_entry& e) {
  const traffic_class c = classify(e);
  if (c == traffic_class::none) {
    ++requests;
    return;
  }
  // A discarded entry adds its full byte total, not the kept size; every other class adds 1.
  n[static_cast<std::size_t>(c)] += c == traffic_class::discarded ? static_cast<std::uint64_t>(e.total) : 1u;
}

}  // namespace kvl
