// Main window: online polling, status display, the off-line switch and the bus scan.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPalette>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/online_log.h"
#include "device/polling.h"
#include "device/read_device.h"
#include "device/trend_data.h"
#include "modbus/port_list.h"
#include "modbus/serial_io.h"
#include "storage/restore_file.h"
#include "storage/settings.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"
#include "ui/scan_devices.h"
#include "ui/trend_window.h"

namespace kvl {

namespace {

// Applies named assignments to the controls of the window; names without a control are skipped.
void apply_ui_update(TMain_Form& f, const t_ui_update& u) {
  for (const auto& [name, text] : u.texts)
    if (auto* l = f.ctl<QLabel>(name)) l->setText(text);
  for (const auto& [name, on] : u.visible)
    if (auto* w = f.ctl<QWidget>(name)) w->setVisible(on);
  for (const auto& [name, on] : u.checked)
    if (auto* c = f.ctl<QCheckBox>(name)) c->setChecked(on);
  for (const auto& [name, red] : u.red) {
    if (auto* w = f.ctl<QWidget>(name)) {
      QPalette p = w->palette();
      p.setColor(QPalette::WindowText, red ? QColor(255, 0, 0) : QColor(0, 0, 0));
      w->setPalette(p);
    }
  }
  for (const auto& [name, pos] : u.slider_pos) {
    if (auto* s = f.ctl<QSlider>(name)) {
      // The position counts from the top of the bar (maximum - value): the value grows upward.
      s->setInvertedAppearance(true);
      s->setValue(pos);
    }
  }
}

bool page_shows_online(const TMain_Form& f) {
  const QWidget* page = f.pg_main()->currentWidget();
  if (!page) return false;
  const QString n = page->objectName();
  return n == QLatin1String("tab_status") || n == QLatin1String("tab_online");
}

}  // namespace

void TMain_Form::set_status_text(const QString& text, int panel) {
  set_status_panel(panel, status_text(text));
  // A long text (a port message with its reason) does not fit its panel: the whole of it shows
  // when the pointer rests on the panel.
  if (QLabel* l = status_panel(panel)) l->setToolTip(text);
}

void TMain_Form::update_comm_commands() {
  const auto* com = ctl<QComboBox>(QStringLiteral("cmb_com_num"));
  const auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  const t_comm_state s = comm_commands_state(com && com->currentIndex() >= 0, !off || off->isChecked());
  if (auto* b = ctl<QWidget>(QStringLiteral("cmd_read_param"))) b->setEnabled(s.read_enabled);
  if (auto* a = ctl<QAction>(QStringLiteral("menm_dev_read"))) a->setEnabled(s.read_enabled);
  if (auto* a = ctl<QAction>(QStringLiteral("menm_cmp_device"))) a->setEnabled(s.read_enabled);
  for (const char* name : {"tab_status", "tab_online"}) {
    const int i = pg_main()->indexOf(ctl<QWidget>(QString::fromLatin1(name)));
    if (i >= 0) pg_main()->setTabVisible(i, s.tabs_visible);
  }
  update_access_state();
}

void TMain_Form::chk_off_lineClick() {
  const auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  if (off && off->isChecked()) {
    set_status_text(msg_text(kMsgOffLine), 0);
    if (!poll_busy) poll_release_port();  // other programs may use the line again
  } else {
    Timer1()->start();
  }
  update_comm_commands();
  poll_err_cnt = 0;
}

void TMain_Form::cmd_reset_errmemClick() { ol_status.reset_err_mem = true; }

void TMain_Form::Timer1Timer() {
  auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  const bool off_line = !off || off->isChecked();
  // Off-line: nothing is sent; the claim on the port is given up. A cycle that is running (this
  // call comes from its message pump) keeps its port until it has closed it.
  // While the trend window is open, the live values are taken every cycle, whatever page shows.
  t_poll_view view;
  view.online_page_shown = [this] { return page_shows_online(*this) || trend_window; };
  view.apply = [this](const t_ui_update& u) {
    online_state.apply(u);
    apply_ui_update(*this, u);
  };
  const QDateTime began = QDateTime::currentDateTime();
  const t_poll_cycle c = poll_cycle(off_line, view);
  // Each tick is one point and one row of the trend: a cycle polled, or the window off-line. A
  // tick that met a cycle still running leaves it to that cycle.
  if (trend_window && (c.ran || off_line))
    trend_window->add_cycle(online_record(began, c, online_state, model_index()),
                            trend_alarm_lines(ol_regs, ol_status, model_index()));
  if (c.report.off_line && off && !off->isChecked()) {
    off->setChecked(true);
    chk_off_lineClick();  // checking the box from code acts like the user's click
  }
  if (!c.message.isEmpty()) {
    // No cycle runs while the message is read (a window gone off-line has no timer running).
    const bool polling = Timer1()->isActive();
    Timer1()->stop();
    dlg_error(c.message);
    if (polling && off && !off->isChecked()) Timer1()->start();
  }
}

void TMain_Form::menm_trendClick() {
  if (!trend_window) trend_window = new Ttrend_window();
  trend_window->show();
  trend_window->raise();
  trend_window->activateWindow();
}

void TMain_Form::close_trend_window() {
  if (trend_window) delete trend_window.data();  // a recording ends with it; its rows stay
}

void TMain_Form::menm_connectedClick() {
  Tscan_devices& dlg = scan_devices();
  restore_lang_scan(&dlg);
  dlg.set_settings_captions();
  dlg.set_grd_size();
  dlg.start_over();
  dlg.set_captions();
  Timer1()->stop();  // no polling while the dialog is open

  const t_scan_settings before = scan_setup;
  const int result = dlg.exec();
  if (!(scan_setup == before)) save_settings();  // the settings fields were changed
  if (result == 1) {
    const int a = dlg.row_addr(dlg.selected_row);
    common_setup.mod_addr = a;
    if (auto* addr = ctl<QComboBox>(QStringLiteral("cmb_mod_addr"))) addr->setCurrentIndex(mod_addr_index(a));
    read_device();
  }
  ol_params_read = false;
  Timer1()->start();
}

}  // namespace kvl
