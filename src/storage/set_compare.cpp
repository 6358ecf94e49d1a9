#include "storage/set_compare.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace kvl {

namespace {

QString key_of(const QString& section, const QString& caption) { return section + QChar(0x1F) + caption; }

QString without_trailing_blanks(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s[n - 1].isSpace()) --n;
  return s.left(n);
}

}  // namespace

QString t_set_param::shown() const {
  const QString v = without_trailing_blanks(value), u = without_trailing_blanks(unit);
  return u.isEmpty() ? v : v + QLatin1Char(' ') + u;
}

std::vector<t_set_param> set_params(const std::vector<t_view_line>& lines) {
  std::vector<t_set_param> out;
  QHash<QString, int> seen;
  QHash<QString, QString> column_caption;  // grid column control -> its caption
  auto add = [&](t_set_param p) {
    const QString key = key_of(p.section, p.caption);
    const int n = ++seen[key];
    if (n > 1) p.caption += QStringLiteral(" (%1)").arg(n);
    out.push_back(std::move(p));
  };
  for (const t_view_line& l : lines) {
    if (l.cells.size() < 2) continue;  // empty lines, messages, headings
    const QString& second = l.names[1];
    const bool all_captions = std::all_of(l.names.begin(), l.names.end(),
                                          [](const QString& n) { return n.startsWith(QLatin1String("lbl_")); });
    if (all_captions) {
      // Column captions of the error-reaction grid: the row of the reactions names the same
      // column by the list's stem ("lbl_rel1_act" above "cmb_rel1_act3").
      for (qsizetype i = 1; i < l.names.size(); ++i) column_caption.insert(l.names[i].mid(4), l.cells[i]);
      continue;
    }
    if (second.startsWith(QLatin1String("cmb_")) && second.contains(QLatin1String("_act"))) {
      for (qsizetype i = 1; i < l.cells.size(); ++i) {
        QString stem = l.names[i].mid(4);
        stem.chop(1);  // "rel1_act3" -> "rel1_act"
        t_set_param p;
        p.section = l.section;
        p.caption = l.cells[0] + QStringLiteral(" / ") + column_caption.value(stem, stem);
        p.value = l.cells[i];
        add(std::move(p));
      }
      continue;
    }
    t_set_param p;
    p.section = l.section;
    p.caption = l.cells[0];
    p.value = l.cells[1];
    if (l.cells.size() > 2) p.unit = l.cells[2];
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
    if (q && q->shown() == p.shown()) continue;
    t_param_diff d{p.section, p.caption, p, std::nullopt};
    if (q) d.b = *q;
    out.push_back(std::move(d));
  }
  for (const t_set_param& q : b) {
    if (in_a.contains(key_of(q.section, q.caption))) continue;
    out.push_back(t_param_diff{q.section, q.caption, std::nullopt, q});
  }
  return out;
}

std::vector<t_param_diff> compare_sets(const t_param_set& a, const t_param_set& b) {
  return compare_params(set_params(set_view_lines(a)), set_params(set_view_lines(b)));
}

}  // namespace kvl
