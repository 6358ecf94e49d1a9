#pragma once
// The byte stream a Modbus master talks over. The framing (rtu_framing) and the transactions
// (modbus_master) know a link only through this interface; termios_port is the serial line.
//
// One master uses a port at a time, from one thread. Every time is CLOCK_MONOTONIC in
// microseconds (monotonic_us).
#include <cstdint>
#include <span>

namespace kvl {

// A character on a Modbus serial line (or a gateway's): start bit, 8 data bits, parity (or a
// second stop bit), stop bit.
constexpr int kCharBits = 11;

long long monotonic_us();

// What ended a wait for input.
enum class port_wait {
  readable,  // input is waiting
  timeout,  // the deadline came first
  lost,  // the port has gone (hang-up, error, closed): nothing more will come
};

struct port_wake {
  port_wait what = port_wait::timeout;
  long long at_us = 0;  // when the wait ended: the clock as read once after the wake-up
};

// How a write ended.
enum class port_write {
  ok,  // every byte was handed to the link
  no_room,  // the transmit queue stayed full: nothing was written
  refused,  // the link refused the bytes, or they did not all go out in time
};

// Why the last open (or claim) of a port failed.
enum class port_fault {
  none,  // the last attempt succeeded
  no_device,  // no device file for that number, or ENOENT / ENODEV / ENXIO; a network port
              // number without a usable name
  permission,  // EACCES / EPERM: the user may not open the device
  busy,  // another program or another master holds it (flock, TIOCEXCL, EBUSY)
  not_a_terminal,  // the file is no serial device
  settings,  // the line settings were refused (or the arguments name none)
  other,
  // Network ports:
  unknown_host,  // the host name does not resolve
  refused,  // the host refused the connection (ECONNREFUSED: nothing listens on that port), or
            // reset it while it was made (a gateway busy with another client)
  unreachable,  // no route to the host, or no connection within the connect time-out (ETIMEDOUT)
};
const char* port_fault_name(port_fault f);

class byte_port {
 public:
  virtual ~byte_port() = default;

  // Opens the port again with the settings it had last; whatever waited in it from before is
  // discarded. False when it does not open: the port is closed then.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;

  // Hands all of `data` to the link.
  virtual port_write write(std::span<const std::uint8_t> data) = 0;
  // Sleeps until input is waiting or the clock reaches deadline_us. now_us is the time as the
  // caller read it last (at the previous wake-up): the wait is measured from it, so the clock is
  // read once per wake-up, not before and after every wait. A deadline not after now_us ends
  // the wait at once with timeout.
  virtual port_wake wait_readable(long long now_us, long long deadline_us) = 0;
  // Takes what is waiting, without waiting: the number of bytes (at most buf.size()), 0 when
  // nothing waits, -1 when the port is lost. Right after wait_readable reported input, 0 means
  // the port is dead.
  virtual int read(std::span<std::uint8_t> buf) = 0;
  // Discards the input waiting (and output not yet sent). False when the port failed it (the
  // device may have gone).
  virtual bool purge() = 0;

  // Timing of the link. A serial line has a time per character; a network link has none
  // (char_time_us 0): there the gaps between bytes say nothing and no quiet time is kept.
  virtual int char_time_us() const = 0;
  // Quiet time that must precede a request, in microseconds (0: none).
  virtual int frame_silence_us() const = 0;
  // How long to wait for an answer of `expected` bytes to a request of `sent` bytes, in ms.
  virtual int answer_timeout_ms(int sent, int expected) const = 0;
  bool has_line_timing() const { return char_time_us() > 0; }

  // The system's error number of the last operation that failed (0 while none has).
  virtual int last_error() const = 0;
};

}  // namespace kvl
