/*
 * Writes the end of a vaq calibration back to the device and builds the texts around it. write_reg
 * stores each value in ol_regs and then sends that one register to common_setup.mod_addr.
 * write_cal_end chains three such writes so that the first failure stops the pass, and
 * leave_cal_mode repeats the whole pass once. offer_sens_type_restore ties these to a remembered
 * sensor type: it asks the user with the port closed, opens the port only for the writes, and
 * drops the record only after the writes succeed.
 */
#include "device/cal_mode.h"

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "storage/cal_record.h"
#include "texts/text_table.h"

namespace kvl {

namespace {

// One register of ol_regs to the device; true on success.
bool write_reg(TModbSerial& port, int reg, int value) {
  // The value goes through ol_regs because set_mod_regs sends from a register pointer, so the
  // image keeps the written value even when the write fails.
  ol_regs[reg] = value;
  return port.set_mod_regs(common_setup.mod_addr, reg, 1, &ol_regs[reg]) == 0;
}

bool write_cal_end(TModbSerial& port, int sens_type) {
  // The sensor type is restored before the mode register is cleared, and && skips the later writes
  // once one fails.
  return write_reg(port, kRegSensType, sens_type) && write_reg(port, kRegCalCmd, 1) && write_reg(port, kRegCalMode, 0);
}

}  // namespace

bool leave_cal_mode(TModbSerial& port, int sens_type) {
  // The second pass starts again with the sensor type rather than at the write that failed, so all
  // three values are sent again.
  return write_cal_end(port, sens_type) || write_cal_end(port, sens_type);
}

bool leave_cal_mode(int sens_type) { return leave_cal_mode(modb_serial, sens_type); }

QString sens_type_label(int model, int sens_type) {
  // A code outside 0..kSensorCount-1, or a name the table leaves empty, falls back to the number:
  // an out-of-range code 42 gives "42".
  if (sens_type >= 0 && sens_type < kSensorCount) {
    QString name = sensor_name_text(model, sens_type);
    if (!name.isEmpty()) return name;
  }
  return QString::number(sens_type);
}

QString cal_mode_left_text(int model, int sens_type, bool remembered) {
  const QString left = msg_text(kMsgCalModeLeft).arg(sens_type_label(model, sens_type));
  return remembered ? with_detail(left, msg_text(kMsgCalTypeRemembered)) : left;
}

void offer_sens_type_restore() {
  const int model = model_index();
  const t_cal_device dev = cal_device_of(model, dev_regs);
  const auto type = remembered_sens_type(dev);
  if (!type) return;

  // The window's master: device_error closes its port before a message shows.
  TModbSerial& port = modb_serial;
  // The port is closed before the question, so the dialog never waits with the line held.
  port.close_com();
  set_busy_cursor(false);
  const QString name = sens_type_label(model, *type);
  if (dlg_question(msg_text(kMsgCalRestoreAsk).arg(dev.model, dev.serial, name)) != kDlgConfirm) return;

  set_busy_cursor(true);
  QString failure;
  // The port is opened only after a yes, and it is closed again on every outcome.
  if (!port.setup_port(common_setup.com_num, 2, parity_even)) {
    failure = port_failure_text(port);
  } else if (!leave_cal_mode(port, *type)) {
    failure = no_answer_text(port, common_setup.mod_addr);
  }
  port.close_com();
  if (!failure.isEmpty()) {
    device_error(with_detail(failure, cal_mode_left_text(model, *type, true)));
    return;
  }
  // The record is removed only after the writes went through; on failure it stays for the next
  // read.
  forget_sens_type(dev);
  dev_regs[kRegSensType] = *type;  // the set shows what the device holds now
}

}  // namespace kvl
