// The simulator's request handling (SimBus::feed, line_idle, handle_frame) with arbitrary
// request bytes, on a bus of two devices and with arbitrary fault rules.
// Byte 0: number of fault rules (bits 0..1); each rule takes 7 bytes (address selector, kind,
// argument, after, count, function, register). Then chunks: a header byte (bits 0..5 length,
// bit 6: the driver appends the CRC, bit 7: straight to handle_frame instead of the byte
// stream; a header of 0 is a pause on the line), followed by the chunk's bytes.
#include <vector>

#include "fuzz_common.h"
#include "sim_bus.h"

using namespace kvl;
using namespace kvl::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  SimBus bus;
  DeviceConfig a;
  a.addr = 1;
  a.model = 2;
  a.follow_address = true;
  DeviceConfig b;
  b.addr = 7;
  b.model = 20;
  b.settle = SettleMode::oscillate;
  if (!bus.add_device(a) || !bus.add_device(b)) return 0;

  std::size_t p = 1;
  for (int k = 0; k < (data[0] & 3) && p + 7 <= size; ++k, p += 7) {
    FaultRule r;
    r.kind = static_cast<FaultKind>(data[p + 1] % 8);
    r.arg = static_cast<std::int8_t>(data[p + 2]);
    r.after = data[p + 3] & 3;
    r.count = static_cast<int>(data[p + 4] & 7) - 1;
    r.fn = data[p + 5];
    r.reg = data[p + 6] == 0xFF ? -1 : data[p + 6];
    bus.add_fault(data[p] % 3 == 0 ? 0 : (data[p] % 3 == 1 ? 1 : 7), r);
  }

  std::int64_t now = 0;
  while (p < size) {
    const std::uint8_t h = data[p++];
    now += 3;
    if (h == 0) {
      bus.line_idle(now);
      continue;
    }
    const std::size_t len = std::min<std::size_t>(h & 0x3F, size - p);
    std::vector<std::uint8_t> frame(data + p, data + p + len);
    p += len;
    if (h & 0x40) append_crc(frame);
    if (h & 0x80)
      bus.handle_frame(frame, now);
    else
      bus.feed(frame, now);
  }
  bus.line_idle(now + 100);
  for (const LogEntry& e : bus.log()) (void)format_log_entry(e);
  return 0;
}
