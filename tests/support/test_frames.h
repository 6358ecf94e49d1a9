#pragma once
// Modbus RTU frame check of the tests: a bitwise CRC-16/MODBUS written independently of the
// table-driven routine in src/modbus, so a fault there cannot hide itself in the tests.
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

}  // namespace kvl_test
