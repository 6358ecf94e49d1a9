/*
 * Programs a device with the window's parameter set. Register blocks are planned, and the
 * description is encoded into registers 2000 onward. The device's identification, output stage and
 * serial number are checked against the set. The writes then go out in order, and a report says
 * how far they got. program_device wraps program_steps between the access guard and the restart of
 * the poll timer. program_steps opens the port, reads back, closes the port for any question,
 * reopens it for the writes, and returns one program_outcome for each way it ends.
 */
#include "device/program_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "storage/config_file.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

// 1123..1126 when kParamBase is 1000. param_write_blocks skips these four registers unless the
// serial number is editable.
constexpr int kSerialReg = kParamBase + 123;  // serial number, 4 registers
constexpr int kRegOutputStage = 26;
// Identification read before writing: device code (0), variant (2), firmware (4) and the output
// stage (26) in one request.
constexpr int kCheckRegCount = kRegOutputStage + 1;

// Without a memo hook, the description is the stored comment string.
QString memo_text() { return device_hooks().memo_text ? device_hooks().memo_text() : common_setup.comment_str; }

// No hook means the serial number is never written.
bool serial_editable() { return device_hooks().serial_editable && device_hooks().serial_editable(); }

// Sends the dev_regs values at the block's own indices, so dev_regs must already hold everything
// to be written. Zero means success.
int write_block(TModbSerial& port, const t_reg_block& b) {
  return port.set_mod_regs(common_setup.mod_addr, b.start, b.count, &dev_regs[b.start]);
}

QString model_name(int dev_mode) {
  const int m = model_index_of(dev_mode);
  return m < 0 ? QString() : QString::fromUtf8(dev_tab[m].name);
}

bool open_port(TModbSerial& port) {
  if (port.setup_port(common_setup.com_num, 2, parity_even)) return true;
  device_error(port_failure_text(port));
  return false;
}

// One read-back request into chk_regs; a device that does not answer is reported.
bool read_back(TModbSerial& port, int start, int count) {
  if (port.get_mod_regs(common_setup.mod_addr, start, count, &chk_regs[start]) == 0) return true;
  device_error(no_answer_text(port, common_setup.mod_addr));
  return false;
}

// The message of a failed write: before anything arrived the set was not transferred; after
// that the device may hold a mix of old and new parameters and must be programmed again.
QString write_failure_text(const t_write_report& w) {
  const QString first = w.requests_done == 0 ? msg_text(kMsgNotProgrammed) : msg_text(kMsgPartlyProgrammed);
  return with_detail(first, msg_text(kMsgFailedStep).arg(write_step_text(w.failed)));
}

}  // namespace

std::vector<t_reg_block> split_blocks(int start, int count, int chunk) {
  std::vector<t_reg_block> out;
  // Example: start 2000, count 65, chunk 30 gives {2000,30}, {2030,30}, {2060,5}. A count of 0
  // gives no blocks.
  for (int j = 0; j < count; j += chunk) out.push_back({start + j, std::min(chunk, count - j)});
  return out;
}

std::vector<t_reg_block> param_write_blocks(int n_regs, bool with_cal, bool write_serial) {
  std::vector<t_reg_block> out;
  // Example: without calibration, first = 70, so the first block is {kParamBase+70, 53}. Both
  // variants end at parameter register 122.
  const int first = with_cal ? 0 : kCalRegCount;
  out.push_back({kParamBase + first, 123 - first});
  if (write_serial) out.push_back({kSerialReg, 4});
  // With n_regs = 140, this adds {kParamBase+127, 13}. With n_regs = 127 or fewer, nothing follows
  // the serial number.
  if (n_regs > 127) out.push_back({kParamBase + 127, n_regs - 127});
  // The store command always comes last, after every parameter register has been sent.
  out.push_back({kRegParamsStored, 1});
  return out;
}

QByteArray description_bytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
      // A CR LF pair, a lone CR and a lone LF all become one CR LF.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.append("\r\n");
    } else if (c == u'\t') {
      out.append(' ');
    } else if (c >= 32 && c <= 250) {
      out.append(static_cast<char>(c));
    } else if (c == u'ü') {
      out.append("ue");
    } else if (c == u'û') {
      out.append('u');
    } else if (c == u'ý' || c == u'ÿ') {
      out.append('y');
    } else if (c == u'þ') {
      out.append("th");
    } else {
      // A surrogate pair becomes a single '?', not two.
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append('?');
    }
  }
  if (out.size() > kDescriptionMaxChars) {
    out.truncate(kDescriptionMaxChars);
    // Never leave half of a CR LF pair at the end.
    if (out.endsWith('\r')) out.chop(1);
  }
  return out;
}

int pack_description(const QString& text, reg_image& img) {
  QByteArray bytes = description_bytes(text);
  // The end code is appended after truncation, so at most kDescriptionMaxChars text bytes come
  // before it.
  bytes.append(static_cast<char>(kDescriptionEnd));
  // Rounds up. Example: "Hi" plus the end code is 3 bytes, giving k = 2. The first register holds
  // 'H' in the high byte and 'i' in the low byte; the second holds the end code in the high byte
  // and 0 in the low byte.
  const int k = static_cast<int>((bytes.size() + 1) / 2);
  for (int j = 0; j < k; ++j) {
    const int hi = static_cast<unsigned char>(bytes[2 * j]);
    const int lo = 2 * j + 1 < bytes.size() ? static_cast<unsigned char>(bytes[2 * j + 1]) : 0;
    img[kTextBase + j] = (hi << 8) | lo;
  }
  return k;
}

int device_aout_mode() { return aout_mode_of(chk_regs[kRegOutputStage]); }

bool confirm_serial_overwrite() {
  // Eight characters, two per register, cover the four serial registers.
  const QString d = unpack_text(chk_regs, kSerialReg, 8);
  const QString p = unpack_text(dev_regs, kSerialReg, 8);
  if (d == p) return true;
  const QString br = QStringLiteral("\r\n");
  return dlg_question(msg_text(kMsgSerialDevice) + br + d + br + msg_text(kMsgSerialSet) + br + p + br +
                      msg_text(kMsgContinueAnyway)) == kDlgConfirm;
}

t_write_report write_param_regs(TModbSerial& port, bool with_cal) {
  t_write_report w;
  // Set before the blocks are sent, because write_block sends register 56 from dev_regs.
  dev_regs[kRegParamsStored] = 1;
  std::vector<t_reg_block> blocks = param_write_blocks(param_count(), with_cal, serial_editable());
  // Blocks at this index or later are description blocks.
  const std::size_t param_requests = blocks.size();
  const bool description = common_setup.comment_chg;
  if (description) {
    const int k = pack_description(memo_text(), dev_regs);
    for (const t_reg_block& b : split_blocks(kTextBase, k, kTextWriteChunk)) blocks.push_back(b);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i == param_requests) {  // the device stores the parameters first
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      // Cleared before the description goes out. It is set again below if any later request fails.
      common_setup.comment_chg = false;
    }
    if (write_block(port, blocks[i]) != 0) {
      w.ok = false;
      w.failed = blocks[i];
      // Not in the device yet: the description is sent again by the next programming.
      if (description) common_setup.comment_chg = true;
      return w;
    }
    ++w.requests_done;
  }
  return w;
}

t_model_refusal check_set_model(const reg_image& chk, int set_dev_mode) {
  const t_model_check c = assess_device_model(chk, set_dev_mode, common_setup.aout_mode);
  const QString set_model = model_name(set_dev_mode);
  // Result 1 is an unknown device. The message shows the low 16 bits of registers 0 and 2 together
  // with the set's model.
  if (c.result == 1)
    return {program_outcome::unknown_device,
            with_detail(msg_text(kMsgDeviceUnknown),
                        msg_text(kMsgProgUnknownDevice).arg(reg_low16(chk[0])).arg(reg_low16(chk[2])).arg(set_model))};
  // A model mismatch is reported before firmware support is checked.
  if (c.dev_mode != set_dev_mode)
    return {program_outcome::wrong_model, msg_text(kMsgWrongModel).arg(model_name(c.dev_mode), set_model)};
  if (c.result == 2)
    return {program_outcome::bad_firmware,
            with_detail(msg_text(kMsgFirmwareUnsupported),
                        msg_text(kMsgProgFirmware).arg(fw_version_text(c.fw_version), model_name(c.dev_mode)))};
  return {program_outcome::ok, QString()};
}

QString write_step_text(const t_reg_block& b) {
  const int last = b.start + b.count - 1;
  // Checked first, since each description block starts at kTextBase or higher.
  if (b.start >= kTextBase) return msg_text(kMsgStepDescription);
  if (b.start == kRegParamsStored) return msg_text(kMsgStepStore).arg(b.start);
  if (b.start == kSerialReg) return msg_text(kMsgStepSerial).arg(b.start).arg(last);
  return msg_text(kMsgStepParamBlock).arg(b.start).arg(last);
}

namespace {

// The programming between the access guard and giving the timer back; every message and
// question is shown with the port closed.
program_outcome program_steps(TModbSerial& port, bool with_cal) {
  if (dlg_question(msg_text(kMsgOverwrite)) != kDlgConfirm) return program_outcome::declined;
  set_busy_cursor(true);
  if (!open_port(port)) return program_outcome::no_port;
  // Any refusal from here to the jumper check returns before anything is written.
  if (!read_back(port, 0, kCheckRegCount)) return program_outcome::no_answer;
  // A set of another model would land in registers that mean something else in this device.
  if (const t_model_refusal r = check_set_model(chk_regs, common_setup.dev_mode); r.outcome != program_outcome::ok) {
    device_error(r.text);
    return r.outcome;
  }
  if (!read_back(port, kSerialReg, 4)) return program_outcome::no_answer;
  if (device_aout_mode() != common_setup.aout_mode) {
    device_error(msg_text(kMsgJumperMismatch));
    return program_outcome::jumper;
  }
  port.close_com();  // no question waits with the line held
  set_busy_cursor(false);
  if (!confirm_serial_overwrite()) return program_outcome::serial_kept;

  set_busy_cursor(true);
  // The port was closed for the question, so it is opened again for the writes.
  if (!open_port(port)) return program_outcome::no_port;
  const t_write_report w = write_param_regs(port, with_cal);
  if (!w.ok) {
    device_error(write_failure_text(w));
    // requests_done separates "nothing arrived" from "the device may hold a mix of old and new
    // values".
    return w.requests_done == 0 ? program_outcome::write_failed : program_outcome::partly_written;
  }
  device_info(msg_text(kMsgProgrammed));
  // The programmed set becomes the change snapshot, so the window counts it as unchanged.
  common_setup.compare_str = param_block_text();
  return program_outcome::ok;
}

}  // namespace

program_outcome program_device(bool with_cal) {
  if (!begin_device_access()) return program_outcome::busy;
  // The window's master: device_error and device_info close its port before a message shows.
  const program_outcome out = program_steps(modb_serial, with_cal);
  // These last steps run for every outcome of program_steps. Only the busy return skips them.
  ol_params_read = false;
  set_poll_timer(true);
  set_busy_cursor(false);
  return out;
}

}  // namespace kvl
