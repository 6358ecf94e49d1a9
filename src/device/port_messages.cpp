/*
 * Builds the texts that name a port and say why it failed to open or answer. A port number of 0
 * falls back to the port's own com_index, the device file comes from the last attempt or from the
 * number, and the fault and errno the port recorded select one message from the text table.
 * Network ports get their own wording, while opened and probed serial ports share
 * serial_fault_detail and so read alike. Hint and tooltip builders list device files and access
 * groups for the port box.
 */
#include "device/port_messages.h"

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "device/device_access.h"
#include "modbus/port_name.h"
#include "modbus/serial_io.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

// 0 selects the port's current com_index; any other number is taken as given.
int port_number(const TModbSerial& port, int port_num) { return port_num != 0 ? port_num : port.com_index(); }

QString com_name(int port_num) { return QStringLiteral("COM%1").arg(port_num); }

// The device file of the port: the one the last attempt tried, else the one its number names.
std::string device_file(const TModbSerial& port, int port_num) {
  // The path of the last attempt wins over the mapping of the number, so the text names the file
  // actually tried.
  if (!port.last_port_path().empty()) return port.last_port_path();
  return port.device_path(port_num);
}

// The line settings as a technician writes them, e.g. "9600 Baud, 8E1".
QString line_settings(const TModbSerial& port) {
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  const int p = port.parity_mode();
  // kParity is indexed by the parity mode; a mode outside parity_none..parity_space prints '?'.
  // Data and stop bits are written as fixed 8 and 1, so even parity at 9600 gives "9600 Baud,
  // 8E1".
  const QChar parity = p >= parity_none && p <= parity_space ? QChar::fromLatin1(kParity[p]) : QChar(u'?');
  return QStringLiteral("%1 Baud, 8%2%3").arg(port.get_baud_value(port.baud_index())).arg(parity).arg(1);
}

// Why a network port did not connect.
QString network_failure_detail(const TModbSerial& port, int port_num) {
  const std::string name = port.network_port_name(port_num);
  const QString label = QString::fromStdString(name);
  const int err = port.last_port_errno();
  // A permission fault uses the no-group text, since no device group is looked up here; busy,
  // not_a_terminal and other fall through to the generic text with the system's error string.
  switch (port.last_port_fault()) {
    case port_fault::none:
      return {};
    case port_fault::no_device:
      return msg_text(kMsgNetPortInvalid).arg(label);
    case port_fault::refused:
      return msg_text(kMsgNetRefused).arg(label);
    case port_fault::unreachable:
      // A timed-out connect shows the configured connect time-out in milliseconds instead of the
      // system text.
      if (err == ETIMEDOUT) return msg_text(kMsgNetConnectTimeout).arg(label).arg(port.network_timeouts().connect_ms);
      return msg_text(kMsgNetUnreachable).arg(label, QString::fromLocal8Bit(std::strerror(err)));
    case port_fault::unknown_host:
      // The host is parsed from the port name so the message names the host that failed to
      // resolve.
      return msg_text(kMsgNetUnknownHost).arg(label, QString::fromStdString(parse_port_name(name).host));
    case port_fault::permission:
      return msg_text(kMsgPortPermissionNoGroup).arg(label);
    case port_fault::settings:
      return msg_text(kMsgPortSettings).arg(label, line_settings(port));
    case port_fault::busy:
    case port_fault::not_a_terminal:
    case port_fault::other:
      break;
  }
  return msg_text(kMsgPortOther).arg(label, QString::fromLocal8Bit(std::strerror(err)));
}

}  // namespace

QString port_label(const TModbSerial& port, int port_num) {
  port_num = port_number(port, port_num);
  // A network port whose name is empty falls back to the serial form below.
  if (is_network_port(port_num)) {
    const std::string name = port.network_port_name(port_num);
    if (!name.empty()) return QString::fromStdString(name);
  }
  const std::string file = device_file(port, port_num);
  // No device file for the number: the label is just "COMn".
  if (file.empty()) return com_name(port_num);
  return QStringLiteral("%1 (%2)").arg(com_name(port_num), QString::fromStdString(file));
}

namespace {

// Why a serial port did not open. file: the device file tried ("" when the number names none).
QString serial_fault_detail(int port_num, const std::string& file, port_fault fault, int err, const std::string& group,
                            const QString& settings) {
  // Built the same way as port_label's serial form, so both texts name the port identically.
  const QString label = file.empty() ? com_name(port_num)
                                     : QStringLiteral("%1 (%2)").arg(com_name(port_num), QString::fromStdString(file));
  switch (fault) {
    case port_fault::none:
      return {};
    case port_fault::no_device:
      // An empty file means the number maps to no device, so only "COMn" can be named.
      if (file.empty()) return msg_text(kMsgPortUnmapped).arg(com_name(port_num));
      return msg_text(kMsgPortMissing).arg(label);
    case port_fault::permission:
      // Without a known group the text cannot say which group to join.
      if (group.empty()) return msg_text(kMsgPortPermissionNoGroup).arg(label);
      return msg_text(kMsgPortPermission).arg(label, QString::fromStdString(group));
    case port_fault::busy:
      return msg_text(kMsgPortBusy).arg(label);
    case port_fault::not_a_terminal:
      return msg_text(kMsgPortNotSerial).arg(label);
    case port_fault::settings:
      return msg_text(kMsgPortSettings).arg(label, settings);
    case port_fault::unknown_host:  // network ports only
    case port_fault::refused:
    case port_fault::unreachable:
    case port_fault::other:
      break;
  }
  return msg_text(kMsgPortOther).arg(label, QString::fromLocal8Bit(std::strerror(err)));
}

// "a, b, c" or "a, b, c und 4 weitere".
QString device_list(const QStringList& devices) {
  constexpr int kShown = 3;
  // Up to four devices are listed in full; from five on, the first three and the count of the rest
  // are shown, e.g. six devices give "a, b, c" and 3.
  if (devices.size() <= kShown + 1) return devices.join(QStringLiteral(", "));
  return msg_text(kMsgPortHintMore)
      .arg(devices.mid(0, kShown).join(QStringLiteral(", ")), QString::number(devices.size() - kShown));
}

}  // namespace

QString port_failure_detail(const TModbSerial& port, int port_num) {
  port_num = port_number(port, port_num);
  if (is_network_port(port_num)) return network_failure_detail(port, port_num);
  const std::string file = device_file(port, port_num);
  const port_fault fault = port.last_port_fault();
  // The group is looked up only for a permission fault, where the message needs it.
  const std::string group = fault == port_fault::permission ? device_group_name(file) : std::string();
  return serial_fault_detail(port_num, file, fault, port.last_port_errno(), group, line_settings(port));
}

QString port_probe_detail(const t_port_probe& p) {
  const std::string file = p.device.empty() ? p.path : p.device;
  // The probe's device is preferred over its path; no line settings are passed because a probe has
  // none to report.
  const std::string group = p.fault == port_fault::permission ? probe_group(p) : std::string();
  return serial_fault_detail(p.com_num, file, p.fault, p.err, group, {});
}

QString port_hint_text(const std::vector<t_port_problem>& problems, bool box_empty) {
  QStringList lines;
  // No permission: one line per group that gives access, in the order the groups first appear.
  std::vector<std::string> groups;
  for (const t_port_problem& i : problems)
    if (i.kind == port_problem_kind::permission && std::find(groups.begin(), groups.end(), i.group) == groups.end())
      groups.push_back(i.group);
  for (const std::string& g : groups) {
    QStringList devices;
    for (const t_port_problem& i : problems)
      if (i.kind == port_problem_kind::permission && i.group == g) devices << QString::fromStdString(i.device);
    if (g.empty())
      lines << msg_text(kMsgPortHintPermissionNoGroup).arg(device_list(devices));
    else
      lines << msg_text(kMsgPortHintPermission).arg(device_list(devices), QString::fromStdString(g));
  }
  QStringList busy;
  for (const t_port_problem& i : problems)
    if (i.kind == port_problem_kind::busy) busy << QString::fromStdString(i.device);
  // One busy device gets the singular text, several get the list text.
  if (busy.size() == 1) lines << msg_text(kMsgPortHintBusy).arg(busy.front());
  if (busy.size() > 1) lines << msg_text(kMsgPortHintBusyMany).arg(device_list(busy));
  // "No ports found" is added only when the box is empty and no problem explains it.
  if (box_empty && problems.empty()) lines << msg_text(kMsgPortHintNone);
  return lines.join(QLatin1Char('\n'));
}

QString port_item_tip(int com_num, const std::string& device, const std::vector<std::string>& by_id) {
  QStringList names;
  for (const std::string& n : by_id) names << QString::fromStdString(n);
  // Without stable by-id names the tip shows just the number and device file.
  if (names.isEmpty()) return msg_text(kMsgPortItemTip).arg(com_name(com_num), QString::fromStdString(device));
  return msg_text(kMsgPortItemTipById)
      .arg(com_name(com_num), QString::fromStdString(device), names.join(QStringLiteral(", ")));
}

QString no_answer_detail(const TModbSerial& port, int mod_addr) {
  // port_label is called with 0, so the label names the port of the master's last Open_Com.
  return msg_text(kMsgNoAnswerAt).arg(port_label(port)).arg(mod_addr);
}

QString port_failure_text(const TModbSerial& port, int port_num) {
  return with_detail(msg_text(kMsgPortNotOpened), port_failure_detail(port, port_num));
}

QString no_answer_text(const TModbSerial& port, int mod_addr) {
  return with_detail(msg_text(kMsgNoDevice), no_answer_detail(port, mod_addr));
}

}  // namespace kvl
