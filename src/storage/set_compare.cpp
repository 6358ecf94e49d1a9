/*
 * Turns the view lines of a parameter set into a flat list of parameters, compares two such lists
 * and formats the differences. set_params keys each parameter by section and caption, keeping
 * those keys unique, and compare_params matches the two lists on them; compare_sets runs both
 * steps on two sets. The resulting differences can have the checksum line dropped, be grouped by
 * page and be written as a separated-values table through export_cell. The order of the view lines
 * carries through: grid column captions must come before the grid rows, and repeats are numbered
 * in the order they appear.
 */
#include "storage/set_compare.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "storage/export_file.h"

namespace kvl {

namespace {

// The 0x1F character between the two parts keeps, for example, section "a b" with caption "c"
// apart from section "a" with caption "b c".
QString key_of(const QString& section, const QString& caption) { return section + QChar(0x1F) + caption; }

QString without_trailing_blanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

}  // namespace

QString t_set_param::shown() const {
  const QString v = without_trailing_blanks(value), u = without_trailing_blanks(unit);
  // Trailing blanks of value and unit are dropped: value "12  " with unit "mA" gives "12 mA"; an
  // empty unit gives "12".
  return u.isEmpty() ? v : v + QLatin1Char(' ') + u;
}

std::vector<t_set_param> set_params(const std::vector<t_view_line>& lines) {
  std::vector<t_set_param> out;
  QHash<QString, int> seen;
  QHash<QString, QString> column_caption;  // grid column control -> its caption
  auto add = [&](t_set_param p) {
    const QString key = key_of(p.section, p.caption);
    // A second or third parameter with the same section and caption is renamed "caption (2)",
    // "caption (3)", so every key in the list is unique and compare_params can match by key.
    const int n = ++seen[key];
    if (n > 1) p.caption += QStringLiteral(" (%1)").arg(n);
    out.push_back(std::move(p));
  };
  for (const t_view_line& l : lines) {
    // Only lines of at least two cells are parameters.
    if (l.cells.size() < 2) continue;  // empty lines, messages, headings
    const QString& second = l.names[1];
    const bool all_captions = std::all_of(l.names.begin(), l.names.end(),
                                          [](const QString& n) { return n.startsWith(QLatin1String("lbl_")); });
    // The captions are remembered by control stem and used by the reaction rows that follow; a row
    // seen before its captions falls back to the stem itself.
    if (all_captions) {
      // Column captions of the error-reaction grid: the row of the reactions names the same
      // column by the list's stem ("lbl_rel1_act" above "cmb_rel1_act3").
      for (qsizetype i = 1; i < l.names.size(); ++i) column_caption.insert(l.names[i].mid(4), l.cells[i]);
      continue;
    }
    // Each reaction cell becomes its own parameter with caption "row caption / column caption", so
    // a grid row of three lists gives three parameters.
    if (second.startsWith(QLatin1String("cmb_")) && second.contains(QLatin1String("_act"))) {
      for (qsizetype i = 1; i < l.cells.size(); ++i) {
        QString stem = l.names[i].mid(4);
        stem.chop(1);  // "rel1_act3" -> "rel1_act"
        t_set_param p;
        p.section = l.section;
        p.caption = l.cells[0] + QStringLiteral(" / ") + column_caption.value(stem, stem);
        p.value = l.cells[i];
        p.control = l.names[i];
        p.page = l.page;
        add(std::move(p));
      }
      continue;
    }
    t_set_param p;
    p.section = l.section;
    p.caption = l.cells[0];
    p.value = l.cells[1];
    // A third cell is the unit; any further cells are ignored.
    if (l.cells.size() > 2) p.unit = l.cells[2];
    p.control = second;
    p.page = l.page;
    add(std::move(p));
  }
  return out;
}

std::vector<t_param_diff> compare_params(const std::vector<t_set_param>& a, const std::vector<t_set_param>& b) {
  QHash<QString, const t_set_param*> in_b;
  for (const t_set_param& p : b) in_b.insert(key_of(p.section, p.caption), &p);
  QSet<QString> in_a;
  std::vector<t_param_diff> out;
  for (const t_set_param& p : a) {
    const QString key = key_of(p.section, p.caption);
    in_a.insert(key);
    const t_set_param* q = in_b.value(key, nullptr);
    // Parameters count as equal when their shown texts match, so trailing blanks alone never make
    // a difference.
    if (q && q->shown() == p.shown()) continue;
    // A parameter missing from b gets an empty b side; the loop below adds those only in b, after
    // all of a's.
    t_param_diff d{p.section, p.caption, p, std::nullopt, p.control, p.page};
    if (q) d.b = *q;
    out.push_back(std::move(d));
  }
  for (const t_set_param& q : b) {
    if (in_a.contains(key_of(q.section, q.caption))) continue;
    out.push_back(t_param_diff{q.section, q.caption, std::nullopt, q, q.control, q.page});
  }
  return out;
}

std::vector<t_param_diff> compare_sets(const t_param_set& a, const t_param_set& b) {
  return compare_params(set_params(set_view_lines(a)), set_params(set_view_lines(b)));
}

// The checksum panel is marked as following the others, since its value is shown from the rest of
// the set.
bool follows_others(const t_param_diff& d) { return d.control == QLatin1String("pnl_param_crc"); }

std::vector<t_param_diff> without_followers(std::vector<t_param_diff> diffs) {
  std::erase_if(diffs, follows_others);
  return diffs;
}

QString caption_on_page(const t_param_diff& d) {
  const QString sep = QStringLiteral(" / ");
  QString group = d.section;
  if (!d.page.isEmpty()) {
    // With page "Ausgang", section "Ausgang / Relais" and caption "Modus" gives "Relais / Modus";
    // a section equal to the page gives the caption alone.
    if (group == d.page)
      group.clear();
    else if (group.startsWith(d.page + sep))
      group = group.mid(d.page.size() + sep.size());
  }
  return group.isEmpty() ? d.caption : group + sep + d.caption;
}

std::vector<t_diff_group> group_by_page(const std::vector<t_param_diff>& diffs) {
  std::vector<t_diff_group> out;
  QHash<QString, std::size_t> index;
  // Groups appear in the order their page is first met, and each group keeps the diffs in their
  // incoming order.
  for (const t_param_diff& d : diffs) {
    const auto it = index.constFind(d.page);
    if (it == index.constEnd()) {
      index.insert(d.page, out.size());
      out.push_back(t_diff_group{d.page, {d}});
    } else {
      out[*it].diffs.push_back(d);
    }
  }
  return out;
}

// A side without the parameter shows the missing text given in t.
QString side_value(const std::optional<t_set_param>& p, const t_diff_texts& t) { return p ? p->shown() : t.missing; }

QString diff_table_text(const std::vector<t_param_diff>& diffs, const t_diff_texts& t, QChar list_sep) {
  auto line = [list_sep](const QStringList& cells) {
    QStringList out;
    for (const QString& c : cells) out << export_cell(c, list_sep);
    return out.join(list_sep) + QStringLiteral("\r\n");
  };
  // One heading line, then one line per difference with the empty page written as t.top_page;
  // every line ends in CR LF.
  QString text = line({t.page_title, t.param_title, t.a_title, t.b_title});
  for (const t_diff_group& g : group_by_page(diffs)) {
    const QString page = g.page.isEmpty() ? t.top_page : g.page;
    for (const t_param_diff& d : g.diffs)
      text += line({page, caption_on_page(d), side_value(d.a, t), side_value(d.b, t)});
  }
  return text;
}

}  // namespace kvl
