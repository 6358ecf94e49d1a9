#pragma once
// Helpers of the simulator tests: an independent little Modbus RTU frame builder on the tests'
// own bitwise CRC (support/test_frames.h), so a fault in the shared CRC routine or the
// simulator's framing cannot hide itself, and a temporary folder.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "../support/test_frames.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

using kvl_test::crc_valid;
using kvl_test::with_crc;

inline Bytes read_req(int addr, int start, int count) {
  return with_crc({static_cast<std::uint8_t>(addr), 3, static_cast<std::uint8_t>(start >> 8),
                   static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)});
}

inline Bytes write_req(int addr, int start, std::vector<int> values) {
  const int n = static_cast<int>(values.size());
  Bytes f{static_cast<std::uint8_t>(addr), 16, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(2 * n)};
  for (int v : values) {
    f.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    f.push_back(static_cast<std::uint8_t>(v & 0xFF));
  }
  return with_crc(f);
}

inline Bytes block_req(int addr, std::uint32_t start) {
  return with_crc({static_cast<std::uint8_t>(addr), 200, static_cast<std::uint8_t>(start >> 24),
                   static_cast<std::uint8_t>(start >> 16), static_cast<std::uint8_t>(start >> 8),
                   static_cast<std::uint8_t>(start)});
}

// Word i of a function-3 answer (signed, as the tool decodes it).
inline int word(const Bytes& answer, int i) {
  return static_cast<std::int16_t>((answer[3 + 2 * i] << 8) | answer[4 + 2 * i]);
}
inline unsigned uword(const Bytes& answer, int i) { return (answer[3 + 2 * i] << 8) | answer[4 + 2 * i]; }

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    char t[] = "/tmp/kvl_simtest_XXXXXX";
    path = mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};

}  // namespace simtest
