// A parameter set as the main window shows it, made without a window.
#include "storage/set_view.h"

#include <QSet>

#include "core/conversions.h"
#include "core/device_model.h"
#include "core/form_state.h"
#include "core/param_tab.h"
#include "storage/config_file.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

constexpr int kFwReg = 4;
const QString kCrLf = QStringLiteral("\r\n");

QString caption_of(const QString& name) { return display_caption(control_text(name, text_role::caption, kWinMain)); }

QStringList sensor_items(const std::vector<int>& codes) {
  QStringList l;
  for (int c : codes) l << sensor_name_text(c);
  return l;
}

// The entries of a list of the main window for the current model: an item list of the text
// table when it has one, otherwise what the window fills in itself (sensor lists, addresses,
// decimal places).
QStringList list_items(const QString& name) {
  const QString table = control_text(name, text_role::caption, kWinMain);
  if (!table.isEmpty()) return split_item_list(table);
  if (name == QLatin1String("cmb_sens_type")) return sensor_items(sens_type_codes());
  if (name == QLatin1String("cmb_stype_pt100")) return sensor_items(pt100_cal_codes());
  if (name == QLatin1String("cmb_stype_th")) return sensor_items(th_cal_codes());
  if (name == QLatin1String("cmb_dev_addr") || name == QLatin1String("cmb_mod_addr")) {
    QStringList l;
    for (int a = 1; a <= 247; ++a) l << QString::number(a);
    return l;
  }
  if (name.endsWith(QLatin1String("_phys_decp")))
    return {QStringLiteral("0000"), QStringLiteral("000.0"), QStringLiteral("00.00"), QStringLiteral("0.000")};
  return {};
}

// What the controls the window fills from program code (the value panels) show for a set.
struct t_panels {
  QString dev_type;
  QString fw_version;
  QString param_crc;
};

t_exp_control describe(const QString& name, const QHash<QString, bool>& shown, const t_panels& panels) {
  t_exp_control c;
  c.found = true;
  c.visible = shown.value(name, true);
  const t_param_row* row = find_param_row(name);
  if (name.startsWith(QLatin1String("tab_")) || name.startsWith(QLatin1String("grp_")) ||
      name.startsWith(QLatin1String("lbl_"))) {
    c.kind = exp_kind::caption;
    c.text = caption_of(name);
  } else if (name.startsWith(QLatin1String("pnl_"))) {
    c.kind = exp_kind::caption;
    if (name == QLatin1String("pnl_dev_type")) c.text = panels.dev_type;
    if (name == QLatin1String("pnl_fw_version")) c.text = panels.fw_version;
    if (name == QLatin1String("pnl_param_crc")) c.text = panels.param_crc;
  } else if (name.startsWith(QLatin1String("txt_"))) {
    c.kind = exp_kind::text;
    if (row && row->kind == pk_text) {
      c.text = unpack_shown_text(dev_regs, param_address(*row), row->decp);
    } else if (row) {
      if (const auto v = edit_shown_value(*row)) c.text = fmt_fixed(*v, get_decp(*row));
    }
  } else if (name.startsWith(QLatin1String("cmb_"))) {
    c.kind = exp_kind::text;
    const QStringList items = list_items(name);
    int index = 0;
    if (row)
      if (const auto i = combo_item_index(*row)) index = clamp_item_index(*i, static_cast<int>(items.size()));
    if (index >= 0 && index < items.size()) c.text = items[index];
  } else if (name.startsWith(QLatin1String("chk_"))) {
    c.kind = exp_kind::check;
    c.text = caption_of(name);
    if (row)
      if (const auto on = check_state(*row)) c.checked = *on;
  } else {
    c.found = false;
    c.visible = false;
  }
  return c;
}

bool has_name(const char* s) { return s != nullptr && *s != '\0'; }

// Controls that stand on a page outside the groups listed before them.
bool page_level(const QString& name) { return name == QLatin1String("lbl_grad_win"); }

}  // namespace

std::unique_ptr<t_param_set> current_param_set() {
  auto s = std::make_unique<t_param_set>();
  s->regs = dev_regs;
  s->dev_mode = common_setup.dev_mode;
  s->aout_mode = common_setup.aout_mode;
  s->fw = ol_regs[kFwReg];
  s->comment = common_setup.comment_str;
  return s;
}

std::unique_ptr<t_param_set> file_param_set(const QString& path) {
  const std::unique_ptr<t_param_set> now = current_param_set();
  const param_set_scope keep(*now);  // the load's changes go with the scope
  if (!load_config_file(path)) return nullptr;
  model_index();  // a dev_mode that is no model bit reads as the window's load makes it
  return current_param_set();
}

param_set_scope::param_set_scope(const t_param_set& s)
    : saved_(current_param_set()), cfg_loaded_(common_setup.cfg_loaded), comment_chg_(common_setup.comment_chg) {
  dev_regs = s.regs;
  common_setup.dev_mode = s.dev_mode;
  common_setup.aout_mode = s.aout_mode;
  common_setup.comment_str = s.comment;
  common_setup.cfg_loaded = true;
  ol_regs[kFwReg] = s.fw;
  model_index();  // a dev_mode that is no model bit reads as the fallback model, as in the window
}

param_set_scope::~param_set_scope() {
  dev_regs = saved_->regs;
  common_setup.dev_mode = saved_->dev_mode;
  common_setup.aout_mode = saved_->aout_mode;
  common_setup.comment_str = saved_->comment;
  common_setup.cfg_loaded = cfg_loaded_;
  common_setup.comment_chg = comment_chg_;
  ol_regs[kFwReg] = saved_->fw;
}

void normalise_shown_set() {
  // The window shows every bound list (the first row of its name for the model) and so
  // completes the flag groups its entries stand for.
  QSet<QString> done;
  for (const t_param_row& r : param_tab) {
    const QString name = QString::fromLatin1(r.name);
    if (!name.startsWith(QLatin1String("cmb_")) || done.contains(name)) continue;
    done.insert(name);
    if (const t_param_row* row = find_param_row(name)) (void)combo_item_index(*row);
  }
}

t_exp_control t_set_view::control(const QString& name) const {
  const auto it = controls.constFind(name);
  return it == controls.constEnd() ? t_exp_control{} : *it;
}

t_set_view make_set_view(const t_param_set& s, const QStringList& more) {
  param_set_scope scope(s);
  const int model = model_index();
  // As after the window's load: the form state and the checksum panel from the set as it came,
  // then the values, whose showing completes partly set flag groups.
  QHash<QString, bool> shown;
  for (const auto& [name, on] : form_state(model, common_setup.aout_mode, dev_regs).shown) shown.insert(name, on);
  for (const auto& [name, on] : relay_grid_state(model, dev_regs)) shown.insert(name, on);
  t_panels panels;
  panels.dev_type = QString::fromUtf8(dev_tab[model].name);
  panels.fw_version = fw_version_text(static_cast<std::int16_t>(s.fw & 0xFFFF));
  panels.param_crc = QString::number(param_crc_of(dev_regs, param_count(model)));
  normalise_shown_set();

  t_set_view v;
  auto add = [&](const char* n) {
    if (!has_name(n)) return;
    const QString name = QString::fromLatin1(n);
    if (!v.controls.contains(name)) v.controls.insert(name, describe(name, shown, panels));
  };
  for (const t_exp_row& row : exp_tab) {
    add(row.vis_ctrl);
    for (const char* cell : row.cells) add(cell);
  }
  for (const QString& name : more) add(name.toLatin1().constData());
  return v;
}

exp_lookup_t set_view_lookup(const t_set_view& v) {
  return [v](const QString& name) { return v.control(name); };
}

QString set_export_text(const t_param_set& s, QChar list_sep) {
  const t_set_view v = make_set_view(s);
  param_set_scope scope(s);  // the listing skips rows by the set's model
  return build_export_text(set_view_lookup(v), list_sep);
}

std::vector<t_view_line> view_lines(const exp_lookup_t& lookup) {
  // The walk of build_export_text, keeping the cells apart and the captions above them.
  const auto mode = static_cast<std::uint32_t>(common_setup.dev_mode);
  std::vector<t_view_line> out;
  QString page, group;
  for (int i = 0; i < kExpRows; ++i) {
    const t_exp_row& row = exp_tab[static_cast<size_t>(i)];
    if ((row.mask & mode) != 0) continue;
    if (has_name(row.vis_ctrl)) {
      const t_exp_control v = lookup(QString::fromLatin1(row.vis_ctrl));
      if (!v.found || !v.visible) continue;
    }
    t_view_line line;
    line.row = i;
    if (row.code == 1) {
      out.push_back(line);
      continue;
    }
    if (row.code > 10) {
      if (const QString m = msg_text(row.code); !m.isEmpty()) {
        line.cells << m;
        line.names << QString();
      }
    } else {
      for (const char* cell : row.cells) {
        if (!has_name(cell)) continue;
        const QString name = QString::fromLatin1(cell);
        const t_exp_control c = lookup(name);
        if (!c.found || !c.visible || c.kind == exp_kind::none) continue;
        // An empty text at the start of a line adds nothing to it, not even a separator.
        if (c.kind != exp_kind::check && line.cells.isEmpty() && c.text.isEmpty()) continue;
        line.cells << c.text;
        line.names << name;
        if (c.kind == exp_kind::check) {
          line.cells << msg_text(c.checked ? kMsgYes : kMsgNo);
          line.names << name;
        }
      }
    }
    if (line.cells.isEmpty()) continue;
    // A page or group heading is a line of its own caption.
    const QString& first = line.names.first();
    if (line.cells.size() == 1 && first.startsWith(QLatin1String("tab_"))) {
      page = line.cells.first();
      group.clear();
    } else if (line.cells.size() == 1 && first.startsWith(QLatin1String("grp_"))) {
      group = line.cells.first();
    }
    const bool heading =
        line.cells.size() == 1 && (first.startsWith(QLatin1String("tab_")) || first.startsWith(QLatin1String("grp_")));
    QStringList above;
    if (!page.isEmpty() && !(heading && first.startsWith(QLatin1String("tab_")))) above << page;
    if (!group.isEmpty() && !heading && !page_level(first)) above << group;
    line.section = above.join(QStringLiteral(" / "));
    if (!(heading && first.startsWith(QLatin1String("tab_")))) line.page = page;
    out.push_back(line);
  }
  return out;
}

std::vector<t_view_line> set_view_lines(const t_param_set& s) {
  const t_set_view v = make_set_view(s);
  param_set_scope scope(s);
  return view_lines(set_view_lookup(v));
}

QString view_lines_text(const std::vector<t_view_line>& lines, QChar list_sep) {
  QString out;
  for (const t_view_line& l : lines) {
    QStringList cells;
    for (const QString& c : l.cells) cells << export_cell(c, list_sep);
    out += cells.join(list_sep) + kCrLf;
  }
  return out;
}

}  // namespace kvl
