// The report of a parameter set as plain data.
#include "storage/report_data.h"

#include <QSet>

#include "core/device_model.h"
#include "core/form_state.h"
#include "core/param_tab.h"
#include "storage/set_compare.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

const QString kSectionSep = QStringLiteral(" / ");

// What a line of a calibration page shows.
enum class cal_kind {
  choice,  // lbl_<stem> | cmb_<stem>
  point,  // lbl_<stem> | txt_<stem> | lbl_<stem>_u, and the gauge gag_<stem> as raw reading
  value,  // lbl_<stem> | txt_<stem> | lbl_<stem>_u
  check,  // chk_<stem>: its caption, "Ja" or "Nein"
  gauge,  // the group caption | the gauge gag_<stem> as raw reading (no reference value)
  trim,  // output trim point <stem> ("0" lower, "1" upper): its label | the bar position
};
struct t_cal_line {
  cal_kind kind;
  const char* stem;
};
struct t_cal_group {
  const char* group;  // "" for lines outside a group
  std::vector<t_cal_line> lines;
};
struct t_cal_page {
  const char* page;
  std::vector<t_cal_group> groups;
};

// The calibration pages as the window lays them out (main_form_pages.cpp).
const std::vector<t_cal_page>& cal_pages() {
  static const std::vector<t_cal_page> pages = {
      {"tab_cal_pt100",
       {{"grp_cal_pt100",
         {{cal_kind::choice, "stype_pt100"}, {cal_kind::point, "cal1_pt100"}, {cal_kind::point, "cal2_pt100"}}},
        {"grp_t_comp", {{cal_kind::value, "cal_lead"}, {cal_kind::value, "cal_filt"}}},
        {"grp_cal_th",
         {{cal_kind::choice, "stype_th"},
          {cal_kind::point, "cal1_th"},
          {cal_kind::point, "cal2_th"},
          {cal_kind::check, "cal_th_tvg"}}}}},
      {"tab_cal_rui",
       {{"grp_cal_r600", {{cal_kind::point, "cal1_r600"}, {cal_kind::point, "cal2_r600"}}},
        {"grp_cal_r5000", {{cal_kind::point, "cal1_r5000"}, {cal_kind::point, "cal2_r5000"}}},
        {"grp_cal_curr", {{cal_kind::point, "cal1_curr"}, {cal_kind::point, "cal2_curr"}}},
        {"grp_cal_volt", {{cal_kind::point, "cal1_volt"}, {cal_kind::point, "cal2_volt"}}}}},
      {"tab_cal_qor",
       {{"grp_cal_isupl", {{cal_kind::gauge, "cal_isupl"}}},
        {"grp_cal_qor", {{cal_kind::point, "cal1_qor"}, {cal_kind::point, "cal2_qor"}}}}},
      {"tab_cal_out", {{"", {{cal_kind::trim, "0"}, {cal_kind::trim, "1"}}}}},
  };
  return pages;
}

QString latin(const char* s) { return QString::fromLatin1(s); }

// The controls of the calibration pages the view must describe.
QStringList cal_control_names() {
  QStringList names{QStringLiteral("tab_calib")};
  for (const t_cal_page& p : cal_pages()) {
    names << latin(p.page);
    for (const t_cal_group& g : p.groups) {
      if (*g.group) names << latin(g.group);
      for (const t_cal_line& l : g.lines) {
        const QString stem = latin(l.stem);
        names << QStringLiteral("lbl_") + stem << QStringLiteral("txt_") + stem << QStringLiteral("lbl_%1_u").arg(stem)
              << QStringLiteral("cmb_") + stem << QStringLiteral("chk_") + stem;
      }
    }
  }
  return names;
}

// A caption as one line of the report (the window may break a caption into lines).
QString one_line(const QString& s) {
  QString t = s;
  t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  t.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return t.trimmed();
}

QString trimmed_end(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

// Raw reading of a gauge for the set in the program's state (param_set_scope).
QString gauge_text(const QString& stem) {
  if (const t_param_row* row = find_param_row(QStringLiteral("gag_") + stem))
    if (const auto v = gauge_raw_value(*row)) return QString::number(*v);
  return {};
}

// Position of the trim bar of `point` in the set's output mode.
t_report_row trim_row(int point, int aout_mode) {
  const t_outcal_state st = outcal_state(aout_mode);
  const bool volt = aout_mode != 0;
  const char* bar = point == 0 ? (volt ? "scr_cal_2v" : "scr_cal_4ma") : (volt ? "scr_cal_10v" : "scr_cal_20ma");
  t_report_row r;
  r.caption = point == 0 ? st.low_label : st.high_label;
  if (const t_param_row* row = find_param_row(latin(bar)))
    if (const auto pos = scroll_position(*row, 0, 32000)) r.raw = QString::number(*pos);
  return r;
}

// The lines of one group of a calibration page; empty when the page does not show them.
std::vector<t_report_row> cal_rows(const t_cal_group& g, const t_set_view& v, int aout_mode) {
  std::vector<t_report_row> rows;
  auto shown = [&v](const QString& name) {
    const t_exp_control c = v.control(name);
    return c.found && c.visible;
  };
  for (const t_cal_line& l : g.lines) {
    const QString stem = latin(l.stem);
    t_report_row r;
    switch (l.kind) {
      case cal_kind::choice:
        if (!shown(QStringLiteral("cmb_") + stem)) continue;
        r.caption = v.control(QStringLiteral("lbl_") + stem).text;
        r.value = v.control(QStringLiteral("cmb_") + stem).text;
        break;
      case cal_kind::point:
      case cal_kind::value:
        if (!shown(QStringLiteral("txt_") + stem)) continue;
        r.caption = v.control(QStringLiteral("lbl_") + stem).text;
        r.value = v.control(QStringLiteral("txt_") + stem).text;
        r.unit = v.control(QStringLiteral("lbl_%1_u").arg(stem)).text;
        if (l.kind == cal_kind::point) r.raw = gauge_text(stem);
        break;
      case cal_kind::check: {
        const t_exp_control c = v.control(QStringLiteral("chk_") + stem);
        if (!c.found || !c.visible) continue;
        r.caption = c.text;
        r.value = msg_text(c.checked ? kMsgYes : kMsgNo);
        break;
      }
      case cal_kind::gauge:
        r.caption = v.control(latin(g.group)).text;
        r.raw = gauge_text(stem);
        break;
      case cal_kind::trim:
        r = trim_row(stem.toInt(), aout_mode);
        break;
    }
    r.caption = one_line(r.caption);
    r.value = trimmed_end(r.value);
    r.unit = one_line(r.unit);
    rows.push_back(r);
  }
  return rows;
}

void add_cal_sections(t_report& rep, const t_param_set& s, const t_set_view& v) {
  param_set_scope scope(s);  // gauges and trim bars read the set's registers and model
  const QString calib = one_line(v.control(QStringLiteral("tab_calib")).text);
  for (const t_cal_page& p : cal_pages()) {
    const t_exp_control page = v.control(latin(p.page));
    if (!page.found || !page.visible) continue;
    const QString page_caption = calib + QStringLiteral(": ") + one_line(page.text);
    for (const t_cal_group& g : p.groups) {
      t_report_section sec;
      sec.page = page_caption;
      sec.calibration = true;
      if (*g.group) {
        const t_exp_control grp = v.control(latin(g.group));
        if (!grp.found || !grp.visible) continue;
        sec.group = one_line(grp.text);
      }
      sec.rows = cal_rows(g, v, s.aout_mode);
      if (!sec.rows.empty()) rep.sections.push_back(std::move(sec));
    }
  }
}

// The parameters of the listing: the head (no section) into the identity block, the others
// into sections by page and group.
void add_listing(t_report& rep, const t_param_set& s) {
  const std::vector<t_view_line> lines = set_view_lines(s);
  QSet<QString> pages;
  for (const t_view_line& l : lines)
    if (l.cells.size() == 1 && l.names.first().startsWith(QLatin1String("tab_"))) pages.insert(l.cells.first());
  for (const t_set_param& p : set_params(lines)) {
    t_report_row r{one_line(p.caption), trimmed_end(p.value), one_line(p.unit), {}};
    if (p.section.isEmpty()) {
      rep.identity.push_back(r);
      continue;
    }
    // "page / group": the longest known page caption the section starts with.
    QString page = p.section, group;
    if (!pages.contains(p.section))
      for (const QString& known : pages)
        if (p.section.startsWith(known + kSectionSep) && (group.isEmpty() || known.size() > page.size())) {
          page = known;
          group = p.section.mid(known.size() + kSectionSep.size());
        }
    if (rep.sections.empty() || rep.sections.back().page != page || rep.sections.back().group != group)
      rep.sections.push_back(t_report_section{page, group, false, {}});
    rep.sections.back().rows.push_back(r);
  }
}

}  // namespace

QString t_report::page_header() const {
  QStringList parts{model};
  if (!serial.isEmpty()) parts << serial_caption + QLatin1Char(' ') + serial;
  if (!tag.isEmpty()) parts << tag_caption + QLatin1Char(' ') + tag;
  return parts.join(QStringLiteral("  |  "));
}

t_report make_report(const t_param_set& s, const QDateTime& when) {
  t_report rep;
  rep.title = msg_text(kMsgReportTitle);
  rep.device_heading = msg_text(kMsgReportDevice);
  rep.col_caption = msg_text(kMsgReportColParam);
  rep.col_value = msg_text(kMsgReportColValue);
  rep.col_unit = msg_text(kMsgReportColUnit);
  rep.col_raw = msg_text(kMsgReportColRaw);
  rep.page_of = msg_text(kMsgReportPageOf);
  rep.checked = msg_text(kMsgReportChecked);

  const t_set_view v = make_set_view(s, cal_control_names() << QStringLiteral("grp_dev_memo"));
  rep.model = v.control(QStringLiteral("pnl_dev_type")).text;
  rep.firmware = v.control(QStringLiteral("pnl_fw_version")).text;
  rep.checksum = v.control(QStringLiteral("pnl_param_crc")).text;
  rep.serial = v.control(QStringLiteral("txt_dev_sernum")).text.trimmed();
  rep.tag = v.control(QStringLiteral("txt_dev_tag")).text.trimmed();
  rep.date = when.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
  rep.description_caption = one_line(v.control(QStringLiteral("grp_dev_memo")).text);
  rep.checksum_caption = one_line(control_text(QStringLiteral("lbl_param_crc"), text_role::caption, kWinMain));
  rep.serial_caption = one_line(v.control(QStringLiteral("lbl_dev_sernum")).text);
  rep.tag_caption = one_line(v.control(QStringLiteral("lbl_dev_tag")).text);
  QString d = s.comment;
  d.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  d.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  rep.description = trimmed_end(d);

  add_listing(rep, s);
  for (t_report_row& r : rep.identity) r.value = r.value.trimmed();
  {
    param_set_scope scope(s);
    t_report_row mode;
    mode.caption = one_line(control_text(QStringLiteral("lbl_output_mode"), text_role::caption, kWinMain));
    mode.value = msg_text(form_state(model_index(), s.aout_mode, s.regs).output_mode_msg);
    rep.identity.push_back(mode);
  }
  rep.identity.push_back(t_report_row{msg_text(kMsgReportDate), rep.date, {}, {}});
  add_cal_sections(rep, s, v);
  return rep;
}

std::vector<t_report_row> report_rows(const t_report& r) {
  std::vector<t_report_row> out = r.identity;
  for (const t_report_section& s : r.sections) out.insert(out.end(), s.rows.begin(), s.rows.end());
  return out;
}

}  // namespace kvl
