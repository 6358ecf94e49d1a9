// Modbus TCP framing: the request with its MBAP header, and reading frames off the stream until
// the one that answers it.
#include "modbus/mbtcp_framing.h"

#include <algorithm>

#include "modbus/traffic.h"

namespace kvl {

namespace {

constexpr int kExceptionUnitLen = 2;  // function code | 0x80, exception code
// The length field counts the unit id and the unit: at least a function code, at most the
// largest unit.
constexpr int kMinLength = 2;
constexpr int kMaxLength = 1 + kMaxPduSize;
// What an RTU frame adds to a unit on the gateway's serial line: address and CRC.
constexpr int kRtuOverhead = 3;

int word_at(const std::uint8_t* p) { return p[0] << 8 | p[1]; }

}  // namespace

int mbtcp_framing::build_frame(std::uint16_t tid, int unit, std::span<const std::uint8_t> pdu,
                               std::span<std::uint8_t> frame) {
  const std::size_t len = kMbapHeaderSize + pdu.size();
  if (pdu.empty() || pdu.size() > static_cast<std::size_t>(kMaxPduSize) || len > frame.size()) return 0;
  const std::size_t length_field = pdu.size() + 1;
  frame[0] = static_cast<std::uint8_t>(tid >> 8);
  frame[1] = static_cast<std::uint8_t>(tid & 0xFFu);
  frame[2] = 0;  // protocol id 0: Modbus
  frame[3] = 0;
  frame[4] = static_cast<std::uint8_t>(length_field >> 8);
  frame[5] = static_cast<std::uint8_t>(length_field & 0xFFu);
  frame[6] = static_cast<std::uint8_t>(unit & 0xFF);
  std::copy(pdu.begin(), pdu.end(), frame.begin() + kMbapHeaderSize);
  return static_cast<int>(len);
}

std::span<const std::uint8_t> mbtcp_framing::answer() const {
  return {frame_.data() + kMbapHeaderSize, static_cast<std::size_t>(answer_size_)};
}

// Starts the request on a clean stream: what waits from before (late answers) is read away. A
// stream that broke off inside a frame, or that has ended, is connected again.
transaction_result mbtcp_framing::prepare(byte_port& port) {
  if (!reconnect_) {
    if (sink_) report_waiting(port, traffic_framing::mbtcp);
    if (port.purge()) return transaction_result::ok;
  }
  reconnect_ = false;
  return port.open() ? transaction_result::ok : transaction_result::no_port;
}

// Reads frames until the one with the request's transaction id and unit id. The clock is read
// once per wake-up of the port; the bytes of one wake-up are judged without it.
transaction_result mbtcp_framing::receive(byte_port& port, int unit, int func, int answer_len, long long sent_at) {
  const int timeout_ms = answer_timeout_for(port, sent_ - kMbapHeaderSize + kRtuOverhead, answer_len + kRtuOverhead);
  // Over once more than timeout_ms whole milliseconds have passed.
  const long long deadline = sent_at + (static_cast<long long>(timeout_ms) + 1) * 1000;
  long long now = sent_at;
  stored_ = 0;
  for (;;) {
    const port_wake w = port.wait_readable(now, deadline);
    now = w.at_us;
    if (w.what == port_wait::timeout) {
      // Stopped inside a frame: its rest may still come, and would be read as a header.
      if (stored_ > 0) reconnect_ = true;
      frame_len_ = stored_;
      return transaction_result::timeout;
    }
    if (w.what == port_wait::lost) return transaction_result::port_lost;
    const int n = port.read(rec_buf_);
    if (n <= 0) return transaction_result::port_lost;  // readable, yet nothing came: the link is gone
    const std::uint8_t* in = rec_buf_.data();
    const std::uint8_t* const end = in + n;
    while (in != end) {
      // Up to the end of the header, then up to the end of the frame its length field gives.
      const int want = stored_ < kMbapHeaderSize ? kMbapHeaderSize : 6 + word_at(&frame_[4]);
      const auto take = std::min<std::ptrdiff_t>(end - in, want - stored_);
      std::copy(in, in + take, frame_.begin() + stored_);
      in += take;
      stored_ += static_cast<int>(take);
      if (stored_ == kMbapHeaderSize) {
        const int length = word_at(&frame_[4]);
        if (word_at(&frame_[2]) != 0 || length < kMinLength || length > kMaxLength) {
          // No MBAP header: where the next frame starts is unknown.
          reconnect_ = true;
          frame_len_ = stored_;
          return transaction_result::bad_frame;
        }
      }
      if (stored_ < kMbapHeaderSize || stored_ < 6 + word_at(&frame_[4])) continue;
      // A whole frame. Another transaction's (a late answer) or another unit's is read away.
      const int unit_len = stored_ - kMbapHeaderSize;
      frame_len_ = stored_;
      stored_ = 0;
      if (word_at(&frame_[0]) != tid_ || frame_[6] != unit) {
        if (sink_)
          sink_->record(traffic_kind::discarded, traffic_framing::mbtcp, transaction_result::ok,
                        {frame_.data(), static_cast<std::size_t>(frame_len_)});
        frame_len_ = 0;
        continue;
      }
      const int code = frame_[kMbapHeaderSize];
      if (unit_len == kExceptionUnitLen && code == (func | kExceptionBit)) {
        answer_size_ = unit_len;
        return transaction_result::exception;
      }
      if (code == func && unit_len == answer_len) {
        answer_size_ = unit_len;
        return transaction_result::ok;
      }
      return transaction_result::bad_frame;
    }
  }
}

transaction_result mbtcp_framing::exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu,
                                           int answer_len) {
  frame_len_ = 0;
  const transaction_result r = run_exchange(port, addr, pdu, answer_len);
  if (sink_)
    sink_->record(traffic_kind::answer, traffic_framing::mbtcp, r,
                  {frame_.data(), static_cast<std::size_t>(frame_len_)});
  return r;
}

transaction_result mbtcp_framing::run_exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu,
                                               int answer_len) {
  answer_size_ = 0;
  stored_ = 0;
  if (!port.is_open()) return transaction_result::no_port;
  if (pdu.empty() || pdu.size() > static_cast<std::size_t>(kMaxPduSize) || answer_len < 1 || answer_len > kMaxPduSize)
    return transaction_result::bad_request;
  if (const transaction_result p = prepare(port); p != transaction_result::ok) return p;
  ++tid_;
  const int unit = addr & 0xFF;
  const int len = build_frame(tid_, unit, pdu, send_buf_);
  if (const transaction_result w = write_result(port.write({send_buf_.data(), static_cast<std::size_t>(len)}));
      w != transaction_result::ok)
    return w;
  sent_ = len;
  if (sink_)
    sink_->record(traffic_kind::request, traffic_framing::mbtcp, transaction_result::ok,
                  {send_buf_.data(), static_cast<std::size_t>(len)});
  return receive(port, unit, pdu[0], answer_len, monotonic_us());
}

}  // namespace kvl
