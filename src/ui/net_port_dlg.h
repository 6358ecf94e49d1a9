#pragma once
// The network port dialog ("Kommunikation" -> "Netzwerkanschlüsse..."): the network ports the
// user has set up (a gateway reached over TCP, shown in the port box by its name), a new one
// added, one removed, and the time-outs of all of them. The decisions are device/net_ports.h's.
#include <QDialog>
#include <string>
#include <vector>

#include "modbus/serial_io.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kvl {

enum class net_framing;

class Tnet_port_dlg : public QDialog {
  Q_OBJECT
 public:
  explicit Tnet_port_dlg(QWidget* parent = nullptr);

  QLabel* lbl_net_ports = nullptr;
  QListWidget* lst_net_ports = nullptr;  // the table, one name per row
  QPushButton* cmd_net_remove = nullptr;  // removes the selected row; off while none is selected
  QGroupBox* grp_net_new = nullptr;
  QLabel* lbl_net_framing = nullptr;
  QComboBox* cmb_net_framing = nullptr;  // Modbus TCP, RTU over TCP (net_framing_of_index)
  QLabel* lbl_net_host = nullptr;
  QLineEdit* txt_net_host = nullptr;
  QLabel* lbl_net_tcp_port = nullptr;
  QLineEdit* txt_net_tcp_port = nullptr;  // follows the framing while it holds a default port
  QPushButton* cmd_net_add = nullptr;
  QGroupBox* grp_net_timeouts = nullptr;
  QLabel* lbl_net_connect_ms = nullptr;
  QSpinBox* spn_net_connect_ms = nullptr;
  QLabel* lbl_net_answer_ms = nullptr;
  QSpinBox* spn_net_answer_ms = nullptr;
  QPushButton* cmd_ok = nullptr;  // default button, result 1
  QPushButton* cmd_abort = nullptr;  // result 2

  // Captions, labels and framing items (texts 125 to 138).
  void set_texts();
  // Shows this table and these time-outs and empties the fields of a new port (framing Modbus
  // TCP with its default port).
  void load(const std::vector<std::string>& ports, const t_net_timeouts& timeouts);
  // The table and time-outs as edited.
  const std::vector<std::string>& ports() const { return ports_; }
  t_net_timeouts timeouts() const;
  // The port added last since load ("" when none), or the one a refused addition found already
  // there: the port the user wants to use.
  const std::string& wanted() const { return wanted_; }

  // Adds the port typed in the fields of a new port ("Hinzufügen"): on success the row is added
  // and selected and the host field emptied; otherwise the reason is shown (dlg_error) and
  // nothing changes. True when added.
  bool add_typed_port();
  // Removes the selected row ("Entfernen").
  void remove_selected_port();

 private:
  void framing_changed();
  void accept_edits();  // OK: a port still typed in the fields is added first
  void show_ports(int select_row);
  net_framing framing() const;

  std::vector<std::string> ports_;
  std::string wanted_;
  int shown_default_port_ = 0;  // the default port put into txt_net_tcp_port last
};

// The one network port dialog; created on first use.
Tnet_port_dlg& net_port_dlg();

// Shows the dialog with modb_serial's network port table and time-outs. After OK: the table and
// time-outs are modb_serial's, common_setup.com_num is the port the user added last (or the
// selected port, followed by its name to its new number; 0 when it was removed), and the
// settings are saved. True after OK; nothing changes otherwise.
bool edit_network_ports();

}  // namespace kvl
