#include "device/port_messages.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "device/device_access.h"
#include "modbus/port_name.h"
#include "modbus/serial_io.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

int port_number(const TModbSerial& port, int port_num) { return port_num != 0 ? port_num : port.com_index(); }

QString com_name(int port_num) { return QStringLiteral("COM%1").arg(port_num); }

// The device file of the port: the one the last attempt tried, else the one its number names.
std::string device_file(const TModbSerial& port, int port_num) {
  if (!port.last_port_path().empty()) return port.last_port_path();
  return port.device_path(port_num);
}

// The line settings as a technician writes them, e.g. "9600 Baud, 8E1".
QString line_settings(const TModbSerial& port) {
  static const char kParity[] = {'N', 'O', 'E', 'M', 'S'};
  const int p = port.parity_mode();
  const QChar parity = p >= parity_none && p <= parity_space ? QChar::fromLatin1(kParity[p]) : QChar(u'?');
  return QStringLiteral("%1 Baud, 8%2%3").arg(port.get_baud_value(port.baud_index())).arg(parity).arg(1);
}

// Why a network port did not connect.
QString network_failure_detail(const TModbSerial& port, int port_num) {
  const std::string name = port.network_port_name(port_num);
  const QString label = QString::fromStdString(name);
  const int err = port.last_port_errno();
  switch (port.last_port_fault()) {
    case port_fault::none:
      return {};
    case port_fault::no_device:
      return msg_text(kMsgNetPortInvalid).arg(label);
    case port_fault::refused:
      return msg_text(kMsgNetRefused).arg(label);
    case port_fault::unreachable:
      if (err == ETIMEDOUT) return msg_text(kMsgNetConnectTimeout).arg(label).arg(port.network_timeouts().connect_ms);
      return msg_text(kMsgNetUnreachable).arg(label, QString::fromLocal8Bit(std::strerror(err)));
    case port_fault::unknown_host:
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
  if (is_network_port(port_num)) {
    const std::string name = port.network_port_name(port_num);
    if (!name.empty()) return QString::fromStdString(name);
  }
  const std::string file = device_file(port, port_num);
  if (file.empty()) return com_name(port_num);
  return QStringLiteral("%1 (%2)").arg(com_name(port_num), QString::fromStdString(file));
}

QString port_failure_detail(const TModbSerial& port, int port_num) {
  port_num = port_number(port, port_num);
  if (is_network_port(port_num)) return network_failure_detail(port, port_num);
  const QString label = port_label(port, port_num);
  switch (port.last_port_fault()) {
    case port_fault::none:
      return {};
    case port_fault::no_device:
      if (device_file(port, port_num).empty()) return msg_text(kMsgPortUnmapped).arg(com_name(port_num));
      return msg_text(kMsgPortMissing).arg(label);
    case port_fault::permission: {
      const std::string group = device_group_name(device_file(port, port_num));
      if (group.empty()) return msg_text(kMsgPortPermissionNoGroup).arg(label);
      return msg_text(kMsgPortPermission).arg(label, QString::fromStdString(group));
    }
    case port_fault::busy:
      return msg_text(kMsgPortBusy).arg(label);
    case port_fault::not_a_terminal:
      return msg_text(kMsgPortNotSerial).arg(label);
    case port_fault::settings:
      return msg_text(kMsgPortSettings).arg(label, line_settings(port));
    case port_fault::unknown_host:  // network ports only
    case port_fault::refused:
    case port_fault::unreachable:
    case port_fault::other:
      break;
  }
  return msg_text(kMsgPortOther).arg(label, QString::fromLocal8Bit(std::strerror(port.last_port_errno())));
}

QString no_answer_detail(const TModbSerial& port, int mod_addr) {
  return msg_text(kMsgNoAnswerAt).arg(port_label(port)).arg(mod_addr);
}

QString port_failure_text(const TModbSerial& port, int port_num) {
  return with_detail(msg_text(kMsgPortNotOpened), port_failure_detail(port, port_num));
}

QString no_answer_text(const TModbSerial& port, int mod_addr) {
  return with_detail(msg_text(kMsgNoDevice), no_answer_detail(port, mod_addr));
}

}  // namespace kvl
