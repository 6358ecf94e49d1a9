// The model-dependent state of the main window applied to its widgets, the commits of bound
// controls and the refresh sequences.
#include "ui/form_state_ui.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>

#include "core/commit.h"
#include "core/device_model.h"
#include "core/form_state.h"
#include "core/user_messages.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/main_form.h"

namespace kvl {

namespace {

// The page control whose page `w` is, or nullptr.
QTabWidget* page_control_of(QWidget* w) {
  // A tab page's parent is the tab widget's internal stack, and that stack's parent is the tab
  // widget itself; indexOf confirms that `w` is one of its pages and not some other child placed
  // inside a stack.
  QWidget* stack = w->parentWidget();
  if (!stack || !qobject_cast<QStackedWidget*>(stack)) return nullptr;
  auto* pc = qobject_cast<QTabWidget*>(stack->parentWidget());
  return (pc && pc->indexOf(w) >= 0) ? pc : nullptr;
}

// The named widgets of the window, found in one walk.
QHash<QString, QWidget*> named_widgets(TMain_Form& f) {
  QHash<QString, QWidget*> map;
  for (QWidget* w : f.findChildren<QWidget*>()) {
    const QString n = w->objectName();
    // The first widget found under a name is kept, so a later duplicate name cannot replace it in
    // the map.
    if (!n.isEmpty() && !map.contains(n)) map.insert(n, w);
  }
  return map;
}

// Names missing from the window are skipped. Tab pages are shown or hidden through their tab,
// because the page control governs page visibility. Other widgets get setVisible only when their
// own hidden flag differs from the wanted state, so a widget that already matches is left
// untouched.
void apply_visibility(const QHash<QString, QWidget*>& widgets, const t_visibility_list& list) {
  for (const auto& [name, visible] : list) {
    QWidget* w = widgets.value(name);
    if (!w) continue;
    if (QTabWidget* pc = page_control_of(w)) {
      pc->setTabVisible(pc->indexOf(w), visible);
    } else if (w->isHidden() == visible) {
      w->setVisible(visible);
    }
  }
}

void set_label(TMain_Form& f, const QString& name, const QString& text) {
  if (auto* l = f.ctl<QLabel>(name)) l->setText(text);
}

// Item positions follow the order of `codes`, so the combo index is the position of the code in
// that list. A null combo is ignored.
void fill_items(QComboBox* c, const std::vector<int>& codes) {
  if (!c) return;
  QStringList items;
  for (int code : codes) items << sensor_name_text(code);
  c->clear();
  c->addItems(items);
}

void show_popup_at(QMenu* menu, QWidget* anchor) {
  if (menu && anchor) menu->popup(anchor->mapToGlobal(QPoint(0, 0)));
}

}  // namespace

// `pc` must not be null. When no tab is visible, the current page stays as it is.
void select_first_visible_tab(QTabWidget* pc) {
  for (int i = 0; i < pc->count(); ++i) {
    if (pc->isTabVisible(i)) {
      pc->setCurrentIndex(i);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Commits

void commit_edit(QLineEdit* e) {
  // A read-only field (the serial number without the service switch) takes no input to commit.
  if (e && !e->isReadOnly()) {
    const t_edit_commit r = commit_edit_text(e->objectName(), e->text());
    // Without a bound row the field keeps the text as typed. Otherwise any error is reported
    // first, and the field then shows the value that was actually stored.
    if (r.bound) {
      if (r.error.kind != t_commit_error::none) dlg_error(commit_message(r.error, msg_text));
      e->setText(r.shown);
    }
  }
  // This runs on every path, including a null or read-only field.
  calc_param_crc();
}

void commit_check(QCheckBox* c) {
  if (c) commit_check_value(c->objectName(), c->isChecked());
  calc_param_crc();
}

void commit_combo(QComboBox* c) {
  if (c) commit_combo_item(c->objectName(), c->currentIndex());
  calc_param_crc();
}

// ---------------------------------------------------------------------------------------------
// Form state

namespace {

void apply_outcal(TMain_Form& f, const QHash<QString, QWidget*>& widgets) {
  const t_outcal_state s = outcal_state(common_setup.aout_mode);
  apply_visibility(widgets, s.shown);
  set_label(f, QStringLiteral("lbl_calout_4ma"), s.low_label);
  set_label(f, QStringLiteral("lbl_calout_20ma"), s.high_label);
}

void apply_relay_grid(const QHash<QString, QWidget*>& widgets) {
  apply_visibility(widgets, relay_grid_state(model_index(), dev_regs));
}

}  // namespace

void set_outcal_mode(TMain_Form& f) { apply_outcal(f, named_widgets(f)); }

void set_relay_grid(TMain_Form& f) { apply_relay_grid(named_widgets(f)); }

void place_grad_win(TMain_Form& f) {
  // The alarm groups and the gradient-window row stand in one column: the hidden groups take no
  // room, and the row is kept right after the group it belongs below.
  auto* edit = f.ctl<QWidget>(QStringLiteral("txt_grad_win"));
  // The group is `grp_al_<n>`, with n taken from the current model's alarm table.
  auto* group = f.ctl<QWidget>(QStringLiteral("grp_al_%1").arg(grad_win_group(dev_tab[model_index()].alarms)));
  if (!edit || !group || !group->parentWidget()) return;
  auto* column = qobject_cast<QBoxLayout*>(group->parentWidget()->layout());
  if (!column) return;
  int row_at = -1;
  // The row is the sub-layout of the column that holds the edit; if several match, the last one
  // wins.
  for (int i = 0; i < column->count(); ++i) {
    QLayout* sub = column->itemAt(i)->layout();
    if (sub && sub->indexOf(edit) >= 0) row_at = i;
  }
  const int group_at = column->indexOf(group);
  if (row_at < 0 || group_at < 0 || row_at == group_at + 1) return;
  QLayoutItem* row = column->takeAt(row_at);
  // takeAt shifts every later item down by one. Example: row at 1, group at 3; after the take the
  // group sits at 2, so inserting at 3 puts the row right below it. When the row lies below the
  // group, the group's index is unchanged and the row goes to group_at + 1.
  column->insertItem(row_at < group_at ? group_at : group_at + 1, row);
}

// The widget map is built once and shared by the three visibility passes. A widget named in more
// than one list ends with the setting of the later pass: outcal first, then the relay grid.
void set_form_state(TMain_Form& f) {
  const int model = model_index();
  const t_form_state st = form_state(model, common_setup.aout_mode, dev_regs);
  const QHash<QString, QWidget*> widgets = named_widgets(f);
  apply_visibility(widgets, st.shown);
  place_grad_win(f);
  set_label(f, QStringLiteral("pnl_dev_type"), st.dev_type);
  set_label(f, QStringLiteral("pnl_output_mode"), msg_text(st.output_mode_msg));
  apply_outcal(f, widgets);
  apply_relay_grid(widgets);
  update_access_state(&f);
  calc_param_crc();
}

void fill_sensor_lists(TMain_Form& f) {
  const bool was_busy = form_busy;
  // The flag is restored to its earlier value rather than cleared, so a caller that was already
  // busy stays busy.
  form_busy = true;
  model_index();  // an invalid model becomes the fallback model before any lookup
  fill_items(f.ctl<QComboBox>(QStringLiteral("cmb_sens_type")), sens_type_codes());
  fill_items(f.ctl<QComboBox>(QStringLiteral("cmb_stype_pt100")), pt100_cal_codes());
  fill_items(f.ctl<QComboBox>(QStringLiteral("cmb_stype_th")), th_cal_codes());
  // Pending events other than user input are handled while form_busy is still set, so the handlers
  // they reach see the form as busy.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  form_busy = was_busy;
}

void fill_popup_menus(TMain_Form& f) {
  if (QMenu* m = f.menp_devices()) {
    const QList<QAction*> items = m->actions();
    // Actions are matched to models by position; actions or models beyond the shorter of the two
    // counts are left unchanged. The "tag" property is what control_tag reads back.
    for (int i = 0; i < items.size() && i < kModelCount; ++i) {
      items[i]->setText(QString::fromUtf8(dev_tab[i].name));
      items[i]->setProperty("tag", model_bit(i));
      items[i]->setData(model_bit(i));
    }
  }
  if (auto* a = f.ctl<QAction>(QStringLiteral("menp_curr"))) a->setText(msg_text(kMsgCurrent));
  if (auto* a = f.ctl<QAction>(QStringLiteral("menp_voltage"))) a->setText(msg_text(kMsgVoltage));
}

// ---------------------------------------------------------------------------------------------
// Refresh sequences

void refresh_form(TMain_Form& f) {
  // The window texts come first so that the model-dependent captions set by set_form_state
  // overwrite them; the values are filled in last.
  f.restore_lng_main();
  set_form_state(f);
  f.restore_form();
}

void model_changed(TMain_Form& f) {
  model_index();  // normalises common_setup.dev_mode
  // The lists are refilled before refresh_form, so the values it restores land in the new model's
  // items.
  fill_sensor_lists(f);
  refresh_form(f);
  // The first visible tab is chosen only after set_form_state has applied visibility, so a page
  // hidden for the new model is never selected.
  select_first_visible_tab(f.pg_main());
  select_first_visible_tab(f.pg_calib());
}

void model_changed(TMain_Form& f, int dev_mode) {
  common_setup.dev_mode = dev_mode;
  model_changed(f);
}

void output_mode_changed(TMain_Form& f, int aout_mode) {
  // Any non-zero mode becomes 1; for example, 2 is stored as 1.
  common_setup.aout_mode = aout_mode != 0 ? 1 : 0;
  refresh_form(f);
}

// ---------------------------------------------------------------------------------------------
// Pop-ups on the status panel: model and output mode are chosen by hand only while off-line.

namespace {
bool off_line(TMain_Form& f) {
  auto* off = f.ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  // A missing check box counts as on-line, so neither pop-up opens.
  return off && off->isChecked();
}
}  // namespace

void open_device_popup(TMain_Form& f) {
  if (off_line(f)) show_popup_at(f.menp_devices(), f.ctl<QWidget>(QStringLiteral("pnl_dev_type")));
}

void open_output_popup(TMain_Form& f) {
  if (off_line(f)) show_popup_at(f.menp_output(), f.ctl<QWidget>(QStringLiteral("pnl_output_mode")));
}

}  // namespace kvl
