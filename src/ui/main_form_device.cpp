// Main window: talking to the device: port and address, reading and programming.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "core/common_data.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "device/port_select.h"
#include "device/program_device.h"
#include "device/read_device.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"
#include "ui/net_port_dlg.h"
#include "ui/traffic_window.h"

namespace kvl {

// ---------------------------------------------------------------------------------------------
// Window side of the device operations

void TMain_Form::refresh_after_read() {
  // Runs through the read_refresh hook after a device read: texts first, then the values, then the
  // identification panels, and the enabled and visible state last, so that state is set over what
  // the read just filled in.
  restore_lng_main();
  restore_form();
  show_dev_ident(0);
  set_form_state(*this);
}

void TMain_Form::install_device_hooks() {
  // Each hook below captures this guarded pointer and does nothing once the window is deleted,
  // since the device code keeps the hooks after this call.
  QPointer<TMain_Form> self(this);
  // Starts or stops Timer1, whose 1000 ms interval is set in build_window.
  poll_timer_hook = [self](bool on) {
    if (!self) return;
    if (on)
      self->Timer1()->start();
    else
      self->Timer1()->stop();
  };
  busy_cursor_hook = [](bool on) {
    // Nested calls do not stack: one hourglass at most.
    if (on) {
      // Switching off pops every override cursor, including any that other code pushed.
      if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
  };
  t_device_hooks h;
  // The hook takes (panel, text); set_status_text takes them the other way round.
  h.status_text = [self](int panel, const QString& text) {
    if (self) self->set_status_text(text, panel);
  };
  h.panel_text = [self](const QString& panel, const QString& text) {
    if (!self) return;
    // The panel is looked up by object name; a name with no such label is ignored.
    if (auto* l = self->ctl<QLabel>(panel)) l->setText(text);
  };
  h.model_change = [self] {
    if (self) model_changed(*self);
  };
  h.read_refresh = [self] {
    if (self) self->refresh_after_read();
  };
  h.memo_text = [self] {
    if (self)
      if (auto* memo = self->ctl<QPlainTextEdit>(QStringLiteral("mem_dev_memo"))) return memo->toPlainText();
    // Without the window or its memo, the stored comment stands in for the typed text.
    return common_setup.comment_str;
  };
  h.serial_editable = [self] { return self && self->sn_editable; };
  // Installed only after every member is filled, as one set.
  set_device_hooks(std::move(h));
}

// ---------------------------------------------------------------------------------------------
// Port and address

void TMain_Form::select_com_item(QComboBox* combo, int n) {
  if (!combo) return;
  std::vector<std::string> items;
  items.reserve(combo->count());
  // The combo texts are copied into a plain string list for select_item_index; when nothing
  // matches port_item_text(n), the selection stays as it was.
  for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
  if (const auto idx = select_item_index(items, port_item_text(n))) combo->setCurrentIndex(*idx);
}

int TMain_Form::com_num_from_list() const {
  auto* c = ctl<QComboBox>(QStringLiteral("cmb_com_num"));
  // 0 when the port box cannot be found.
  return c ? port_num_of_item(c->currentText().toStdString()) : 0;
}

void TMain_Form::fill_com_list() {
  auto* c = ctl<QComboBox>(QStringLiteral("cmb_com_num"));
  if (!c) return;
  // The wait cursor covers only the port scan; it is restored before the box is refilled.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::vector<std::string> items = port_box_items();
  QApplication::restoreOverrideCursor();
  const bool was_busy = form_busy;
  // The earlier value is put back, not simply cleared, so a rebuild during another busy phase
  // leaves the flag raised.
  form_busy = true;
  c->clear();
  for (const std::string& s : items) {
    c->addItem(QString::fromStdString(s));
    // The device file behind a serial port, with the stable names that lead to it.
    const int n = kvl::com_num_from_list(s);
    // n is 1-based: for example, port 3 reads com_probe[2]. Items without a port number in range
    // get no tooltip.
    if (n >= 1 && n <= static_cast<int>(com_probe.size())) {
      const t_port_probe& p = com_probe[static_cast<std::size_t>(n - 1)];
      c->setItemData(c->count() - 1, port_item_tip(n, p.device, by_id_names(p.device)), Qt::ToolTipRole);
    }
  }
  // Clearing the box lost the selection; the stored port is selected again.
  select_com_item(c, common_setup.com_num);
  form_busy = was_busy;
  show_port_hint(port_hint_text(port_problems(com_probe), items.empty()));
}

void TMain_Form::show_port_hint(const QString& text) {
  auto* l = ctl<QLabel>(QStringLiteral("xlbl_port_hint"));
  if (!l) return;
  l->setText(text);
  l->setToolTip(text);
  // With an empty text the label is hidden and its grid row takes no room.
  l->setVisible(!text.isEmpty());
}

void TMain_Form::cmb_com_numEnter() {
  fill_com_list();
  update_comm_commands();  // no port in the box: nothing to read from or program into
}

void TMain_Form::cmb_com_numClick() {
  common_setup.com_num = com_num_from_list();
  update_comm_commands();
}

void TMain_Form::menm_net_portsClick() {
  // A cancelled or failed dialog leaves the list as it is.
  if (!edit_network_ports()) return;
  fill_com_list();  // the ports added, without the ones removed, and the port now selected
  update_comm_commands();
}

void TMain_Form::menm_trafficClick() {
  Ttraffic_window& w = traffic_window(this);
  w.show();
  w.raise();
  w.activateWindow();
}

void TMain_Form::cmb_mod_addrClick() {
  auto* c = ctl<QComboBox>(QStringLiteral("cmb_mod_addr"));
  if (!c) return;
  const int addr = mod_addr_from_index(c->currentIndex());
  // An index that maps to 0 or less leaves the stored address unchanged.
  if (addr > 0) common_setup.mod_addr = addr;
}

// ---------------------------------------------------------------------------------------------
// Reading and programming

void TMain_Form::cmd_read_paramClick() { read_device(); }

void TMain_Form::menm_dev_readClick() { read_device(); }

// The button and the menu item take the same path; only the calibration item passes true.
void TMain_Form::cmd_save_progClick() { program_device(false); }

void TMain_Form::menm_prog_paramClick() { program_device(false); }

void TMain_Form::menm_prog_calClick() { program_device(true); }

}  // namespace kvl
