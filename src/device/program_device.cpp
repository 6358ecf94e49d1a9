#include "device/program_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "modbus/serial_io.h"
#include "storage/config_file.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

constexpr int kSerialReg = kParamBase + 123;  // serial number, 4 registers
constexpr int kRegOutputStage = 26;

QString memo_text() {
  return device_hooks().memo_text ? device_hooks().memo_text() : common_setup.comment_str;
}

bool serial_editable() { return device_hooks().serial_editable && device_hooks().serial_editable(); }

int write_block(const t_reg_block& b) {
  return modb_serial.set_mod_regs(common_setup.mod_addr, b.start, b.count, &dev_regs[b.start]);
}

// The description step: pack, then send in requests of 30.
bool write_description() {
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  common_setup.comment_chg = false;
  const int k = pack_description(memo_text(), dev_regs);
  for (const t_reg_block& b : split_blocks(kTextBase, k, kTextWriteChunk)) {
    if (write_block(b) != 0) {
      common_setup.comment_chg = true;  // not in the device yet: send it again next time
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<t_reg_block> split_blocks(int start, int count, int chunk) {
  std::vector<t_reg_block> out;
  for (int j = 0; j < count; j += chunk) out.push_back({start + j, std::min(chunk, count - j)});
  return out;
}

std::vector<t_reg_block> param_write_blocks(int n_regs, bool with_cal, bool write_serial) {
  std::vector<t_reg_block> out;
  const int first = with_cal ? 0 : kCalRegCount;
  out.push_back({kParamBase + first, 123 - first});
  if (write_serial) out.push_back({kSerialReg, 4});
  if (n_regs > 127) out.push_back({kParamBase + 127, n_regs - 127});
  out.push_back({kRegParamsStored, 1});
  return out;
}

QByteArray description_bytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size() + 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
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
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append('?');
    }
  }
  if (out.size() > kMaxDescriptionChars) {
    out.truncate(kMaxDescriptionChars);
    // Never leave half of a CR LF pair at the end.
    if (out.endsWith('\r')) out.chop(1);
  }
  return out;
}

int pack_description(const QString& text, reg_image& img) {
  QByteArray bytes = description_bytes(text);
  bytes.append(static_cast<char>(kDescriptionEnd));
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
  const QString d = unpack_text(chk_regs, kSerialReg, 8);
  const QString p = unpack_text(dev_regs, kSerialReg, 8);
  if (d == p) return true;
  const QString br = QStringLiteral("\r\n");
  return dlg_question(msg_text(26) + br + d + br + msg_text(27) + br + p + br + msg_text(28)) == kDlgConfirm;
}

bool write_param_regs(bool with_cal) {
  dev_regs[kRegParamsStored] = 1;
  for (const t_reg_block& b : param_write_blocks(param_count(), with_cal, serial_editable()))
    if (write_block(b) != 0) return false;
  if (common_setup.comment_chg && !write_description()) return false;
  return true;
}

program_outcome program_device(bool with_cal) {
  if (!begin_device_access()) return program_outcome::busy;

  program_outcome out = program_outcome::ok;
  if (dlg_question(msg_text(24)) != kDlgConfirm) {
    out = program_outcome::declined;
  } else {
    set_busy_cursor(true);
    if (!modb_serial.setup_port(common_setup.com_num, 2, parity_even)) {
      out = program_outcome::no_port;
      set_busy_cursor(false);
      dlg_error(msg_text(78));
    } else if (modb_serial.get_mod_regs(common_setup.mod_addr, kSerialReg, 4, &chk_regs[kSerialReg]) != 0 ||
               modb_serial.get_mod_regs(common_setup.mod_addr, kRegOutputStage, 1, &chk_regs[kRegOutputStage]) != 0) {
      out = program_outcome::no_answer;
      set_busy_cursor(false);
      dlg_error(msg_text(73));
    } else if (device_aout_mode() != common_setup.aout_mode) {
      out = program_outcome::jumper;
      set_busy_cursor(false);
      dlg_error(msg_text(25));
    } else {
      set_busy_cursor(false);
      if (!confirm_serial_overwrite()) {
        out = program_outcome::serial_kept;
      } else {
        set_busy_cursor(true);
        const bool ok = write_param_regs(with_cal);
        set_busy_cursor(false);
        if (ok) {
          dlg_info(msg_text(29));
          common_setup.compare_str = param_block_text();
        } else {
          out = program_outcome::write_failed;
          dlg_error(msg_text(30));
        }
      }
    }
  }

  ol_params_read = false;
  set_poll_timer(true);
  set_busy_cursor(false);
  return out;
}

}  // namespace kvl
