// The configuration export listing.
#include "storage/export_file.h"

#include <QDir>

#include "core/atomic_file.h"
#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "storage/sum_file.h"
#include "texts/text_table.h"

namespace kvl {

// Rows with mask kRowNotVaq are listed for the qor and kyr models only, rows with kRowVaq for the
// vaq models only. The listing leaves out the models of a mask; it does not read kMaskOnly.
const std::array<t_exp_row, kExpRows> exp_tab = {
    t_exp_row{kRowAll, "", kMsgNoConfiguration, {}},  // 0
    t_exp_row{kRowAll, "", 0, {"lbl_dev_type", "pnl_dev_type"}},  // 1
    t_exp_row{kRowAll, "", 0, {"lbl_fw_version", "pnl_fw_version"}},  // 2
    t_exp_row{kRowAll, "", 0, {"lbl_param_crc", "pnl_param_crc"}},  // 3
    t_exp_row{kRowAll, "", 0, {"lbl_dev_sernum", "txt_dev_sernum"}},  // 4
    t_exp_row{kRowAll, "", 0, {"lbl_dev_tag", "txt_dev_tag"}},  // 5
    t_exp_row{kRowAll, "", 0, {"lbl_dev_addr", "cmb_dev_addr"}},  // 6
    t_exp_row{kRowAll, "", 1, {}},  // 7
    t_exp_row{kRowNotVaq, "", 0, {"tab_inp_qor"}},  // 8
    t_exp_row{kRowNotVaq, "", 0, {"grp_qor_meas_rng"}},  // 9
    t_exp_row{kRowNotVaq, "grp_qor_meas_rng", 0, {"lbl_qor_meas_beg", "txt_qor_meas_beg", "lbl_qor_meas_beg_u"}},  // 10
    t_exp_row{kRowNotVaq, "grp_qor_meas_rng", 0, {"lbl_qor_meas_end", "txt_qor_meas_end", "lbl_qor_meas_end_u"}},  // 11
    t_exp_row{
        kRowNotVaq, "grp_qor_meas_rng", 0, {"lbl_qor_meas_filt", "txt_qor_meas_filt", "lbl_qor_meas_filt_u"}},  // 12
    t_exp_row{kRowNotVaq, "grp_qor_meas_rng", 0, {"chk_qor_meas_sqr"}},  // 13
    t_exp_row{kRowNotVaq, "", 0, {"grp_qor_meas_chk"}},  // 14
    t_exp_row{kRowNotVaq, "grp_qor_meas_chk", 0, {"lbl_qor_lim_min", "txt_qor_lim_min", "lbl_qor_lim_min_u"}},  // 15
    t_exp_row{kRowNotVaq, "grp_qor_meas_chk", 0, {"lbl_qor_lim_max", "txt_qor_lim_max", "lbl_qor_lim_max_u"}},  // 16
    t_exp_row{kRowNotVaq, "", 0, {"grp_qor_meas_phys"}},  // 17
    t_exp_row{
        kRowNotVaq, "grp_qor_meas_phys", 0, {"lbl_qor_phys_beg", "txt_qor_phys_beg", "lbl_qor_phys_beg_u"}},  // 18
    t_exp_row{
        kRowNotVaq, "grp_qor_meas_phys", 0, {"lbl_qor_phys_end", "txt_qor_phys_end", "lbl_qor_phys_end_u"}},  // 19
    t_exp_row{kRowVaq, "", 0, {"tab_inp_vaq"}},  // 20
    t_exp_row{kRowVaq, "", 0, {"grp_vaq_meas_rng"}},  // 21
    t_exp_row{kRowVaq, "grp_vaq_meas_rng", 0, {"lbl_sens_type", "cmb_sens_type"}},  // 22
    t_exp_row{kRowVaq, "grp_vaq_meas_rng", 0, {"lbl_vaq_meas_beg", "txt_vaq_meas_beg", "lbl_vaq_meas_beg_u"}},  // 23
    t_exp_row{kRowVaq, "grp_vaq_meas_rng", 0, {"lbl_vaq_meas_end", "txt_vaq_meas_end", "lbl_vaq_meas_end_u"}},  // 24
    t_exp_row{kRowVaq, "grp_vaq_meas_rng", 0, {"lbl_vaq_meas_filt", "txt_vaq_meas_filt", "lbl_vaq_meas_filt_u"}},  // 25
    t_exp_row{kRowVaq, "grp_vaq_meas_rng", 0, {"lbl_vaq_lead", "txt_vaq_lead", "lbl_vaq_lead_u"}},  // 26
    t_exp_row{kRowVaq, "", 0, {"grp_vaq_meas_phy"}},  // 27
    t_exp_row{kRowVaq, "grp_vaq_meas_phy", 0, {"lbl_vaq_phys_beg", "txt_vaq_phys_beg", "lbl_vaq_phys_beg_u"}},  // 28
    t_exp_row{kRowVaq, "grp_vaq_meas_phy", 0, {"lbl_vaq_phys_end", "txt_vaq_phys_end", "lbl_vaq_phys_end_u"}},  // 29
    t_exp_row{kRowVaq, "grp_vaq_meas_phy", 0, {"lbl_vaq_lim_min", "txt_vaq_lim_min", "lbl_vaq_lim_min_u"}},  // 30
    t_exp_row{kRowVaq, "grp_vaq_meas_phy", 0, {"lbl_vaq_lim_max", "txt_vaq_lim_max", "lbl_vaq_lim_max_u"}},  // 31
    t_exp_row{kRowAll, "", 1, {}},  // 32
    t_exp_row{kRowAll, "", 0, {"tab_outputs"}},  // 33
    t_exp_row{kRowAll, "", 0, {"grp_aout_rng"}},  // 34
    t_exp_row{kRowAll, "", 0, {"lbl_aout_rng_beg", "txt_aout_rng_beg", "lbl_aout_rng_beg_u"}},  // 35
    t_exp_row{kRowAll, "", 0, {"lbl_aout_rng_end", "txt_aout_rng_end", "lbl_aout_rng_end_u"}},  // 36
    t_exp_row{kRowAll, "", 0, {"lbl_aout_filt", "txt_aout_filt", "lbl_aout_filt_u"}},  // 37
    t_exp_row{kRowAll, "", 0, {"chk_aout_sqr"}},  // 38
    t_exp_row{kRowAll, "", 0, {"grp_aout_lim"}},  // 39
    t_exp_row{kRowAll, "", 0, {"lbl_aout_lim_min", "txt_aout_lim_min", "lbl_aout_lim_min_u"}},  // 40
    t_exp_row{kRowAll, "", 0, {"lbl_aout_lim_max", "txt_aout_lim_max", "lbl_aout_lim_max_u"}},  // 41
    t_exp_row{kRowAll, "", 0, {"lbl_aout_err", "txt_aout_err", "lbl_aout_err_u"}},  // 42
    t_exp_row{kRowAll, "", 1, {}},  // 43
    t_exp_row{kRowAll, "", 0, {"tab_alarms"}},  // 44
    t_exp_row{kRowAll, "", 0, {"grp_al_1"}},  // 45
    t_exp_row{kRowAll, "grp_al_1", 0, {"lbl_al1_val", "txt_al1_val", "lbl_al1_val_u"}},  // 46
    t_exp_row{kRowAll, "grp_al_1", 0, {"lbl_al1_typ", "cmb_al1_typ"}},  // 47
    t_exp_row{kRowAll, "grp_al_1", 0, {"lbl_al1_fun", "cmb_al1_fun"}},  // 48
    t_exp_row{kRowAll, "grp_al_1", 0, {"lbl_al1_hyst", "txt_al1_hyst", "lbl_al1_hyst_u"}},  // 49
    t_exp_row{kRowAll, "grp_al_1", 0, {"lbl_al1_del", "txt_al1_del", "lbl_al1_del_u"}},  // 50
    t_exp_row{kRowAll, "", 0, {"grp_al_2"}},  // 51
    t_exp_row{kRowAll, "grp_al_2", 0, {"lbl_al2_val", "txt_al2_val", "lbl_al2_val_u"}},  // 52
    t_exp_row{kRowAll, "grp_al_2", 0, {"lbl_al2_typ", "cmb_al2_typ"}},  // 53
    t_exp_row{kRowAll, "grp_al_2", 0, {"lbl_al2_fun", "cmb_al2_fun"}},  // 54
    t_exp_row{kRowAll, "grp_al_2", 0, {"lbl_al2_hyst", "txt_al2_hyst", "lbl_al2_hyst_u"}},  // 55
    t_exp_row{kRowAll, "grp_al_2", 0, {"lbl_al2_del", "txt_al2_del", "lbl_al2_del_u"}},  // 56
    t_exp_row{kRowAll, "", 0, {"grp_al_3"}},  // 57
    t_exp_row{kRowAll, "grp_al_3", 0, {"lbl_al3_val", "txt_al3_val", "lbl_al3_val_u"}},  // 58
    t_exp_row{kRowAll, "grp_al_3", 0, {"lbl_al3_typ", "cmb_al3_typ"}},  // 59
    t_exp_row{kRowAll, "grp_al_3", 0, {"lbl_al3_fun", "cmb_al3_fun"}},  // 60
    t_exp_row{kRowAll, "grp_al_3", 0, {"lbl_al3_hyst", "txt_al3_hyst", "lbl_al3_hyst_u"}},  // 61
    t_exp_row{kRowAll, "grp_al_3", 0, {"lbl_al3_del", "txt_al3_del", "lbl_al3_del_u"}},  // 62
    t_exp_row{kRowAll, "", 0, {"grp_al_4"}},  // 63
    t_exp_row{kRowAll, "grp_al_4", 0, {"lbl_al4_val", "txt_al4_val", "lbl_al4_val_u"}},  // 64
    t_exp_row{kRowAll, "grp_al_4", 0, {"lbl_al4_typ", "cmb_al4_typ"}},  // 65
    t_exp_row{kRowAll, "grp_al_4", 0, {"lbl_al4_fun", "cmb_al4_fun"}},  // 66
    t_exp_row{kRowAll, "grp_al_4", 0, {"lbl_al4_hyst", "txt_al4_hyst", "lbl_al4_hyst_u"}},  // 67
    t_exp_row{kRowAll, "grp_al_4", 0, {"lbl_al4_del", "txt_al4_del", "lbl_al4_del_u"}},  // 68
    t_exp_row{kRowAll, "", 0, {"lbl_grad_win", "txt_grad_win", "lbl_grad_win_u"}},  // 69
    t_exp_row{kRowAll, "", 1, {}},  // 70
    t_exp_row{kRowAll, "", 0, {"tab_monitoring"}},  // 71
    t_exp_row{kRowAll, "", 0, {"grp_supv_meas"}},  // 72
    t_exp_row{kRowAll, "", 0, {"", "lbl_max_dev"}},  // 73
    t_exp_row{kRowAll, "", 0, {"lbl_supv_meas_1", "txt_supv_meas_1", "lbl_supv_meas_1_u"}},  // 74
    t_exp_row{kRowAll, "", 0, {"lbl_supv_meas_2", "txt_supv_meas_2", "lbl_supv_meas_2_u"}},  // 75
    t_exp_row{kRowAll, "", 0, {"lbl_supv_meas_3", "txt_supv_meas_3", "lbl_supv_meas_3_u"}},  // 76
    t_exp_row{kRowAll, "", 0, {"lbl_supv_meas_4", "txt_supv_meas_4", "lbl_supv_meas_4_u"}},  // 77
    t_exp_row{kRowAll, "", 0, {"grp_supv_out"}},  // 78
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_sources", "lbl_aout_act", "lbl_rel1_act", "lbl_rel2_act", "lbl_rel3_act", "lbl_rel4_act"}},  // 79
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src1", "cmb_aout_act1", "cmb_rel1_act1", "cmb_rel2_act1", "cmb_rel3_act1", "cmb_rel4_act1"}},  // 80
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src2", "cmb_aout_act2", "cmb_rel1_act2", "cmb_rel2_act2", "cmb_rel3_act2", "cmb_rel4_act2"}},  // 81
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src3", "cmb_aout_act3", "cmb_rel1_act3", "cmb_rel2_act3", "cmb_rel3_act3", "cmb_rel4_act3"}},  // 82
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src4", "cmb_aout_act4", "cmb_rel1_act4", "cmb_rel2_act4", "cmb_rel3_act4", "cmb_rel4_act4"}},  // 83
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src5", "cmb_aout_act5", "cmb_rel1_act5", "cmb_rel2_act5", "cmb_rel3_act5", "cmb_rel4_act5"}},  // 84
    t_exp_row{
        kRowAll,
        "",
        0,
        {"lbl_err_src6", "cmb_aout_act6", "cmb_rel1_act6", "cmb_rel2_act6", "cmb_rel3_act6", "cmb_rel4_act6"}},  // 85
};

namespace {
// Every listed line ends with CR LF, including the blank lines that code-1 rows produce.
const QString kCrLf = QStringLiteral("\r\n");

// A null or empty name means no control. An empty vis_ctrl puts no visibility condition on the
// row, and an empty cell name is skipped without adding a separator.
bool has_name(const char* s) { return s != nullptr && *s != '\0'; }
}  // namespace

// When the decimal separator is a comma, cells are separated by ";", so a value such as 1,5 stays
// one cell. With any other decimal separator the list separator is ",".
QChar export_list_separator() { return dec_sep == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(','); }

// Walks exp_tab in table order and builds the listing one row at a time. A row may be dropped by
// its mask or by a hidden or unknown vis_ctrl. Otherwise it becomes a blank line (code 1), a
// single message text (code above 10) or a line of the visible cells joined by list_sep.
QString build_export_text(const exp_lookup_t& lookup, QChar list_sep) {
  // Looks a control up through the caller's lookup. A name the lookup does not know shows an error
  // dialog with that name, and the cell or row is left out. Such a dialog appears again for each
  // reference to that name in the table.
  const auto find = [&](const char* name) {
    const QString n = QString::fromLatin1(name);
    t_exp_control c = lookup(n);
    if (!c.found) dlg_error(QStringLiteral("Ctrl not found:") + n);
    return c;
  };
  // The mask of a row names the models that do not get it. A row is skipped when its mask shares a
  // bit with the model bit held in dev_mode.
  const auto mode = static_cast<std::uint32_t>(common_setup.dev_mode);
  QString result;
  for (const t_exp_row& row : exp_tab) {
    if ((row.mask & mode) != 0) continue;
    // The vis_ctrl check comes before the code check. Rows in a hidden group are dropped, and so
    // is any code-1 or message row that has a hidden vis_ctrl.
    if (has_name(row.vis_ctrl)) {
      const t_exp_control v = find(row.vis_ctrl);
      if (!v.found || !v.visible) continue;
    }
    // Code-1 rows give an empty line between the sections of the listing and produce no cells.
    if (row.code == 1) {
      result += kCrLf;
      continue;
    }
    QString line;
    // A code above 10 is a message number (row 0 uses kMsgNoConfiguration). Its text becomes the
    // whole line as one cell, quoted if needed.
    if (row.code > 10) {
      line = export_cell(msg_text(row.code), list_sep);
    } else {
      // The cells of a row are usually caption, value and unit. Row 73 starts with an empty name,
      // so the lbl_max_dev text lands in the first column rather than the second.
      for (const char* cell : row.cells) {
        if (!has_name(cell)) continue;
        const t_exp_control c = find(cell);
        // Hidden or unknown cells leave no empty column, so later cells move left. For example, a
        // row whose unit label is hidden gives "caption;value" and not "caption;value;".
        if (!c.found || !c.visible) continue;
        // The separator is added before the cell's kind is looked at. A control of kind none that
        // follows other cells therefore leaves an empty column, such as "caption;". As the first
        // cell it adds nothing, and the next cell also gets no separator in front.
        if (!line.isEmpty()) line += list_sep;
        switch (c.kind) {
          case exp_kind::caption:
          case exp_kind::text:
            line += export_cell(c.text, list_sep);
            break;
          // A check box gives two cells: its text, then the yes or no message text depending on
          // its state, for example "<text>;<yes text>".
          case exp_kind::check:
            line += export_cell(c.text, list_sep);
            line += list_sep;
            line += export_cell(msg_text(c.checked ? kMsgYes : kMsgNo), list_sep);
            break;
          case exp_kind::none:
            break;
        }
      }
    }
    // A row in which every cell was skipped adds nothing at all, not even an empty line, unlike a
    // code-1 row.
    if (!line.isEmpty()) result += line + kCrLf;
  }
  return result;
}

// Quotes a cell only when it contains the list separator or a double quote. The cell is wrapped in
// double quotes and each inner quote is doubled. With ";" as separator, a;"b becomes "a;""b".
QString export_cell(const QString& text, QChar list_sep) {
  if (!text.contains(list_sep) && !text.contains(QLatin1Char('"'))) return text;
  QString quoted = text;
  quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Writes one byte per character: a character up to U+00FF becomes the byte of that code, and any
// other becomes "?". For example, "é" becomes byte 0xE9 and "€" becomes "?". That is why the byte
// array reserves text.size() bytes.
bool write_export_file(const QString& path, const QString& text, bool report_errors) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (QChar c : text) bytes.append(c.unicode() <= 0xFF ? static_cast<char>(c.unicode()) : '?');
  QString why;
  // Goes through write_file_atomically, which sets `why` to a reason when the write fails.
  const bool ok = write_file_atomically(path, bytes, &why);
  // When report_errors is false, the caller gets only the false result and no message is shown.
  // The message has the form "native path: reason".
  if (!ok && report_errors) report_file_error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
  return ok;
}

}  // namespace kvl
