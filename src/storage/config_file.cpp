// Configuration files and the parameter block text.
#include "storage/config_file.h"

#include <vector>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

constexpr QChar kMarker(0x00FE);
const QString kBar = QStringLiteral("|");
constexpr int kFwReg = 4;  // firmware version x 100 in the identification block
constexpr int kLegacySlots = 1000;  // parameter slots of a legacy file
constexpr int kEmptyFields = 7;  // unused fields between output mode and the parameters

// Whole-text 32-bit integer; `out` keeps its value when the text is not one.
bool to_int32(QStringView s, std::int64_t& out) {
  const t_fixed_parse r = parse_int32(s);
  if (r.ok) out = r.value;
  return r.ok;
}

int int_or(QStringView s, int fallback) {
  std::int64_t v = 0;
  return to_int32(s, v) ? static_cast<int>(v) : fallback;
}

// Splits "|"-separated fields off a text from the front, without copying the rest each time
// (next_field on a copy), so a file of many megabytes costs one pass.
struct field_reader {
  QStringView rest;
  QStringView next() {
    const qsizetype p = rest.indexOf(QLatin1Char('|'));
    QStringView f = p < 0 ? rest : rest.left(p);
    rest = p < 0 ? QStringView() : rest.mid(p + 1);
    return f;
  }
  void skip(int n) {
    for (int i = 0; i < n; ++i) next();
  }
};

// Reads n values of a parameter block; false at the first that is not an integer.
bool read_block(QStringView text, int n, std::vector<std::int32_t>& values) {
  field_reader r{text};
  values.assign(static_cast<size_t>(n), 0);
  for (auto& v : values) {
    std::int64_t x = 0;
    if (!to_int32(r.next(), x)) return false;
    v = static_cast<std::int32_t>(x);
  }
  return true;
}

bool parse_block_of(QStringView text, int n) {
  std::vector<std::int32_t> values;
  if (!read_block(text, n, values)) {
    dlg_error(msg_text(kMsgFileInvalid));
    return false;
  }
  for (int i = 0; i < n; ++i) dev_regs[kParamBase + i] = values[static_cast<size_t>(i)];
  return true;
}

// Current format. The whole set (comment, version, model, output mode, registers) is taken
// over only when every parameter value reads; a damaged file leaves everything as it was.
bool load_current_format(QStringView payload) {  // after the marker field
  field_reader r{payload};
  const QString comment = r.next().toString();
  const int fw = int_or(r.next(), 400);
  int mode = int_or(r.next(), 0);
  const int aout = int_or(r.next(), 0);
  r.skip(kEmptyFields);
  if (model_index_of(mode) < 0) mode = model_bit(m_qor21);  // no single model bit: model 8
  if (!parse_block_of(r.rest, param_count(model_index_of(mode)))) return false;
  // A description longer than a device holds (a file edited by hand or made by another tool)
  // is cut to what programming could send, and the user is told.
  QString kept = comment;
  if (cut_description(kept)) dlg_info(msg_text(kMsgDescriptionCut).arg(kDescriptionMaxChars));
  common_setup.comment_str = kept;
  common_setup.comment_chg = true;
  ol_regs[kFwReg] = fw;
  common_setup.dev_mode = mode;
  common_setup.aout_mode = aout;
  return true;
}

// Legacy format (the payload after field 1): field 2 ignored, version with a dot, output number, 1000 parameter
// slots, variant flag, family flag, subtype code.
bool load_legacy_format(QStringView payload) {
  field_reader r{payload};  // starts at field 2
  r.skip(1);
  QString ver_text = r.next().toString();
  ver_text.remove(QLatin1Char('.'));
  std::int64_t version = 0, out_num = 0, variant = 0, family = 0, subtype = 0;
  bool ok = to_int32(ver_text, version);
  ok = to_int32(r.next(), out_num) && ok;
  if (ok && version < 400) return false;
  const QStringView params = r.rest;
  r.skip(kLegacySlots);
  ok = to_int32(r.next(), variant) && ok;
  ok = to_int32(r.next(), family) && ok;
  if (!to_int32(r.next(), subtype)) subtype = 0;
  if (!ok || version < 400) return false;
  // The slots are read with the parameter count of the model selected before the load.
  if (!parse_block_of(params, param_count())) return false;
  common_setup.aout_mode = out_num <= 20 ? 1 : 0;
  ol_regs[kFwReg] = static_cast<std::int32_t>(version);
  common_setup.dev_mode = legacy_dev_mode(variant, family, subtype);
  return true;
}

}  // namespace

QString param_block_text() {
  const int n = param_count();
  QString out;
  out.reserve(n * 6);
  for (int r = 0; r < n; ++r) {
    out += QString::number(dev_regs[kParamBase + r]);
    out += QLatin1Char('|');
  }
  return out;
}

bool parse_param_block(const QString& text) { return parse_block_of(text, param_count()); }

QString expand_comment(const QString& comment) { return expand_line_breaks(comment); }

QString config_payload() {
  QString p;
  p += kMarker;
  p += kBar + expand_comment(common_setup.comment_str);
  p += kBar + QString::number(ol_regs[kFwReg]);
  p += kBar + QString::number(common_setup.dev_mode);
  p += kBar + QString::number(common_setup.aout_mode);
  p += QString(kEmptyFields + 1, QLatin1Char('|'));
  p += param_block_text();
  return p;
}

bool save_config_file(const QString& path) {
  // write_sum_file refuses (with a message) a description holding characters above U+00FF,
  // which the file could not bring back unchanged.
  return write_sum_file(path, config_payload());
}

bool load_config_file(const QString& path) {
  const QString payload = read_sum_file(path);
  if (payload.isEmpty()) return false;
  field_reader r{payload};
  const QStringView first = r.next();
  if (first.size() == 1 && first[0] == kMarker) return load_current_format(r.rest);
  return load_legacy_format(r.rest);
}

int legacy_dev_mode(std::int64_t variant, std::int64_t family, std::int64_t subtype) {
  if (family == 0) return variant == 0 ? model_bit(m_vaq20) : model_bit(m_vaq21);
  if (variant == 0) return model_bit(m_qor20);
  // The subtype codes are the variant codes of the device family 112 (any other: QOR21).
  const int code = subtype >= INT32_MIN && subtype <= INT32_MAX ? static_cast<int>(subtype) : 0;
  return decode_device_type(112, code);
}

bool confirm_discard_changes() {
  const QString& snap = common_setup.compare_str;
  if (snap.isEmpty() || snap == param_block_text()) return true;
  return dlg_question(msg_text(kMsgUnsavedChanges)) == kDlgConfirm;
}

QString proposed_config_name(const QString& dev_type, const QString& ser_num) {
  const QString t = dev_type.trimmed(), s = ser_num.trimmed();
  if (t.isEmpty() && s.isEmpty()) return {};
  return safe_name_piece(t) + QLatin1Char('_') + safe_name_piece(s);
}

}  // namespace kvl
