#include "ui/calib_in.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "storage/cal_record.h"
#include "texts/text_table.h"
#include "ui/window_setup.h"

namespace kvl {

int cal_state = cal_comm_failed;
int cal_cmd = kCalNoCommand;
int saved_sens_type = 0;

namespace {

QPointer<TCalib_in> g_calib_in;  // null again if the window is ever deleted

// One register of ol_regs to or from the device; true on success.
bool read_reg(int reg) { return modb_serial.get_mod_regs(common_setup.mod_addr, reg, 1, &ol_regs[reg]) == 0; }
bool write_reg(int reg, int value) {
  ol_regs[reg] = value;
  return modb_serial.set_mod_regs(common_setup.mod_addr, reg, 1, &ol_regs[reg]) == 0;
}

constexpr int kIdentCodeRegs = 3;  // device code (0) and variant (2)
constexpr int kSerialReg = kParamBase + 123;  // serial number: parameter registers 123 .. 126
constexpr int kSerialRegs = 4;

// The device of the running vaq run, as it reported itself in the start phase.
struct t_run_device {
  int model = 0;
  t_cal_device dev;
};
t_run_device g_run;

// Reads which device is connected: the model by its identification (a code this program does
// not know counts as the window's model) and its serial number.
bool read_run_device() {
  if (modb_serial.get_mod_regs(common_setup.mod_addr, 0, kIdentCodeRegs, &ol_regs[0]) != 0) return false;
  if (modb_serial.get_mod_regs(common_setup.mod_addr, kSerialReg, kSerialRegs, &ol_regs[kSerialReg]) != 0) return false;
  const int bit = decode_device_type();
  g_run.model = bit != 0 ? model_index_of(bit) : model_index();
  g_run.dev = cal_device_of(g_run.model, ol_regs);
  return true;
}

// Start phase of a vaq run: find the sensor type the end must give back (remembered in the work
// directory before anything changes), switch the device to the command's input and into
// calibration mode. `sens_read` tells whether that type is known (the end phase restores it
// then, even when a later step failed).
bool start_phase(int cmd, bool& sens_read) {
  sens_read = false;
  if (!read_reg(kRegSensType)) return false;
  const int device_type = ol_regs[kRegSensType];
  if (!read_run_device()) return false;
  saved_sens_type = cal_original_type(g_run.dev, device_type);
  sens_read = true;
  return write_reg(kRegSensType, cmd) && write_reg(kRegCalCmd, 1) && write_reg(kRegCalMode, 1);
}

// End phase: the device's own sensor type back, calibration mode off (once more on a failure).
// When the device has its type back its record goes; otherwise the record stays for the next
// read or run.
bool end_phase() {
  if (!leave_cal_mode(saved_sens_type)) return false;
  forget_sens_type(g_run.dev);
  return true;
}

// The message that ends a run; `left_in_cal_mode`: the end phase failed.
void report(int state, bool left_in_cal_mode) {
  switch (state) {
    case cal_captured:
      dlg_info(msg_text(kMsgCalCaptured));
      break;
    case cal_aborted:
      dlg_error(msg_text(kMsgCalAborted));
      break;
    default: {
      QString text = msg_text(kMsgCalNoConnection);
      if (left_in_cal_mode) {
        const bool remembered = remembered_sens_type(g_run.dev).has_value();
        text = with_detail(text, cal_mode_left_text(g_run.model, saved_sens_type, remembered));
      }
      dlg_error(text);
      break;
    }
  }
}

}  // namespace

TCalib_in::TCalib_in(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "Calib_in");
  setFixedSize(334, 102);

  lbl_meas_inprog = new QLabel(this);
  lbl_meas_inprog->setObjectName(QStringLiteral("lbl_meas_inprog"));
  lbl_meas_inprog->setAlignment(Qt::AlignCenter);

  cmd_abort = new QPushButton(this);
  cmd_abort->setObjectName(QStringLiteral("cmd_abort"));
  cmd_abort->setFixedSize(125, 31);
  cmd_abort->setAutoDefault(false);

  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cmd_abort);
  row->addStretch();
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 14, 12, 14);
  lay->setSpacing(10);
  lay->addWidget(lbl_meas_inprog);
  lay->addLayout(row);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(kCalTickMs);

  connect(cmd_abort, &QPushButton::clicked, this, &TCalib_in::cmd_abortClick);
  connect(Timer1, &QTimer::timeout, this, &TCalib_in::Timer1Timer);
  set_texts();
}

void TCalib_in::set_texts() {
  setWindowTitle(msg_text(kMsgCalCaption));
  cmd_abort->setText(msg_text(kMsgCalCancel));
  lbl_meas_inprog->setText(msg_text(kMsgCalMeasuring));
}

void TCalib_in::reset_run() { cal_reset_run(*this); }

void TCalib_in::FormActivate() { Timer1->start(); }

void TCalib_in::FormHide() { Timer1->stop(); }

void TCalib_in::cmd_abortClick() {
  cal_state = cal_aborted;
  Timer1->stop();
  done(QDialog::Rejected);
}

void TCalib_in::reject() {
  Timer1->stop();
  done(QDialog::Rejected);
}

void TCalib_in::Timer1Timer() {
  if (!isVisible()) {
    Timer1->stop();
    return;
  }
  const bool ok = modb_serial.get_mod_regs(common_setup.mod_addr, kLiveFirst, kLiveCount, &dev_regs[kLiveFirst]) == 0;
  switch (cal_tick(*this, ok, ok ? cal_monitored(cal_cmd, dev_regs) : cal_values{})) {
    case cal_tick_result::running:
      return;
    case cal_tick_result::settled:
      cal_state = cal_captured;
      Timer1->stop();
      done(QDialog::Accepted);
      return;
    case cal_tick_result::comm_failed:
      cal_state = cal_comm_failed;
      Timer1->stop();
      done(QDialog::Rejected);
      return;
  }
}

void TCalib_in::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TCalib_in::hideEvent(QHideEvent* e) {
  FormHide();
  QDialog::hideEvent(e);
}

void TCalib_in::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    cmd_abortClick();
    return;
  }
  QDialog::keyPressEvent(e);
}

TCalib_in& Calib_in() {
  if (!g_calib_in) g_calib_in = new TCalib_in();
  return *g_calib_in;
}

void run_input_calibration(int cmd) {
  cal_state = cal_comm_failed;
  if (!begin_device_access()) return;  // a polling cycle is running

  if (!modb_serial.setup_port(common_setup.com_num, 2, 2)) {
    dlg_error(port_failure_text(modb_serial));  // which port, and why
  } else {
    const bool switches = cmd >= 0;  // a vaq input: the device is switched to the input type
    bool sens_read = false;
    const bool started = !switches || start_phase(cmd, sens_read);
    if (started) {
      TCalib_in& dlg = Calib_in();
      dlg.reset_run();
      cal_cmd = cmd;
      dlg.set_texts();
      dlg.exec();
    }
    const bool left_in_cal_mode = switches && sens_read && !end_phase();
    if (left_in_cal_mode) cal_state = cal_comm_failed;
    modb_serial.close_com();  // no message waits with the line held
    report(cal_state, left_in_cal_mode);
  }
  modb_serial.close_com();
  end_device_access();
}

bool calibrate_input(cal_button b, int list_item, bool th_tvg) {
  const auto cmd = cal_command(b, list_item);
  if (!cmd) {
    dlg_error(msg_text(kMsgSensorInvalid));
    return false;
  }
  run_input_calibration(*cmd);
  if (cal_state != cal_captured) return true;
  if (store_cal_values(b, *cmd, Calib_in().curr_cal, th_tvg, dev_regs) == cal_store_result::loop_open) {
    dlg_error(msg_text(kMsgLoopOpen));
    return true;
  }
  calc_param_crc();  // the calibration registers belong to the parameter block
  return true;
}

}  // namespace kvl
