/*
 * Holds the parts the framings share: draining and reporting bytes that wait before a request, and
 * turning port write outcomes and transaction results into results, codes and names.
 */
#include "modbus/framing.h"

#include <array>

#include "modbus/traffic.h"

namespace kvl {

namespace {
// Reads of what waits before a request, at most: a link that never stops delivering must not
// keep the request back (the purge discards the rest unseen).
constexpr int kMaxWaitingReads = 16;
}  // namespace

void modbus_framing::report_waiting(byte_port& port, traffic_framing framing) {
  std::array<std::uint8_t, 1024> buf;
  // Each read takes up to 1024 bytes, so at most 16384 bytes are reported; anything beyond that is
  // left for the purge.
  for (int i = 0; i < kMaxWaitingReads; ++i) {
    const int n = port.read(buf);
    // Both 0 (nothing waiting) and -1 (port lost) end the draining.
    if (n <= 0) return;
    // Bytes read away belong to no transaction, so they are recorded with result ok.
    sink_->record(traffic_kind::discarded, framing, transaction_result::ok, {buf.data(), static_cast<std::size_t>(n)});
  }
}

transaction_result write_result(port_write w) {
  switch (w) {
    case port_write::ok:
      break;
    case port_write::no_room:
      return transaction_result::no_room;
    case port_write::refused:
      return transaction_result::write_refused;
  }
  // A successful write, and any value not listed, continue the transaction as ok.
  return transaction_result::ok;
}

// Only ok and crc_error get codes of their own; a timeout, for example, gives 2.
int result_code(transaction_result r) {
  switch (r) {
    case transaction_result::ok:
      return 0;
    case transaction_result::crc_error:
      return 3;
    default:
      return 2;
  }
}

const char* result_name(transaction_result r) {
  switch (r) {
    case transaction_result::ok:
      return "ok";
    case transaction_result::timeout:
      return "timeout";
    case transaction_result::crc_error:
      return "crc_error";
    case transaction_result::exception:
      return "exception";
    case transaction_result::no_port:
      return "no_port";
    case transaction_result::bad_request:
      return "bad_request";
    case transaction_result::no_room:
      return "no_room";
    case transaction_result::write_refused:
      return "write_refused";
    case transaction_result::port_lost:
      return "port_lost";
    case transaction_result::bad_frame:
      return "bad_frame";
  }
  // A value outside the enum is named "?".
  return "?";
}

}  // namespace kvl
