// Main window: online polling, status display, the off-line switch and the bus scan.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPalette>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include "core/common_data.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "device/polling.h"
#include "device/read_device.h"
#include "device/scan_devices.h"
#include "modbus/port_list.h"
#include "modbus/serial_io.h"
#include "storage/restore_file.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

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

void TMain_Form::set_status_text(const QString& text, int panel) { set_status_panel(panel, status_text(text)); }

void TMain_Form::update_comm_commands() {
  const auto* com = ctl<QComboBox>(QStringLiteral("cmb_com_num"));
  const auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  const t_comm_state s = comm_commands_state(com && com->currentIndex() >= 0, !off || off->isChecked());
  if (auto* b = ctl<QWidget>(QStringLiteral("cmd_read_param"))) b->setEnabled(s.read_enabled);
  if (auto* a = ctl<QAction>(QStringLiteral("menm_dev_read"))) a->setEnabled(s.read_enabled);
  for (const char* name : {"tab_status", "tab_online"}) {
    const int i = pg_main()->indexOf(ctl<QWidget>(QString::fromLatin1(name)));
    if (i >= 0) pg_main()->setTabVisible(i, s.tabs_visible);
  }
  update_access_state();
}

void TMain_Form::curr_request() { curr_request_ok = poll_request(modb_serial, common_setup.mod_addr, ol_regs, ol_status); }

void TMain_Form::setup_online_display() {
  apply_ui_update(*this, kvl::setup_online_display(ol_regs, model_index(), common_setup.aout_mode, ol_status));
}

void TMain_Form::update_online_values() {
  apply_ui_update(*this, kvl::update_online_values(ol_regs, ol_status, model_index(), common_setup.aout_mode));
}

void TMain_Form::chk_off_lineClick() {
  const auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  if (off && off->isChecked())
    set_status_text(msg_text(16), 0);
  else
    Timer1()->start();
  update_comm_commands();
  poll_err_cnt = 0;
}

void TMain_Form::cmd_reset_errmemClick() { ol_status.reset_err_mem = true; }

void TMain_Form::Timer1Timer() {
  auto* off = ctl<QCheckBox>(QStringLiteral("chk_off_line"));
  // Off-line: nothing is sent and the port is not touched. A cycle that is running (this call
  // comes from its message pump) keeps its busy flag until it has closed the port.
  if (!off || off->isChecked()) return;
  if (poll_busy) return;
  poll_busy = true;

  poll_outcome outcome = poll_outcome::no_port;
  if (modb_serial.setup_port(common_setup.com_num, 2, parity_even)) {
    outcome = poll_outcome::no_answer;
    curr_request();
    if (curr_request_ok) {
      outcome = poll_outcome::wrong_device;
      if (check_device_model() == 0) {
        outcome = poll_outcome::no_answer;
        if (ol_params_read) {
          outcome = poll_outcome::connected;
        } else if (read_param_regs(true)) {
          outcome = poll_outcome::connected;
          show_dev_ident(1);
          ol_params_read = true;
          if (!common_setup.cfg_loaded) {
            // No parameter set yet: the connected device's set becomes the edited one. The set
            // counts as present before the window is refreshed, so the access state sees it.
            dev_regs = ol_regs;
            common_setup.cfg_loaded = true;
            refresh_after_read();
            save_restore_point();
          }
          setup_online_display();
        }
        if (outcome == poll_outcome::connected && page_shows_online(*this)) update_online_values();
      }
    }
  }

  const t_poll_report r = poll_report(outcome, poll_err_cnt);
  poll_err_cnt = r.err_cnt;
  if (r.clear_params_read) ol_params_read = false;
  set_status_text(r.panel0, 0);
  if (r.set_panel1) set_status_text(r.panel1, 1);
  if (r.off_line && off && !off->isChecked()) {
    off->setChecked(true);
    chk_off_lineClick();  // checking the box from code acts like the user's click
  }
  modb_serial.close_com();
  poll_busy = false;
}

void TMain_Form::menm_connectedClick() {
  Tscan_devices& dlg = scan_devices();
  restore_lang_scan(&dlg);
  dlg.set_grd_size();
  dlg.start_over();
  dlg.set_captions();
  Timer1()->stop();  // no polling while the dialog is open

  if (dlg.exec() == 1) {
    const int a = dlg.row_addr(dlg.selected_row);
    common_setup.mod_addr = a;
    if (auto* addr = ctl<QComboBox>(QStringLiteral("cmb_mod_addr"))) addr->setCurrentIndex(mod_addr_index(a));
    read_device();
  }
  ol_params_read = false;
  Timer1()->start();
}

}  // namespace kvl
