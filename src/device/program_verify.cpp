/*
 * Checks a programming. The blocks one programming wrote are listed, then read back from the
 * device into a fresh image in chunks, then compared register by register with the written image.
 * verify_programmed opens and closes the port itself, and a failed read request ends the check
 * without any comparison.
 */
#include "device/program_verify.h"

#include <algorithm>
#include <memory>

#include "device/port_messages.h"
#include "device/read_device.h"
#include "modbus/serial_io.h"

namespace kvl {

std::vector<t_reg_block> programmed_blocks(int n_regs, bool with_cal, bool write_serial, int description_regs) {
  std::vector<t_reg_block> out;
  for (const t_reg_block& b : param_write_blocks(n_regs, with_cal, write_serial))
    if (b.start != kRegParamsStored) out.push_back(b);
  // Clamped to the 1000 description registers.
  if (description_regs > 0) out.push_back({kTextBase, std::min(description_regs, kTextRegCount)});
  return out;
}

std::vector<t_reg_mismatch> compare_blocks(const reg_image& written, const reg_image& read,
                                           const std::vector<t_reg_block>& blocks) {
  std::vector<t_reg_mismatch> out;
  for (const t_reg_block& b : blocks) {
    // Registers outside the image are skipped.
    for (int r = std::max(b.start, 0); r < b.start + b.count && r < kRegCount; ++r) {
      const int w = reg_low16(written[r]), v = reg_low16(read[r]);
      if (w != v) out.push_back({r, w, v});
    }
  }
  std::sort(out.begin(), out.end(), [](const t_reg_mismatch& x, const t_reg_mismatch& y) { return x.reg < y.reg; });
  // Overlapping blocks would report the same register twice. Sorting first lets unique remove
  // these duplicates.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

t_verify_result verify_programmed(TModbSerial& port, int port_num, int mod_addr, const reg_image& written,
                                  const std::vector<t_reg_block>& blocks) {
  t_verify_result res;
  if (!port.setup_port(port_num, 2, parity_even)) {
    res.error = port_failure_text(port, port_num);
    return res;
  }
  auto read = std::make_unique<reg_image>();
  for (const t_reg_block& b : blocks) {
    for (const t_reg_block& part : split_blocks(b.start, b.count, kParamReadChunk)) {
      if (port.get_mod_regs(mod_addr, part.start, part.count, &(*read)[part.start]) != 0) {
        res.error = no_answer_text(port, mod_addr);
        port.close_com();
        return res;
      }
    }
    // Counts each block's full size, overlaps included.
    res.compared += b.count;
  }
  port.close_com();
  res.read_ok = true;
  res.mismatches = compare_blocks(written, *read, blocks);
  return res;
}

}  // namespace kvl
