/*
 * Builds and runs the network port dialog: a list of named ports with a remove button, fields for
 * a new port (framing, host, TCP port) and two millisecond time-outs. The dialog edits its own
 * copy of the table in ports_, filled by load(). add_typed_port and remove_selected_port change
 * that copy and redraw the list through show_ports, while wanted_ keeps the port last added, or
 * the existing one an addition ran into. edit_network_ports reuses the single instance, loads
 * modb_serial's table and time-outs, and writes the edits back and saves settings only after
 * result 1.
 */
#include "ui/net_port_dlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>

#include "core/common_data.h"
#include "core/user_messages.h"
#include "device/net_ports.h"
#include "storage/net_settings.h"
#include "storage/settings.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/window_setup.h"

namespace kvl {

namespace {

// A guarded pointer turns null if the dialog is deleted, so net_port_dlg then builds a new one
// instead of using a dangling pointer.
QPointer<Tnet_port_dlg> g_net_port_dlg;

// Items of cmb_net_framing, in list order.
constexpr net_framing kFramings[] = {net_framing::modbus_tcp, net_framing::rtu_over_tcp};

// A spin box for a time-out, limited to lo..hi; each arrow step moves it by 100 ms.
QSpinBox* ms_box(QWidget* parent, const char* name, int lo, int hi) {
  auto* s = make_named<QSpinBox>(parent, name);
  s->setRange(lo, hi);
  s->setSingleStep(100);
  s->setSuffix(QStringLiteral(" ms"));
  s->setAlignment(Qt::AlignRight);
  return s;
}

}  // namespace

// Creates the named child widgets, lays them out and connects them, then calls set_texts and load
// with an empty table so the dialog has valid content before its first use.
Tnet_port_dlg::Tnet_port_dlg(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "net_port_dlg");

  lbl_net_ports = make_named<QLabel>(this, "lbl_net_ports");
  lst_net_ports = make_named<QListWidget>(this, "lst_net_ports");
  cmd_net_remove = make_named<QPushButton>(this, "cmd_net_remove");
  grp_net_new = make_named<QGroupBox>(this, "grp_net_new");
  lbl_net_framing = make_named<QLabel>(grp_net_new, "lbl_net_framing");
  cmb_net_framing = make_named<QComboBox>(grp_net_new, "cmb_net_framing");
  lbl_net_host = make_named<QLabel>(grp_net_new, "lbl_net_host");
  txt_net_host = make_named<QLineEdit>(grp_net_new, "txt_net_host");
  lbl_net_tcp_port = make_named<QLabel>(grp_net_new, "lbl_net_tcp_port");
  txt_net_tcp_port = make_named<QLineEdit>(grp_net_new, "txt_net_tcp_port");
  cmd_net_add = make_named<QPushButton>(grp_net_new, "cmd_net_add");
  grp_net_timeouts = make_named<QGroupBox>(this, "grp_net_timeouts");
  lbl_net_connect_ms = make_named<QLabel>(grp_net_timeouts, "lbl_net_connect_ms");
  spn_net_connect_ms = ms_box(grp_net_timeouts, "spn_net_connect_ms", kNetConnectMsMin, kNetConnectMsMax);
  lbl_net_answer_ms = make_named<QLabel>(grp_net_timeouts, "lbl_net_answer_ms");
  spn_net_answer_ms = ms_box(grp_net_timeouts, "spn_net_answer_ms", kNetAnswerMsMin, kNetAnswerMsMax);
  cmd_ok = make_named<QPushButton>(this, "cmd_ok");
  cmd_abort = make_named<QPushButton>(this, "cmd_abort");

  lst_net_ports->setSelectionMode(QAbstractItemView::SingleSelection);
  lst_net_ports->setMinimumHeight(110);
  txt_net_host->setMinimumWidth(220);
  txt_net_tcp_port->setMaxLength(5);
  txt_net_tcp_port->setMaximumWidth(90);
  // Plain text format, so a translated text is shown as written even if it holds markup.
  for (QLabel* l : {lbl_net_framing, lbl_net_host, lbl_net_tcp_port, lbl_net_connect_ms, lbl_net_answer_ms})
    l->setTextFormat(Qt::PlainText);
  // With buddies, a mnemonic in a label's text moves the focus to the field beside it.
  lbl_net_framing->setBuddy(cmb_net_framing);
  lbl_net_host->setBuddy(txt_net_host);
  lbl_net_tcp_port->setBuddy(txt_net_tcp_port);
  lbl_net_connect_ms->setBuddy(spn_net_connect_ms);
  lbl_net_answer_ms->setBuddy(spn_net_answer_ms);

  auto* list_row = new QHBoxLayout;
  list_row->addWidget(lst_net_ports, 1);
  auto* list_buttons = new QVBoxLayout;
  list_buttons->addWidget(cmd_net_remove);
  list_buttons->addStretch();
  list_row->addLayout(list_buttons);

  auto* new_grid = new QGridLayout(grp_net_new);
  new_grid->setHorizontalSpacing(12);
  new_grid->setVerticalSpacing(8);
  new_grid->addWidget(lbl_net_framing, 0, 0);
  new_grid->addWidget(cmb_net_framing, 0, 1, 1, 2);
  new_grid->addWidget(lbl_net_host, 1, 0);
  new_grid->addWidget(txt_net_host, 1, 1, 1, 2);
  new_grid->addWidget(lbl_net_tcp_port, 2, 0);
  new_grid->addWidget(txt_net_tcp_port, 2, 1);
  new_grid->addWidget(cmd_net_add, 2, 2, Qt::AlignRight);
  new_grid->setColumnStretch(1, 1);

  auto* time_grid = new QGridLayout(grp_net_timeouts);
  time_grid->setHorizontalSpacing(12);
  time_grid->setVerticalSpacing(8);
  time_grid->addWidget(lbl_net_connect_ms, 0, 0);
  time_grid->addWidget(spn_net_connect_ms, 0, 1);
  time_grid->addWidget(lbl_net_answer_ms, 1, 0);
  time_grid->addWidget(spn_net_answer_ms, 1, 1);
  time_grid->setColumnStretch(0, 1);

  // Return means OK wherever the focus is: the list buttons never take it over.
  cmd_ok->setDefault(true);
  for (QPushButton* b : {cmd_net_add, cmd_net_remove}) b->setAutoDefault(false);
  for (QPushButton* b : {cmd_ok, cmd_abort}) b->setMinimumSize(kDlgButtonWidth, kDlgButtonHeight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmd_ok);
  buttons->addSpacing(30);
  buttons->addWidget(cmd_abort);
  buttons->addStretch();

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(16, 14, 16, 14);
  lay->setSpacing(10);
  lay->addWidget(lbl_net_ports);
  lay->addLayout(list_row);
  lay->addWidget(grp_net_new);
  lay->addWidget(grp_net_timeouts);
  lay->addSpacing(4);
  lay->addLayout(buttons);
  // The dialog takes the layout's size hint and cannot be resized; edit_network_ports calls
  // adjustSize after new texts and contents.
  lay->setSizeConstraint(QLayout::SetFixedSize);

  // Tab moves from the new-port fields through the time-outs and buttons, and reaches the list
  // last.
  setTabOrder(cmb_net_framing, txt_net_host);
  setTabOrder(txt_net_host, txt_net_tcp_port);
  setTabOrder(txt_net_tcp_port, cmd_net_add);
  setTabOrder(cmd_net_add, spn_net_connect_ms);
  setTabOrder(spn_net_connect_ms, spn_net_answer_ms);
  setTabOrder(spn_net_answer_ms, cmd_ok);
  setTabOrder(cmd_ok, cmd_abort);
  setTabOrder(cmd_abort, lst_net_ports);
  setTabOrder(lst_net_ports, cmd_net_remove);

  connect(cmd_net_add, &QPushButton::clicked, this, [this] { add_typed_port(); });
  connect(cmd_net_remove, &QPushButton::clicked, this, &Tnet_port_dlg::remove_selected_port);
  connect(lst_net_ports, &QListWidget::itemSelectionChanged, this,
          [this] { cmd_net_remove->setEnabled(!lst_net_ports->selectedItems().isEmpty()); });
  // This signal also fires when set_texts refills the items, which is why set_texts blocks it.
  connect(cmb_net_framing, &QComboBox::currentIndexChanged, this, &Tnet_port_dlg::framing_changed);
  connect(cmd_ok, &QPushButton::clicked, this, &Tnet_port_dlg::accept_edits);
  // Cancel ends with result 2; edit_network_ports treats every result other than 1 as no change.
  connect(cmd_abort, &QPushButton::clicked, this, [this] { done(2); });
  set_texts();
  load({}, t_net_timeouts{});
}

void Tnet_port_dlg::set_texts() {
  setWindowTitle(msg_text(kMsgNetPortsCaption));
  lbl_net_ports->setText(msg_text(kMsgNetPortList));
  cmd_net_remove->setText(msg_text(kMsgNetRemove));
  grp_net_new->setTitle(msg_text(kMsgNetNewPort));
  lbl_net_framing->setText(msg_text(kMsgNetFraming));
  // The blocker stops framing_changed from running while the items are cleared and refilled. The
  // old index is then restored. On the constructor's first call the combo is empty, so the index
  // is -1 and it becomes 0.
  const QSignalBlocker keep_port(cmb_net_framing);  // the same framing, in new words
  const int framing = cmb_net_framing->currentIndex();
  cmb_net_framing->clear();
  for (net_framing f : kFramings)
    cmb_net_framing->addItem(msg_text(f == net_framing::modbus_tcp ? kMsgNetModbusTcp : kMsgNetRtuOverTcp));
  cmb_net_framing->setCurrentIndex(framing < 0 ? 0 : framing);
  lbl_net_host->setText(msg_text(kMsgNetHost));
  lbl_net_tcp_port->setText(msg_text(kMsgNetTcpPort));
  cmd_net_add->setText(msg_text(kMsgNetAdd));
  grp_net_timeouts->setTitle(msg_text(kMsgNetTimeouts));
  lbl_net_connect_ms->setText(msg_text(kMsgNetConnectTimeoutLabel));
  lbl_net_answer_ms->setText(msg_text(kMsgNetAnswerTimeoutLabel));
  cmd_ok->setText(QStringLiteral("OK"));
  cmd_abort->setText(msg_text(kMsgNetCancel));
}

void Tnet_port_dlg::load(const std::vector<std::string>& ports, const t_net_timeouts& timeouts) {
  ports_ = ports;
  // Any wish from an earlier run of the dialog is dropped.
  wanted_.clear();
  show_ports(-1);
  cmb_net_framing->setCurrentIndex(0);
  txt_net_host->clear();
  txt_net_tcp_port->clear();
  // Zero cannot match the emptied field, so the explicit framing_changed call below treats it as
  // holding no typed port and fills in the default for Modbus TCP.
  shown_default_port_ = 0;
  framing_changed();
  spn_net_connect_ms->setValue(timeouts.connect_ms);
  spn_net_answer_ms->setValue(timeouts.answer_ms);
}

t_net_timeouts Tnet_port_dlg::timeouts() const {
  t_net_timeouts t;
  t.connect_ms = spn_net_connect_ms->value();
  t.answer_ms = spn_net_answer_ms->value();
  return t;
}

net_framing Tnet_port_dlg::framing() const {
  const int i = cmb_net_framing->currentIndex();
  // An index outside kFramings, such as -1 for an empty combo, falls back to the first framing.
  return i >= 0 && i < static_cast<int>(std::size(kFramings)) ? kFramings[i] : kFramings[0];
}

void Tnet_port_dlg::framing_changed() {
  // A port the user typed stays; a default (or nothing) follows the framing.
  const QString shown = txt_net_tcp_port->text().trimmed();
  // If the field holds the number this method put there last, or is empty, it takes the new
  // framing's default. Any other number is the user's and stays.
  if (!shown.isEmpty() && shown != QString::number(shown_default_port_)) return;
  shown_default_port_ = default_tcp_port(framing());
  txt_net_tcp_port->setText(QString::number(shown_default_port_));
}

void Tnet_port_dlg::show_ports(int select_row) {
  lst_net_ports->clear();
  for (const std::string& p : ports_) lst_net_ports->addItem(QString::fromStdString(p));
  // -1 or an out-of-range row leaves nothing selected.
  if (select_row >= 0 && select_row < lst_net_ports->count()) {
    lst_net_ports->setCurrentRow(select_row);
    lst_net_ports->scrollToItem(lst_net_ports->item(select_row));
  }
  // clear() drops the selection, so the remove button's state is set again here.
  cmd_net_remove->setEnabled(!lst_net_ports->selectedItems().isEmpty());
}

bool Tnet_port_dlg::add_typed_port() {
  // check_net_entry validates the typed fields. A nonzero msg refuses them, and arg, when present,
  // is filled into the message.
  const t_net_entry e = check_net_entry(framing(), txt_net_host->text(), txt_net_tcp_port->text());
  if (e.msg != 0) {
    dlg_error(e.arg.isEmpty() ? msg_text(e.msg) : msg_text(e.msg).arg(e.arg));
    (e.msg == kMsgNetTcpPortRange ? txt_net_tcp_port : txt_net_host)->setFocus();
    return false;
  }
  // If the entry is refused but a.index is valid, the name is already in the table. That row is
  // selected and remembered as wanted. The table-full message gets kNetPortCount instead of the
  // name.
  const t_net_add a = add_net_port(ports_, e.name);
  if (a.msg != 0) {
    if (a.index >= 0) {
      show_ports(a.index);
      wanted_ = ports_[static_cast<std::size_t>(a.index)];
    }
    dlg_error(msg_text(a.msg).arg(a.msg == kMsgNetTableFull ? QString::number(kNetPortCount)
                                                            : QString::fromStdString(e.name)));
    txt_net_host->setFocus();
    return false;
  }
  // On success, a.index points at the new entry in ports_.
  wanted_ = ports_[static_cast<std::size_t>(a.index)];
  show_ports(a.index);
  txt_net_host->clear();
  txt_net_host->setFocus();
  return true;
}

void Tnet_port_dlg::remove_selected_port() {
  const int row = lst_net_ports->currentRow();
  // The list rows follow ports_ in order, because show_ports builds them from it. So a selected,
  // in-range row indexes ports_ directly.
  if (row < 0 || row >= static_cast<int>(ports_.size()) || lst_net_ports->selectedItems().isEmpty()) return;
  ports_.erase(ports_.begin() + row);
  show_ports(-1);
}

void Tnet_port_dlg::accept_edits() {
  // A host still typed when OK is pressed is added first. If the addition is refused, the dialog
  // stays open with the reason shown; an empty host field skips this step.
  if (!txt_net_host->text().trimmed().isEmpty() && !add_typed_port()) return;
  done(1);
}

Tnet_port_dlg& net_port_dlg() {
  // The dialog has no parent. It is created on the first call, and again after any deletion.
  if (!g_net_port_dlg) g_net_port_dlg = new Tnet_port_dlg();
  return *g_net_port_dlg;
}

bool edit_network_ports() {
  Tnet_port_dlg& d = net_port_dlg();
  d.set_texts();
  d.load(modb_serial.network_ports(), modb_serial.network_timeouts());
  d.adjustSize();
  center_dialog(&d);
  d.txt_net_host->setFocus();
  // If the dialog ends any other way than OK, modb_serial, com_num and the settings stay as they
  // were.
  if (d.exec() != 1) return false;
  // The old table is copied before set_network_ports, so port_after_table_change can map the
  // selected port number from the old table to the new one.
  const std::vector<std::string> before = modb_serial.network_ports();
  common_setup.com_num = port_after_table_change(common_setup.com_num, before, d.ports(), d.wanted());
  modb_serial.set_network_ports(d.ports());
  modb_serial.set_network_timeouts(d.timeouts());
  save_settings();
  return true;
}

}  // namespace kvl
