// RTU framing: the quiet line before a request, sending, and collecting and judging the answer.
#include "modbus/rtu_framing.h"

#include <algorithm>

#include "modbus/crc16.h"
#include "modbus/traffic.h"

namespace kvl {

namespace {

// A line that never falls quiet (another master, a babbling device) must not hang the caller:
// after this long the request goes out regardless.
constexpr long long kMaxQuietWaitUs = 100000;
// The shortest gap that ends a frame: the 3.5 characters of a serial line, at least the 1750 us
// the Modbus serial line standard fixes above 19200 baud.
constexpr int kMinFrameGapUs = 1750;
// A link without line timing (a TCP connection to a gateway) has no silence of its own, and the
// gaps between its pieces are the network's and the gateway's: a frame ends only after this long.
constexpr int kNetFrameGapUs = 20000;

// Exception answer: slave address, function code with kExceptionBit set, exception code, CRC.
constexpr int kExceptionLen = 3;  // without the CRC

bool crc_matches(const std::uint8_t* frame, int len) {
  const std::uint16_t crc = calc_crc(frame, static_cast<std::size_t>(len));
  return frame[len] == (crc & 0xFFu) && frame[len + 1] == (crc >> 8);
}

}  // namespace

int rtu_framing::build_frame(int addr, std::span<const std::uint8_t> pdu, std::span<std::uint8_t> frame) {
  const std::size_t len = pdu.size() + 1;
  if (pdu.empty() || len + 2 > frame.size()) return 0;
  frame[0] = static_cast<std::uint8_t>(addr & 0xFF);
  std::copy(pdu.begin(), pdu.end(), frame.begin() + 1);
  const std::uint16_t crc = calc_crc(frame.data(), len);
  frame[len] = static_cast<std::uint8_t>(crc & 0xFFu);
  frame[len + 1] = static_cast<std::uint8_t>(crc >> 8);
  return static_cast<int>(len + 2);
}

std::span<const std::uint8_t> rtu_framing::answer() const {
  if (stored_ < 3) return {};
  return {frame_.data() + 1, static_cast<std::size_t>(stored_ - 3)};
}

// Sleeps the rest of the frame silence. A byte that arrives meanwhile answers nothing of ours:
// it is dropped and the silence starts again.
void rtu_framing::wait_line_quiet(byte_port& port) {
  long long now = monotonic_us();
  const long long give_up = now + kMaxQuietWaitUs;
  for (;;) {
    const long long until = std::min(line_quiet_at_us_, give_up);
    if (until <= now) return;
    const port_wake w = port.wait_readable(now, until);
    now = w.at_us;
    if (w.what == port_wait::lost) return;  // the purge finds out
    if (w.what == port_wait::timeout) continue;
    const int n = port.read(rec_buf_);
    if (n <= 0) return;
    if (sink_)
      sink_->record(traffic_kind::discarded, traffic_framing::rtu, transaction_result::ok,
                    {rec_buf_.data(), static_cast<std::size_t>(n)});
    line_quiet_at_us_ = now + port.frame_silence_us();
  }
}

// Starts the request on a clean, quiet line: nothing waiting from before survives.
transaction_result rtu_framing::prepare(byte_port& port) {
  wait_line_quiet(port);
  if (sink_) report_waiting(port, traffic_framing::rtu);
  if (port.purge()) return transaction_result::ok;
  // Opened again with its settings; when that fails the port stays closed.
  return port.open() ? transaction_result::ok : transaction_result::no_port;
}

transaction_result rtu_framing::send(byte_port& port, int len, long long& sent_at) {
  if (!port.is_open()) return transaction_result::no_port;
  if (const transaction_result w = write_result(port.write({send_buf_.data(), static_cast<std::size_t>(len)}));
      w != transaction_result::ok)
    return w;
  sent_ = len;
  sent_at = monotonic_us();
  if (sink_)
    sink_->record(traffic_kind::request, traffic_framing::rtu, transaction_result::ok,
                  {send_buf_.data(), static_cast<std::size_t>(len)});
  // The line is busy until the frame has gone out; an answer that arrives moves this on.
  line_quiet_at_us_ = sent_at + static_cast<long long>(len) * port.char_time_us() + port.frame_silence_us();
  return transaction_result::ok;
}

// The five bytes stored so far are an exception answer to function `func`: its code with bit 7
// set, and a correct CRC. Function 200 has bit 7 set itself, so its normal answer begins the
// same way; there the five bytes count only when the line falls silent after them (more_read:
// further bytes have been read already).
bool rtu_framing::exception_answer(byte_port& port, int func, bool more_read, long long& now) {
  if (frame_[1] != (func | kExceptionBit)) return false;
  if (!crc_matches(frame_.data(), kExceptionLen)) return false;
  if ((func & kExceptionBit) == 0) return true;
  if (more_read) return false;
  const long long gap =
      port.has_line_timing() ? (std::max(port.frame_silence_us(), kMinFrameGapUs) + 999) / 1000 * 1000 : kNetFrameGapUs;
  const port_wake w = port.wait_readable(now, now + gap);
  now = w.at_us;
  return w.what != port_wait::readable;
}

// Collects the answer: expected_len bytes from the slave address on, then the CRC. The clock is
// read once per wake-up of the port; the bytes of one wake-up are judged without it.
transaction_result rtu_framing::receive(byte_port& port, int addr, int func, int expected_len, long long sent_at) {
  const int timeout_ms = answer_timeout_for(port, sent_, expected_len);
  // Over once more than timeout_ms whole milliseconds have passed.
  const long long deadline = sent_at + (static_cast<long long>(timeout_ms) + 1) * 1000;
  const int want = expected_len + 2;
  const auto addr_byte = static_cast<std::uint8_t>(addr & 0xFF);
  long long now = sent_at;
  for (;;) {
    const port_wake w = port.wait_readable(now, deadline);
    now = w.at_us;
    if (w.what == port_wait::timeout) return transaction_result::timeout;
    if (w.what == port_wait::lost) return transaction_result::port_lost;
    const int n = port.read(rec_buf_);
    if (n <= 0) return transaction_result::port_lost;  // readable, yet nothing came: the device is gone
    line_quiet_at_us_ = now + port.frame_silence_us();
    const std::uint8_t* in = rec_buf_.data();
    const std::uint8_t* const end = in + n;
    while (in != end) {
      if (stored_ == 0) {  // leading bytes before the slave address are dropped
        const std::uint8_t* const from = in;
        in = std::find(in, end, addr_byte);
        if (sink_ && in != from) note_skipped(from, in);
        if (in == end) break;
      }
      // Up to the point where the answer is judged next: its first five bytes (an exception
      // answer has five), then its full length.
      const int upto = stored_ < kExceptionLen + 2 ? std::min(kExceptionLen + 2, want) : want;
      const auto take = std::min<std::ptrdiff_t>(end - in, upto - stored_);
      std::copy(in, in + take, frame_.begin() + stored_);
      in += take;
      stored_ += static_cast<int>(take);
      if (stored_ == kExceptionLen + 2 && exception_answer(port, func, in != end, now))
        return transaction_result::exception;
      if (stored_ == want)
        return crc_matches(frame_.data(), expected_len) ? transaction_result::ok : transaction_result::crc_error;
    }
  }
}

void rtu_framing::note_skipped(const std::uint8_t* from, const std::uint8_t* to) {
  const int size = static_cast<int>(skipped_.size());
  const int at = std::min(skipped_total_, size);
  const auto n = static_cast<int>(to - from);
  std::copy_n(from, std::min(n, size - at), skipped_.begin() + at);
  skipped_total_ += n;
}

transaction_result rtu_framing::exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len) {
  skipped_total_ = 0;
  const transaction_result r = run_exchange(port, addr, pdu, answer_len);
  if (sink_) {
    // The answer's leading bytes first, as they came; a run longer than the buffer keeps its
    // first bytes.
    if (skipped_total_ > 0) {
      const int kept = std::min(skipped_total_, static_cast<int>(skipped_.size()));
      sink_->record(traffic_kind::discarded, traffic_framing::rtu, transaction_result::ok,
                    {skipped_.data(), static_cast<std::size_t>(kept)}, static_cast<std::size_t>(skipped_total_));
    }
    sink_->record(traffic_kind::answer, traffic_framing::rtu, r, {frame_.data(), static_cast<std::size_t>(stored_)});
  }
  return r;
}

transaction_result rtu_framing::run_exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu,
                                             int answer_len) {
  stored_ = 0;
  if (!port.is_open()) return transaction_result::no_port;
  if (pdu.empty() || pdu.size() > static_cast<std::size_t>(kMaxPduSize) || answer_len < 1 ||
      answer_len + 3 > kModBufSize)
    return transaction_result::bad_request;
  if (const transaction_result p = prepare(port); p != transaction_result::ok) return p;
  const int len = build_frame(addr, pdu, send_buf_);
  long long sent_at = 0;
  if (const transaction_result s = send(port, len, sent_at); s != transaction_result::ok) return s;
  return receive(port, addr, pdu[0], answer_len + 1, sent_at);
}

}  // namespace kvl
