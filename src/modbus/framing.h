#pragma once
// How a Modbus request and its answer travel over a byte port. The transactions (modbus_master)
// build the protocol data unit, a function code and its data; a framing puts it into the frame
// of its link and takes the answer's unit out again. rtu_framing is the serial line's framing:
// slave address, unit, CRC, on a line kept quiet before each request (also used over a TCP
// connection to a gateway that passes the line's bytes through). mbtcp_framing is Modbus TCP:
// a header with a transaction id and a length, no CRC.
#include <cstdint>
#include <span>

#include "modbus/byte_port.h"

namespace kvl {

class traffic_sink;
enum class traffic_framing : std::uint8_t;

// How a transaction ended. Callers of the transactions see only the result code
// (result_code); the distinction is for diagnosis and for tests.
enum class transaction_result {
  ok,  // answer complete, CRC correct
  timeout,  // no complete answer before the time-out
  crc_error,  // answer complete, CRC wrong
  exception,  // exception answer (function code | 0x80, exception code, correct CRC)
  no_port,  // port not open (or lost while the request was prepared)
  bad_request,  // arguments the request cannot carry
  no_room,  // transmit queue stayed full
  write_refused,  // the port refused the request
  port_lost,  // the port vanished while the answer was awaited
  bad_frame,  // a frame that does not fit the request (a network framing's header broken or its
              // unit of the wrong length)
};
// How a transaction ends when the port took its request (ok) or did not.
transaction_result write_result(port_write w);
// 0 for ok, 3 for crc_error, 2 for everything else (an exception answer and bad_frame included).
int result_code(transaction_result r);
const char* result_name(transaction_result r);

// Largest protocol data unit: function code and 252 bytes of data.
constexpr int kMaxPduSize = 253;
// An exception answer's function code: the request's with this bit set.
constexpr int kExceptionBit = 0x80;

class modbus_framing {
 public:
  virtual ~modbus_framing() = default;

  // One exchange with slave `addr` over the open `port`: the link made ready for a request
  // (what waits in it from before is discarded), the request `pdu` (function code and data)
  // sent, the answer awaited. answer_len is the length of the unit of a normal answer (function
  // code included): a frame that carries no length of its own is complete with it. On ok and
  // on exception the answer's unit is in answer(); an exception answer's unit is the function
  // code with bit 7 set and the exception code.
  virtual transaction_result exchange(byte_port& port, int addr, std::span<const std::uint8_t> pdu, int answer_len) = 0;
  virtual std::span<const std::uint8_t> answer() const = 0;
  // Bytes the last request that went out put on the link (0 before the first).
  virtual int sent_bytes() const = 0;

  // Answer time-out in ms instead of the port's own for the bytes sent and expected
  // (byte_port::answer_timeout_ms); 0 (the default) uses the port's.
  void set_answer_timeout_ms(int ms) { answer_timeout_set_ = ms > 0 ? ms : 0; }
  int answer_timeout_setting() const { return answer_timeout_set_; }

  // Reports every request, answer and discarded run of bytes to `sink` from now on (nullptr:
  // to none, the default). Set between transactions; the sink outlives its attachment.
  void set_traffic_sink(traffic_sink* sink) { sink_ = sink; }
  traffic_sink* traffic() const { return sink_; }

 protected:
  // With a sink: takes what waits in the port before its purge (a read that finds nothing or a
  // lost port ends it) and reports it as discarded, so the purge that follows finds the same
  // state of the link as without the sink.
  void report_waiting(byte_port& port, traffic_framing framing);

  traffic_sink* sink_ = nullptr;  // the traffic monitor's, or none

  int answer_timeout_for(const byte_port& port, int sent, int expected) const {
    return answer_timeout_set_ > 0 ? answer_timeout_set_ : port.answer_timeout_ms(sent, expected);
  }

 private:
  int answer_timeout_set_ = 0;
};

}  // namespace kvl
