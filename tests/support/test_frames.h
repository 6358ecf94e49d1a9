#pragma once
// Modbus RTU frame check of the tests: a bitwise CRC-16/MODBUS written independently of the
// table-driven routine in src/modbus, so a fault there cannot hide itself in the tests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvl_test {

inline std::uint16_t crc16_bitwise(const std::uint8_t* p, std::size_t n) {
  std::uint16_t crc = 0xFFFF;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int b = 0; b < 8; ++b) crc = (crc & 1u) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001u) : crc >> 1;
  }
  return crc;
}

// The frame with its CRC appended, low byte first.
inline std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> f) {
  const std::uint16_t c = crc16_bitwise(f.data(), f.size());
  f.push_back(static_cast<std::uint8_t>(c & 0xFF));
  f.push_back(static_cast<std::uint8_t>(c >> 8));
  return f;
}

// True when the last two bytes are the CRC of the bytes before them.
inline bool crc_valid(const std::vector<std::uint8_t>& f) {
  if (f.size() < 3) return false;
  const std::uint16_t c = crc16_bitwise(f.data(), f.size() - 2);
  return f[f.size() - 2] == (c & 0xFF) && f[f.size() - 1] == (c >> 8);
}

// Holding registers of a small test slave.
using test_registers = std::array<std::uint16_t, 65536>;

// The answer of a well-behaved slave to a request frame q (CRC already checked) for functions
// 3, 16 and 200 over `regs`; empty for a frame too short for what it asks.
inline std::vector<std::uint8_t> standard_answer(const std::vector<std::uint8_t>& q, test_registers& regs) {
  if (q.size() < 8) return {};
  const int start = q[2] << 8 | q[3];
  const int cnt = q[4] << 8 | q[5];
  std::vector<std::uint8_t> a{q[0], q[1]};
  auto push_word = [&a](std::uint16_t w) {
    a.push_back(static_cast<std::uint8_t>(w >> 8));
    a.push_back(static_cast<std::uint8_t>(w & 0xFF));
  };
  if (q[1] == 3) {
    a.push_back(static_cast<std::uint8_t>(2 * cnt));
    for (int i = 0; i < cnt; ++i) push_word(regs[static_cast<std::size_t>((start + i) & 0xFFFF)]);
  } else if (q[1] == 16) {
    if (q.size() < static_cast<std::size_t>(9 + 2 * cnt)) return {};
    for (int i = 0; i < cnt; ++i)
      regs[static_cast<std::size_t>((start + i) & 0xFFFF)] = static_cast<std::uint16_t>(
          q[static_cast<std::size_t>(7 + 2 * i)] << 8 | q[static_cast<std::size_t>(8 + 2 * i)]);
    a.insert(a.end(), q.begin() + 2, q.begin() + 6);
  } else if (q[1] == 200) {
    const std::uint32_t s = static_cast<std::uint32_t>(q[2]) << 24 | q[3] << 16 | q[4] << 8 | q[5];
    for (std::uint32_t i = 0; i < 64; ++i) push_word(regs[(s + i) & 0xFFFF]);
  }
  return with_crc(a);
}

}  // namespace kvl_test
