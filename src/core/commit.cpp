/*
 * Turns text typed into, or an item picked in, a bound control into the register image dev_regs.
 * Edit fields go through commit_edit_text, which finds the control's row and dispatches on its
 * kind. Numbers share commit_number: parse, check limits, write one register. Check and combo
 * boxes write bits directly, combo boxes through commit_combo_row. Each edit commit that applies
 * reports the text read back from the register and an error that commit_message turns into words.
 */
#include "core/commit.h"

#include <QLatin1String>
#include <algorithm>
#include <bit>

#include "core/conversions.h"

namespace kvl {

namespace {

// The limits that apply: a row without limits still takes only what one register holds.
t_param_limits effective_limits(t_param_limits lim) {
  if (lim.unlimited()) return {kWordMin, kWordMax};
  return lim;
}

std::int32_t halve(std::int32_t v) { return v / 2; }  // toward zero, as the field shows it

// Shared path of kinds 0 and 1: `voltage` halves what is shown and doubles what is stored.
t_edit_commit commit_number(const QString& text, int address, int decimals, t_param_limits lim, bool voltage) {
  t_edit_commit r;
  r.bound = true;
  const t_param_limits raw = effective_limits(lim);
  // Voltage mode example: raw limits 0 .. 1001 show as 0 .. 500. A typed 2,50 with two decimals
  // parses to 250 and is stored as 500.
  const t_param_limits shown = voltage ? t_param_limits{halve(raw.min), halve(raw.max)} : raw;
  const t_fixed_parse p = parse_fixed(with_dec_sep(text), decimals);  // a pasted "16.5" is 16,5
  if (!p.ok) {
    r.error.kind = t_commit_error::invalid;
  } else if (p.value < shown.min || p.value > shown.max) {
    r.error = {t_commit_error::out_of_range, shown.min, shown.max, decimals, 0};
  } else {
    dev_regs[address] = voltage ? p.value * 2 : p.value;
  }
  // Only the low 16 bits count, as the device holds them. An odd stored 501 in voltage mode shows
  // as 250.
  const std::int32_t stored = reg_low16(dev_regs[address]);
  r.shown = fmt_fixed(voltage ? halve(stored) : stored, decimals);
  return r;
}

std::int32_t low_word(std::int32_t v) { return v & 0xFFFF; }
// Setting ORs the bits in and keeps the rest. Clearing also drops everything above bit 15, because
// the mask is inverted within 16 bits only.
std::int32_t with_bits(std::int32_t v, std::uint32_t bits, bool on) {
  return on ? static_cast<std::int32_t>(static_cast<std::uint32_t>(v) | bits)
            : static_cast<std::int32_t>(static_cast<std::uint32_t>(v) & (bits ^ 0xFFFFu));
}

bool valid_param_reg(int r) { return r >= 0 && r < kMaxParamRegs; }

}  // namespace

QString commit_message(const t_commit_error& e, const std::function<QString(int)>& msg) {
  switch (e.kind) {
    case t_commit_error::invalid:
      return msg(kMsgInvalid);
    case t_commit_error::out_of_range:
      return msg(kMsgOutOfRange) + fmt_fixed(e.min, e.decimals) + QStringLiteral(" .. ") + fmt_fixed(e.max, e.decimals);
    case t_commit_error::too_long:
      return msg(kMsgTooLong) + QString::number(e.length) + msg(kMsgTruncated);
    case t_commit_error::none:
      break;
  }
  return {};
}

t_edit_commit commit_value(const QString& text, int address, int decimals, t_param_limits lim) {
  return commit_number(text, address, decimals, lim, false);
}

t_edit_commit commit_out_value(const QString& text, int address, int decimals, t_param_limits lim) {
  return commit_number(text, address, decimals, lim, common_setup.aout_mode == 1);
}

t_edit_commit commit_text(const QString& text, int address, int length) {
  t_edit_commit r;
  r.bound = true;
  QString t = trim_blanks(text);
  // The field still shows what the registers hold: they stay as they are, so a text the device
  // padded with zero bytes is not rewritten by merely passing through the field.
  const QString held = unpack_shown_text(dev_regs, address, length);
  // Because trimmed forms are compared, an unchanged field returns without error and without
  // packing.
  if (t == trim_blanks(held)) {
    r.shown = held;
    return r;
  }
  // Example with length 8: ABCDEFGHIJ is cut to ABCDEFGH and reported as too_long, yet still
  // packed. AB becomes AB followed by six blanks.
  if (t.size() > length) {
    r.error.kind = t_commit_error::too_long;
    r.error.length = length;
    t.truncate(length);
  } else {
    t = t.leftJustified(length, QLatin1Char(' '));
  }
  pack_text(address, length, t);
  r.shown = unpack_shown_text(dev_regs, address, length);
  return r;
}

t_edit_commit commit_edit_text(QStringView name, const QString& text) {
  const t_param_row* row = find_param_row(name);
  if (!row) return {};
  const int address = param_address(*row);
  switch (row->kind) {
    case pk_value:
      return commit_value(text, address, get_decp(*row), param_limits(*row));
    case pk_out_value:
      return commit_out_value(text, address, get_decp(*row), param_limits(*row));
    case pk_text:
      // For a text row the decp field is passed as the text length.
      return commit_text(text, address, row->decp);
    default:
      return {};
  }
}

bool commit_check_value(QStringView name, bool checked) {
  const t_param_row* row = find_param_row(name);
  if (!row || row->kind != pk_check) return false;
  // low_word drops the high 16 bits first, so checking the box clears them too.
  std::int32_t& cell = dev_regs[param_address(*row)];
  cell = with_bits(low_word(cell), row->mask, checked);
  return true;
}

bool commit_combo_row(const t_param_row& row, int i) {
  if (i < 0) return false;  // nothing selected: nothing to store
  std::int32_t& cell = dev_regs[param_address(row)];
  switch (row.kind) {
    case pk_value: {
      const std::int32_t w = i + row.decp;
      if (row.mask == 0) {
        cell = w;
      } else {
        // Example: mask 0x0070 gives s 4 and m 7, and item 2 with decp 1 stores 3 into bits 4 ..
        // 6. The other low bits are kept and the bits above 15 dropped; a value wider than the
        // mask is cut by m.
        const int s = std::countr_zero(row.mask);
        const std::uint32_t m = row.mask >> s;
        const std::uint32_t kept = static_cast<std::uint32_t>(cell) & (row.mask ^ 0xFFFFu);
        cell = static_cast<std::int32_t>(kept | ((static_cast<std::uint32_t>(w) & m) << s));
      }
      return true;
    }
    case pk_flag_group:
      cell = with_bits(cell, row.mask, i != 0);
      return true;
    case pk_relay: {
      // The B flag lives in a second parameter register numbered by the row's max_val; an invalid
      // number applies nothing.
      if (!valid_param_reg(row.max_val)) return false;
      std::int32_t& second = dev_regs[kParamBase + row.max_val];
      // Item 0 clears both flags, 1 sets only A, 2 sets both, 3 sets only B.
      const bool a = i == 1 || i == 2;
      const bool b = i == 2 || i == 3;
      cell = with_bits(cell, row.mask2, a);
      second = with_bits(second, row.mask, b);
      return true;
    }
    case pk_pt100_sensor:
      // The item is clamped to the row's min .. max and offset by 9, so item 2 stores 11.
      cell = 9 + std::clamp(i, row.min_val, row.max_val);
      return true;
    case pk_th_sensor: {
      const int j = std::clamp(i, row.min_val, row.max_val);
      // After clamping, item 9 is stored as 20 and every other item as itself.
      cell = j == 9 ? 20 : j;
      return true;
    }
    default:
      return false;
  }
}

bool commit_combo_item(QStringView name, int index) {
  const t_param_row* row = find_param_row(name);
  return row && commit_combo_row(*row, index);
}

}  // namespace kvl
