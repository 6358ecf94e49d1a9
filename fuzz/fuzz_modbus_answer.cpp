// Answers of a slave: arbitrary bytes come back through a pseudo-terminal to the real serial
// master (TModbSerial::get_mod_regs, set_mod_regs, get_mod_mmc).
// Byte 0: transaction (0: function 3, 1: function 16, 2: function 200) in bits 0..1;
// byte 1: register count (function 3: 1..125, function 16: 1..123); byte 2: slave address.
// The rest is what the "slave" sends after the request. So that every run ends without waiting
// for the answer time-out, the driver sends (expected length + 2) copies of the address byte
// after it, which completes any frame the master has started.
// The traffic monitor's log is attached: every exchange must leave its answer entry with the
// master's result, and every entry (and the input itself, as a frame of either framing) must
// decode within its bytes.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_common.h"
#include "modbus/serial_io.h"
#include "modbus/traffic.h"

using namespace kvl;

namespace {

struct line {
  int master = -1;
  TModbSerial port;
  bool ok = false;
  line() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    const std::string dir = fuzz::scratch_dir().toStdString() + "/ports";
    ::mkdir(dir.c_str(), 0700);
    const std::string link = dir + "/COM1";
    ::unlink(link.c_str());
    if (::symlink(::ptsname(master), link.c_str()) != 0) return;
    port.set_ports_dir(dir);
    ok = port.Open_Com(1, 6, parity_none);
    port.set_traffic_sink(&log);
  }
  traffic_log log;
  std::uint64_t taken = 0;
};

void check_summary(const frame_summary& s, std::size_t size) {
  if (s.addr < -1 || s.addr > 255 || s.func < -1 || s.func > 255) fuzz::invariant_failed("field out of a byte");
  // A byte count is a field of the frame (a frame cut short may announce more than it holds), or
  // for function 200 the bytes that came.
  if (s.byte_count < -1 || s.byte_count > std::max<int>(255, static_cast<int>(size)))
    fuzz::invariant_failed("byte count out of its field");
  if (s.count < -1 || s.count > 65535) fuzz::invariant_failed("register count out of its field");
}

void decode_both(std::span<const std::uint8_t> bytes) {
  for (const traffic_framing f : {traffic_framing::rtu, traffic_framing::mbtcp})
    for (const bool request : {true, false}) check_summary(decode_frame(f, bytes, request), bytes.size());
}

line& the_line() {
  static line l;
  return l;
}

// Reads the request (n bytes) from the master side, then sends the answer.
void respond(int master, std::size_t request_len, const std::vector<std::uint8_t>& answer) {
  std::vector<std::uint8_t> req(request_len);
  std::size_t got = 0;
  while (got < request_len) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return;
    const ssize_t n = ::read(master, req.data() + got, request_len - got);
    if (n <= 0) return;
    got += static_cast<std::size_t>(n);
  }
  std::size_t done = 0;
  while (done < answer.size()) {
    const ssize_t n = ::write(master, answer.data() + done, answer.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  line& l = the_line();
  if (!l.ok) {
    std::fprintf(stderr, "no pseudo-terminal line\n");
    std::abort();
  }
  const int op = data[0] % 3;
  const int addr = data[2];
  int count = 1 + data[1] % (op == 1 ? kMaxWriteRegs : kMaxReadRegs);
  std::size_t request_len = 8;
  int expected = 0;
  switch (op) {
    case 0:
      expected = 2 * count + 3;
      break;
    case 1:
      expected = 6;
      request_len = static_cast<std::size_t>(9 + 2 * count);
      break;
    default:
      expected = 2 * kMmcWords + 2;
      count = kMmcWords;
      break;
  }
  std::vector<std::uint8_t> answer(data + 3, data + size);
  answer.insert(answer.end(), static_cast<std::size_t>(expected + 2), static_cast<std::uint8_t>(addr));

  std::array<std::int32_t, kMaxReadRegs> words{};
  std::thread slave(respond, l.master, request_len, std::cref(answer));
  int rc = 0;
  switch (op) {
    case 0:
      rc = l.port.get_mod_regs(addr, 100, count, std::span<std::int32_t>(words));
      break;
    case 1:
      rc = l.port.set_mod_regs(addr, 100, count, std::span<const std::int32_t>(words));
      break;
    default:
      rc = l.port.get_mod_mmc(addr, 0x01020304, std::span<std::int32_t>(words));
      break;
  }
  slave.join();
  if (rc != 0 && rc != 2 && rc != 3) fuzz::invariant_failed("unknown result code");
  std::vector<traffic_entry> entries;
  const auto t = l.log.take(l.taken, entries);
  l.taken += t.lost + t.count;
  if (entries.empty() || entries.back().kind != traffic_kind::answer || entries.back().result != l.port.last_result())
    fuzz::invariant_failed("the exchange left no answer entry with its result");
  for (const traffic_entry& e : entries) {
    if (e.size > kTrafficBytes || e.size > e.total) fuzz::invariant_failed("entry size");
    decode_both(e.data());
    (void)hex_bytes(e.data());
  }
  decode_both({data, size});
  for (int i = 0; rc == 0 && op != 1 && i < count; ++i)
    if (words[static_cast<std::size_t>(i)] < -32768 || words[static_cast<std::size_t>(i)] > 32767)
      fuzz::invariant_failed("word out of 16 bits");
  return 0;
}
