#pragma once
// Modbus RTU framing: slave address, protocol data unit, CRC-16 (low byte first).
//
// Every request starts on a clean, quiet line: the request goes out only after the port's frame
// silence (3.5 character times on a serial line) without traffic, and whatever waits in the
// input then (line noise, the tail of a late or over-long answer) is discarded. A port that
// fails that purge is opened again with its settings; when that fails the exchange ends with
// no_port. The answer is collected until it has the length of a normal answer or forms an
// exception answer; bytes before the slave address are dropped. The wait ends at the port's
// answer time-out for the bytes sent and expected.
//
// Over a port without line timing (a TCP connection to a gateway that passes the line's bytes
// through) no quiet time is kept, and an answer is complete by its length alone; only where the
// length cannot tell (an exception answer to function 200, whose code has bit 7 set anyway) a
// pause of 20 ms ends the frame.
#include <array>
#include <cstdint>
#include <span>

#include "modbus/framing.h"
#include "modbus/traffic.h"

namespace kvl {

constexpr int kModBufSize = 1025;  // frame buffers

class rtu_framing final : public modbus_framing {
 public:
  transaction_result exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len) override;
  std::span<const std::uint8_t> answer() const override;
  int sent_bytes() const override { return sent_; }

  // The request frame of `pdu` for slave `addr` into `frame`: address (its low byte), the unit,
  // the CRC. Returns the frame's length, 0 when it does not fit.
  static int build_frame(int addr, std::span<const std::uint8_t> pdu, std::span<std::uint8_t> frame);

 private:
  void wait_line_quiet(byte_port& port);
  transaction_result prepare(byte_port& port);
  transaction_result send(byte_port& port, int len, long long& sent_at);
  transaction_result receive(byte_port& port, int addr, int func, int expected_len, long long sent_at);
  bool exception_answer(byte_port& port, int func, bool more_read, long long& now);
  transaction_result run_exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len);
  // With a traffic sink: bytes before the slave address of the answer, dropped (the first
  // kTrafficBytes kept, all counted), reported with the answer.
  void note_skipped(const std::uint8_t* from, const std::uint8_t* to);

  std::array<std::uint8_t, kModBufSize> send_buf_{};
  std::array<std::uint8_t, kModBufSize> frame_{};  // the answer as stored (from the address on)
  std::array<std::uint8_t, kModBufSize> rec_buf_{};
  int stored_ = 0;
  int sent_ = 0;
  std::array<std::uint8_t, kTrafficBytes> skipped_{};
  int skipped_total_ = 0;
  // When the line may carry the next request: the last byte received, or the estimated end of
  // the last request on the line, plus the frame silence.
  long long line_quiet_at_us_ = 0;
};

}  // namespace kvl
