#pragma once
// What the messages of the device operations say about the line: which port (its number and
// device file), why it did not open, and which port and address did not answer. The standard
// texts 78 and 73 stay first; these details follow on a further line.
#include <QString>
#include <string>
#include <vector>

#include "modbus/port_diag.h"

namespace kvl {

class TModbSerial;

// "COMn (device file)" for the port the master last opened or tried; "COMn" when the number
// names no device file; the name ("tcp:HOST:PORT", "mbtcp:HOST:PORT") of a network port. port_num 0: the number of the
// master's last Open_Com (a failed claim_port does not change that number, so its caller names the port).
QString port_label(const TModbSerial& port, int port_num = 0);

// Why the last open (or claim) of the port failed, naming the port: not present (adapter
// unplugged), no permission (with the group that gives access, e.g. "dialout"), in use by
// another program, not a serial port, line settings refused, or the system's error text; for a
// network port: connection refused, host not reachable, no connection within the connect
// time-out, host name unknown, or no network port name. Empty when the last attempt succeeded.
// port_num as for port_label.
QString port_failure_detail(const TModbSerial& port, int port_num = 0);

// Why a probed port did not open, worded as port_failure_detail words it ("" when it opened).
QString port_probe_detail(const t_port_probe& p);

// The hint under the port box: one line per kind of problem (no permission, by group; in use by
// another program), then "no serial ports found" when the port box has no item at all. Long
// lists of device files are cut after the first three. "" when there is nothing to say.
QString port_hint_text(const std::vector<t_port_problem>& problems, bool box_empty);

// The tooltip of a port in the port box: "COMn: device file", with the stable names that lead
// to it: "COM3: /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_...)".
QString port_item_tip(int com_num, const std::string& device, const std::vector<std::string>& by_id);

// Which port and Modbus address did not answer.
QString no_answer_detail(const TModbSerial& port, int mod_addr);

// Text 78 with the port failure detail on a further line. port_num as for port_label.
QString port_failure_text(const TModbSerial& port, int port_num = 0);
// Text 73 with the port and address on a further line.
QString no_answer_text(const TModbSerial& port, int mod_addr);

}  // namespace kvl
