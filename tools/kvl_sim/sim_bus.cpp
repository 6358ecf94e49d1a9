/*
 * Simulates a Modbus RTU bus. Bytes from a master enter through feed, which collects them in a
 * LineFramer, cuts out complete requests by the layout of their function code and their CRC, and
 * passes each to handle_frame. line_idle ends frames of unknown length, or drops leftovers, once
 * the line has paused. handle_frame logs every request first, finds the device at its address,
 * checks the fault rules through match_fault, and builds the answer with answer before distorting
 * it as the fault says. The devices, fault rules, log and noise seed live in the SimBus and are
 * shared by the pseudo-terminal framer and every gateway framer; refuse_connection uses up refuse
 * rules for new gateway connections.
 */
#include "sim_bus.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "modbus/crc16.h"

namespace kvl::sim {

namespace {

// Big-endian word at `at`; the caller must make sure `at + 1` is inside the span. For example,
// bytes 0x01 0x2C give 300.
int be16(std::span<const std::uint8_t> f, std::size_t at) { return (f[at] << 8) | f[at + 1]; }

// High byte first, the order of register values, starts and counts on the wire.
void put16(std::vector<std::uint8_t>& f, int v) {
  f.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  f.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Five bytes: the address, the function code with its high bit set, the exception code, then the
// CRC.
std::vector<std::uint8_t> exception_frame(int addr, int fn, int code) {
  std::vector<std::uint8_t> f{static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(fn | 0x80),
                              static_cast<std::uint8_t>(code)};
  append_crc(f);
  return f;
}

}  // namespace

// Base 0 lets stol take decimal, 0x hexadecimal and leading-0 octal. pos must reach the end, so
// "12a" fails, and the exceptions stol throws for non-numbers or overflow become false.
bool parse_int(const std::string& s, int& out) {
  if (s.empty()) return false;
  try {
    std::size_t pos = 0;
    const long v = std::stol(s, &pos, 0);
    if (pos != s.size() || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// --- frames ---------------------------------------------------------------------------------

void append_crc(std::vector<std::uint8_t>& frame) {
  // The CRC goes out low byte first, the opposite of the data words.
  const std::uint16_t crc = kvl::calc_crc(frame.data(), frame.size());
  frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<std::uint8_t>(crc >> 8));
}

// Fewer than 3 bytes cannot hold even one byte plus a CRC. Otherwise the last two bytes are
// compared with the CRC of everything before them.
bool crc_ok(std::span<const std::uint8_t> frame) {
  if (frame.size() < 3) return false;
  const std::uint16_t crc = kvl::calc_crc(frame.data(), frame.size() - 2);
  return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

// Fixed-layout functions are 8 bytes: address, function, four bytes, CRC. For 15 and 16, byte 6 is
// the data byte count, plus a 7-byte header and 2 CRC bytes; writing 2 registers has byte count 4,
// so 13 bytes. Until 7 bytes are in, the length is unknown (0).
int request_length(std::span<const std::uint8_t> head) {
  if (head.size() < 2) return 0;
  switch (head[1]) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 200:
      return 8;
    case 15:
    case 16:
      return head.size() < 7 ? 0 : 9 + head[6];
    default:
      return -1;
  }
}

// --- faults ---------------------------------------------------------------------------------

const char* fault_name(FaultKind k) {
  // The return after the switch covers values outside the listed enumerators.
  switch (k) {
    case FaultKind::none:
      return "none";
    case FaultKind::silence:
      return "silence";
    case FaultKind::bad_crc:
      return "bad_crc";
    case FaultKind::noise:
      return "noise";
    case FaultKind::echo:
      return "echo";
    case FaultKind::exception:
      return "exception";
    case FaultKind::truncate:
      return "truncate";
    case FaultKind::vanish:
      return "vanish";
    case FaultKind::close_mid_answer:
      return "close_mid_answer";
    case FaultKind::refuse:
      return "refuse";
  }
  return "none";
}

// The rule is reset first, so a failed parse never leaves fields from an earlier rule; words[0] is
// the kind.
bool parse_fault(const std::vector<std::string>& words, FaultRule& rule, std::string& error) {
  rule = FaultRule{};
  if (words.empty()) {
    error = "fault kind missing";
    return false;
  }
  const std::string& kind = words[0];
  // stop_after becomes a silence rule whose bare number sets after instead of arg. So "stop_after
  // 10" answers ten matching requests and is silent from then on, since count stays -1.
  static const std::pair<const char*, FaultKind> kinds[] = {{"silence", FaultKind::silence},
                                                            {"bad_crc", FaultKind::bad_crc},
                                                            {"noise", FaultKind::noise},
                                                            {"echo", FaultKind::echo},
                                                            {"exception", FaultKind::exception},
                                                            {"truncate", FaultKind::truncate},
                                                            {"vanish", FaultKind::vanish},
                                                            {"stop_after", FaultKind::silence},
                                                            {"close_mid_answer", FaultKind::close_mid_answer},
                                                            {"refuse", FaultKind::refuse}};
  bool known = false;
  // The names are distinct, so at most one entry matches even without a break.
  for (const auto& [n, k] : kinds) {
    if (kind == n) {
      rule.kind = k;
      known = true;
    }
  }
  if (!known) {
    error = "unknown fault: " + kind;
    return false;
  }
  // Defaults of the argument.
  if (rule.kind == FaultKind::noise) rule.arg = 4;
  if (rule.kind == FaultKind::exception) rule.arg = 4;
  if (rule.kind == FaultKind::truncate) rule.arg = 3;
  if (rule.kind == FaultKind::close_mid_answer) rule.arg = -1;
  // Only one bare number is accepted, so "noise 5 6" fails. key=value items may repeat, and the
  // last one wins.
  bool positional_used = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    const auto eq = w.find('=');
    int v = 0;
    if (eq == std::string::npos) {
      if (positional_used || !parse_int(w, v)) {
        error = "bad fault argument: " + w;
        return false;
      }
      positional_used = true;
      if (kind == "stop_after") {
        rule.after = v;
      } else {
        rule.arg = v;
      }
      continue;
    }
    const std::string key = w.substr(0, eq);
    // parse_int rejects empty text, so "count=" with no value fails here.
    if (!parse_int(w.substr(eq + 1), v)) {
      error = "bad fault argument: " + w;
      return false;
    }
    if (key == "after") {
      rule.after = v;
    } else if (key == "count") {
      rule.count = v;
    } else if (key == "fn") {
      rule.fn = v;
    } else if (key == "reg") {
      rule.reg = v;
    } else if (key == "arg") {
      rule.arg = v;
    } else {
      error = "bad fault argument: " + w;
      return false;
    }
  }
  // after= does not set positional_used, so "stop_after after=3" is rejected too.
  if (kind == "stop_after" && !positional_used) {
    error = "stop_after needs a request count";
    return false;
  }
  return true;
}

// Shows the settings and the applied counter; seen is not printed.
std::string describe_fault(const FaultRule& r) {
  std::ostringstream s;
  s << fault_name(r.kind) << " arg=" << r.arg << " after=" << r.after << " count=" << r.count << " fn=" << r.fn
    << " reg=" << r.reg << " applied=" << r.applied;
  return s.str();
}

// --- the log --------------------------------------------------------------------------------

const char* via_name(Via v) {
  switch (v) {
    case Via::line:
      return "line";
    case Via::tcp_rtu:
      return "tcp-rtu";
    case Via::mbtcp:
      return "mbtcp";
  }
  return "line";
}

// Example: "seq=3 t=120 addr=1 fn=16 start=10 count=2 result=ok values=5,7"; the via field is
// added only for gateway traffic.
std::string format_log_entry(const LogEntry& e) {
  std::ostringstream s;
  s << "seq=" << e.seq << " t=" << e.t_ms << " addr=" << e.addr << " fn=" << e.fn << " start=" << e.start
    << " count=" << e.count << " result=" << e.result;
  if (!e.values.empty()) {
    s << " values=";
    for (std::size_t i = 0; i < e.values.size(); ++i) s << (i ? "," : "") << e.values[i];
  }
  if (e.via != Via::line) s << " via=" << via_name(e.via);
  return s.str();
}

// --- the bus --------------------------------------------------------------------------------

bool SimBus::add_device(const DeviceConfig& cfg, std::string* error) {
  // The device is built before the address check, and it is dropped if the address is taken.
  return add_device(std::make_unique<SimDevice>(cfg), error);
}

// Devices are kept in insertion order; addresses() sorts its own copy.
bool SimBus::add_device(std::unique_ptr<SimDevice> dev, std::string* error) {
  if (find(dev->address())) {
    if (error) *error = "address " + std::to_string(dev->address()) + " is taken";
    return false;
  }
  devices_.push_back(Node{std::move(dev)});
  return true;
}

// Addresses are unique, so erasing the first match removes the device; false when none is there.
bool SimBus::remove_device(int addr) {
  const auto it =
      std::find_if(devices_.begin(), devices_.end(), [&](const Node& n) { return n.dev->address() == addr; });
  if (it == devices_.end()) return false;
  devices_.erase(it);
  return true;
}

SimDevice* SimBus::find(int addr) {
  for (auto& n : devices_) {
    if (n.dev->address() == addr) return n.dev.get();
  }
  return nullptr;
}

SimDevice* SimBus::device(int addr) { return find(addr); }

std::vector<int> SimBus::addresses() const {
  std::vector<int> a;
  for (const auto& n : devices_) a.push_back(n.dev->address());
  std::sort(a.begin(), a.end());
  return a;
}

void SimBus::add_fault(int addr, const FaultRule& rule) { faults_.emplace_back(addr, rule); }

// Address 0 clears every rule, including per-address ones; any other address clears only the rules
// added for it, leaving * rules in place.
void SimBus::clear_faults(int addr) {
  std::erase_if(faults_, [&](const auto& f) { return addr == 0 || f.first == addr; });
}

std::vector<std::pair<int, FaultRule>> SimBus::faults() const { return faults_; }

// The first rule in insertion order that passes all filters wins, so earlier rules shadow later
// ones. The reg filter needs start and count from the log, which are only set for functions 3, 16
// and 200; for other functions it never matches.
FaultRule* SimBus::match_fault(int addr, int fn, int start, int count, Via via) {
  for (auto& [a, r] : faults_) {
    if (r.kind == FaultKind::refuse) continue;
    if (r.kind == FaultKind::close_mid_answer && via == Via::line) continue;
    if (a != 0 && a != addr) continue;
    if (r.fn != 0 && r.fn != fn) continue;
    if (r.reg >= 0 && (r.reg < start || r.reg >= start + count)) continue;
    if (r.count >= 0 && r.applied >= r.count) continue;
    ++r.seen;
    // seen counts only requests that passed the filters. With after=2, the first two such requests
    // go on to later rules or are answered normally, and the third is the first one faulted.
    if (r.seen <= r.after) continue;
    ++r.applied;
    return &r;
  }
  return nullptr;
}

// Uses the same after and count logic as match_fault; the rule's address is not looked at, and one
// call uses up at most one application.
bool SimBus::refuse_connection() {
  for (auto& [a, r] : faults_) {
    if (r.kind != FaultKind::refuse) continue;
    if (r.count >= 0 && r.applied >= r.count) continue;
    ++r.seen;
    if (r.seen <= r.after) continue;
    ++r.applied;
    return true;
  }
  return false;
}

// Every request is logged before it is checked, so garbage and broadcasts also get a sequence
// number. seq_ is not reset by clear_log, so requests() counts every request since start. addr and
// fn are -1 when the frame is too short to hold them.
LogEntry& SimBus::log_request(std::int64_t now_ms, std::span<const std::uint8_t> f, Via via) {
  LogEntry e;
  e.seq = ++seq_;
  e.t_ms = now_ms;
  e.via = via;
  e.addr = f.size() > 0 ? f[0] : -1;
  e.fn = f.size() > 1 ? f[1] : -1;
  if ((e.fn == 3 || e.fn == 16) && f.size() >= 6) {
    e.start = be16(f, 2);
    e.count = be16(f, 4);
  }
  if (e.fn == 16 && f.size() >= 9) {
    const std::size_t end = f.size() - 2;  // the CRC is no value
    // Values start at byte 7 and stop at count words or at the CRC, so a short frame logs fewer
    // values than count.
    for (std::size_t p = 7; p + 2 <= end && e.values.size() < static_cast<std::size_t>(e.count); p += 2) {
      e.values.push_back(be16(f, p));
    }
  }
  // The 32-bit big-endian start at bytes 2 to 5 becomes the logged start, and count 64 lets a reg
  // fault match registers start to start+63.
  if (e.fn == 200 && f.size() >= 6) {
    e.start = static_cast<int>((static_cast<std::uint32_t>(f[2]) << 24) | (f[3] << 16) | (f[4] << 8) | f[5]);
    e.count = 64;
  }
  log_.push_back(std::move(e));
  // The reference points into log_ and is only valid until the next log_request, because push_back
  // can move the entries; callers set result before logging again.
  return log_.back();
}

// The caller ensures at least two bytes; a device read or write returns 0 or a Modbus exception
// code.
std::vector<std::uint8_t> SimBus::answer(SimDevice& d, std::span<const std::uint8_t> f, std::int64_t now_ms,
                                         std::string& result) {
  const int addr = f[0];
  const int fn = f[1];
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(addr), static_cast<std::uint8_t>(fn)};
  int exc = 0;
  // Function 3 is accepted only as an exact 8-byte frame. The byte count is twice the word count,
  // e.g. 10 registers give 20.
  if (fn == 3 && f.size() == 8) {
    std::vector<std::uint16_t> words;
    exc = d.read(be16(f, 2), be16(f, 4), now_ms, words);
    if (!exc) {
      out.push_back(static_cast<std::uint8_t>(2 * words.size()));
      for (auto w : words) put16(out, w);
    }
  } else if (fn == 16 && f.size() >= 9) {
    const int start = be16(f, 2);
    const int count = be16(f, 4);
    // count 2 needs byte count 4 and a 13-byte frame. Any count above 127 can never equal the
    // one-byte count, so it always gets the illegal-value exception.
    if (f[6] != 2 * count || f.size() != static_cast<std::size_t>(9 + f[6])) {
      exc = kExcIllegalValue;
    } else {
      std::vector<std::uint16_t> values;
      values.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) values.push_back(static_cast<std::uint16_t>(be16(f, 7 + 2 * i)));
      exc = d.write(start, values, now_ms);
      if (!exc) {
        put16(out, start);
        put16(out, count);
      }
    }
  } else if (fn == 200 && f.size() == 8) {
    // Function 200 has no byte count: the answer is address, function, the words from read_block,
    // then the CRC. This path never raises an exception.
    const auto start = (static_cast<std::uint32_t>(f[2]) << 24) | (f[3] << 16) | (f[4] << 8) | f[5];
    for (auto w : d.read_block(start, now_ms)) put16(out, w);
  } else {
    exc = kExcIllegalFunction;
  }
  // The exception frame is built new, and any partly filled `out` is discarded.
  if (exc) {
    result = "exception:" + std::to_string(exc);
    return exception_frame(addr, fn, exc);
  }
  result = "ok";
  append_crc(out);
  return out;
}

// The caller passes a frame whose CRC is already checked; request_len is its full length, for wire
// timing.
Reply SimBus::handle_frame(std::span<const std::uint8_t> f, std::int64_t now_ms, Via via) {
  Reply reply;
  reply.request_len = f.size();
  LogEntry& entry = log_request(now_ms, f, via);
  // Under 4 bytes cannot be address, function and CRC, so the frame is logged as garbage and gets
  // no reply.
  if (f.size() < 4) {
    entry.result = "garbage";
    return reply;
  }
  const int addr = f[0];
  const int fn = f[1];
  if (addr == 0) {  // broadcast: writes reach every device, nobody answers
    // Only function 16 acts, and on each device in turn; the answers are thrown away and fault
    // rules are not consulted.
    if (fn == 16) {
      for (auto& n : devices_) {
        std::string ignored;
        answer(*n.dev, f, now_ms, ignored);
      }
    }
    entry.result = "broadcast";
    return reply;
  }
  // An address with no device gets no reply at all, as on a real bus.
  SimDevice* d = find(addr);
  if (!d) {
    entry.result = "no_device";
    return reply;
  }
  // Faults filter on the same start and count that the log shows.
  FaultRule* rule = match_fault(addr, fn, entry.start, entry.count, via);
  const FaultKind kind = rule ? rule->kind : FaultKind::none;
  // These three faults are decided before the device sees the request, so a write hit by them
  // changes no registers.
  switch (kind) {
    case FaultKind::silence:
      entry.result = "silence";
      return reply;
    case FaultKind::vanish:
      entry.result = "vanish";
      reply.vanish = true;
      return reply;
    case FaultKind::exception:
      entry.result = "exception:" + std::to_string(rule->arg) + "(fault)";
      reply.bytes = exception_frame(addr, fn, rule->arg);
      return reply;
    default:
      break;
  }
  // For the other faults the device handles the request first, so writes take effect, and only the
  // reply is distorted. The log then shows the fault's name instead of ok or exception.
  std::string result;
  reply.bytes = answer(*d, f, now_ms, result);
  entry.result = result;
  if (kind == FaultKind::none) return reply;
  entry.result = fault_name(kind);
  switch (kind) {
    case FaultKind::bad_crc:
      // Flipping the last byte, the CRC high byte, makes the master's CRC check fail.
      reply.bytes.back() ^= 0xFF;
      break;
    case FaultKind::noise: {
      std::vector<std::uint8_t> noise;
      while (static_cast<int>(noise.size()) < rule->arg) {
        // A linear congruential step on the bus-wide seed, so noise is repeatable within a run;
        // bits 16 to 23 form each byte.
        noise_seed_ = noise_seed_ * 1103515245u + 12345u;
        const auto b = static_cast<std::uint8_t>(noise_seed_ >> 16);
        if (b != addr) noise.push_back(b);  // noise never looks like the start of the answer
      }
      reply.bytes.insert(reply.bytes.begin(), noise.begin(), noise.end());
      break;
    }
    case FaultKind::echo:
      // The master sees its own request before the answer, as on a line that echoes its transmit.
      reply.bytes.insert(reply.bytes.begin(), f.begin(), f.end());
      break;
    case FaultKind::truncate: {
      // A negative arg counts as 0. An 8-byte answer with arg 3 keeps 5 bytes, and an arg of 8 or
      // more leaves it empty.
      const auto cut = static_cast<std::size_t>(std::max(0, rule->arg));
      reply.bytes.resize(reply.bytes.size() > cut ? reply.bytes.size() - cut : 0);
      break;
    }
    case FaultKind::close_mid_answer:  // the device answers; the gateway cuts the connection
      reply.close_mid_answer = true;
      reply.close_keep = rule->arg;
      break;
    default:
      break;
  }
  return reply;
}

// rx holds unfinished bytes between calls. since marks when the first of them arrived and is reset
// after each handled frame, so the caller can time the pause.
std::vector<Reply> SimBus::feed(LineFramer& framer, std::span<const std::uint8_t> data, std::int64_t now_ms, Via via) {
  std::vector<Reply> replies;
  if (data.empty()) return replies;
  std::vector<std::uint8_t>& rx = framer.rx;
  if (rx.empty()) framer.since = now_ms;
  rx.insert(rx.end(), data.begin(), data.end());
  for (;;) {
    const int len = request_length(rx);
    // 0 or a short known length means more bytes are needed. Length -1, for an unknown function,
    // falls to the resync search below.
    if (len == 0 || (len > 0 && rx.size() < static_cast<std::size_t>(len))) break;
    if (len > 0) {
      const std::span<const std::uint8_t> frame(rx.data(), static_cast<std::size_t>(len));
      if (crc_ok(frame)) {
        replies.push_back(handle_frame(frame, now_ms, via));
        rx.erase(rx.begin(), rx.begin() + len);
        framer.since = now_ms;
        continue;
      }
    }
    // A damaged frame, or bytes of no known layout: look for a complete, valid request further
    // on. Without one the pause on the line decides.
    std::size_t k = 1;
    // Example: two stray bytes followed by a valid 8-byte read give k=2; those two bytes are
    // logged as garbage and the next pass handles the read.
    for (; k < rx.size(); ++k) {
      const std::span<const std::uint8_t> rest(rx.data() + k, rx.size() - k);
      const int l2 = request_length(rest);
      if (l2 > 0 && rest.size() >= static_cast<std::size_t>(l2) && crc_ok(rest.first(static_cast<std::size_t>(l2))))
        break;
    }
    // The bytes stay in rx until more data comes or line_idle ends them; a frame of an unknown
    // function always waits for line_idle.
    if (k >= rx.size()) break;  // nothing yet: the pause on the line settles it
    // The garbage entry is logged from the skipped bytes, so its addr and fn are their first two
    // bytes.
    LogEntry& e = log_request(now_ms, std::span<const std::uint8_t>(rx.data(), k), via);
    e.result = "garbage";
    rx.erase(rx.begin(), rx.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return replies;
}

// Runs after a frame gap and always empties the buffer.
std::vector<Reply> SimBus::line_idle(LineFramer& framer, std::int64_t now_ms, Via via) {
  std::vector<Reply> replies;
  std::vector<std::uint8_t>& rx = framer.rx;
  if (rx.empty()) return replies;
  const std::span<const std::uint8_t> all(rx.data(), rx.size());
  // A whole buffer with a valid CRC is treated as one request; an unknown function then gets the
  // illegal-function exception from answer.
  if (rx.size() >= 4 && crc_ok(all)) {
    replies.push_back(handle_frame(all, now_ms, via));  // a request of a function we do not know
  } else {
    const int len = request_length(all);
    LogEntry& e = log_request(now_ms, all, via);
    // bad_request_crc when a known layout was complete but its CRC failed; anything shorter or
    // shapeless is garbage.
    e.result = (len > 0 && rx.size() >= static_cast<std::size_t>(len)) ? "bad_request_crc" : "garbage";
  }
  rx.clear();
  return replies;
}

}  // namespace kvl::sim
