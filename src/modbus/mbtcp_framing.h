#pragma once
// Modbus TCP framing: the MBAP header (transaction id, protocol id 0, length of what follows,
// unit id) in front of the protocol data unit, no CRC. The unit id is the device address, which
// the gateway puts on its serial line.
//
// Each request gets the next transaction id. The answer is taken only with the request's
// transaction id, protocol id 0, the request's unit id and a length its unit can have; an answer
// with another transaction id (a late answer to an earlier request) or another unit id is read
// away and the wait goes on until the time-out. A header that is no MBAP header (protocol id not
// 0, a length outside 2..254) ends the exchange with bad_frame: the stream cannot be read any
// further, so the next exchange connects again (the port's open()) before its request; so does
// an exchange that timed out with part of a frame read. An answer to the request that is not
// one (another function code, a unit of the wrong length) is bad_frame as well.
//
// An exception answer has the function code with bit 7 set and one byte, the exception code;
// a gateway answers 0x0A (no path to the device) or 0x0B (the device did not answer) when the
// serial line brought no answer. Function 200 has bit 7 set itself: its answers are told apart
// by their length. What the port holds from before is discarded before each request, like the
// serial line's noise; a port that fails that is opened again.
//
// The answer time-out is the port's for the RTU frames the gateway exchanges on its line (unit
// with address and CRC).
#include <array>
#include <cstdint>
#include <span>

#include "modbus/framing.h"

namespace kvl {

constexpr int kMbapHeaderSize = 7;  // transaction id, protocol id, length (2 bytes each), unit id

class mbtcp_framing final : public modbus_framing {
 public:
  transaction_result exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len) override;
  std::span<const std::uint8_t> answer() const override;
  int sent_bytes() const override { return sent_; }

  // Transaction id of the last request (the next one gets the following id, 0 after 0xFFFF).
  std::uint16_t transaction_id() const { return tid_; }
  void set_transaction_id(std::uint16_t tid) { tid_ = tid; }

  // The request frame of `pdu` for unit `unit` with transaction id `tid` into `frame`: the
  // header and the unit. Returns the frame's length, 0 when it does not fit.
  static int build_frame(std::uint16_t tid, int unit, std::span<const std::uint8_t> pdu, std::span<std::uint8_t> frame);

 private:
  transaction_result prepare(byte_port& port);
  transaction_result receive(byte_port& port, int unit, int func, int answer_len, long long sent_at);
  transaction_result run_exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len);

  std::array<std::uint8_t, kMbapHeaderSize + kMaxPduSize> send_buf_{};
  // What has come of the frame being read: header and unit, up to the length its header gives.
  std::array<std::uint8_t, kMbapHeaderSize + kMaxPduSize> frame_{};
  std::array<std::uint8_t, 1024> rec_buf_{};
  int stored_ = 0;
  int answer_size_ = 0;  // unit bytes of the accepted answer (0: none)
  int frame_len_ = 0;  // bytes in frame_ of the frame that ended the exchange (for the traffic sink)
  int sent_ = 0;
  std::uint16_t tid_ = 0;
  bool reconnect_ = false;  // the stream broke off inside a frame: connect again before the next request
};

}  // namespace kvl
