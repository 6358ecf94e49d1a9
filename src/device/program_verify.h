#pragma once
// Checking a programming: the registers the device was sent are read back and compared one by
// one with what was written.
#include <QString>
#include <vector>

#include "core/common_data.h"
#include "device/program_device.h"

namespace kvl {

class TModbSerial;

// The registers one programming wrote and that read back as written: the parameter block
// requests (param_write_blocks) without the store command (register 56, which reads as something
// else), and the description registers 2000 .. 2000 + description_regs - 1 when it was sent.
std::vector<t_reg_block> programmed_blocks(int n_regs, bool with_cal, bool write_serial, int description_regs);

// A register that reads back other than written (low 16 bits, as the device holds them).
struct t_reg_mismatch {
  int reg = 0;
  int written = 0;
  int read = 0;
  bool operator==(const t_reg_mismatch&) const = default;
};

// Every register of the blocks where the two images differ in their low 16 bits, ascending.
std::vector<t_reg_mismatch> compare_blocks(const reg_image& written, const reg_image& read,
                                           const std::vector<t_reg_block>& blocks);

struct t_verify_result {
  bool read_ok = false;  // every read-back request was answered
  QString error;  // why not (the port, or which address did not answer)
  int compared = 0;  // registers compared
  std::vector<t_reg_mismatch> mismatches;
};

// Reads the blocks back from the device at mod_addr over port number port_num (opened with the
// line settings of the programming, closed afterwards) in requests of at most 125 and compares
// them with `written`.
t_verify_result verify_programmed(TModbSerial& port, int port_num, int mod_addr, const reg_image& written,
                                  const std::vector<t_reg_block>& blocks);

}  // namespace kvl
