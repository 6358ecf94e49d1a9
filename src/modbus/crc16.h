#pragma once
// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
// The check value for the ASCII text "123456789" is 0x4B37.
#include <cstddef>
#include <cstdint>

namespace kvl {

std::uint16_t calc_crc(const std::uint8_t* data, std::size_t len);

}  // namespace kvl
