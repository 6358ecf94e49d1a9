/*
 * Computes CRC-16/MODBUS a byte at a time from a 256-entry table built at compile time.
 */
#include "modbus/crc16.h"

#include <array>

namespace kvl {

namespace {

// Each entry is the remainder of one byte value after eight reflected shift steps, XORing the
// polynomial whenever the bit shifted out is set.
constexpr std::array<std::uint16_t, 256> make_table() {
  std::array<std::uint16_t, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t c = static_cast<std::uint16_t>(i);
    for (int b = 0; b < 8; ++b)
      c = (c & 1u) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001u) : static_cast<std::uint16_t>(c >> 1);
    t[i] = c;
  }
  return t;
}

constexpr auto kTable = make_table();

}  // namespace

std::uint16_t calc_crc(const std::uint8_t* data, std::size_t len) {
  std::uint16_t crc = 0xFFFF;
  // The low byte of the CRC XOR the data byte picks the entry, and the high byte shifts down into
  // it. An empty input returns the initial 0xFFFF.
  for (std::size_t i = 0; i < len; ++i) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFFu]);
  return crc;
}

}  // namespace kvl
