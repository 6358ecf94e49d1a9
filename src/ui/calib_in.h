#pragma once
// The progress dialog of an input calibration: "Messung läuft..." with an abort button, and the
// 500 ms timer that watches the device's raw values until they have settled. The run itself
// (start phase, dialog, end phase, report) is run_input_calibration.
#include <QDialog>
#include <array>

#include "calibration/input_cal.h"

class QLabel;
class QPushButton;
class QTimer;

namespace kvl {

// Result of the last calibration run: 0 data captured, 1 aborted by the user, 2 communication
// failure (also the value while a run has not ended otherwise).
enum cal_result : int { cal_captured = 0, cal_aborted = 1, cal_comm_failed = 2 };
extern int cal_state;
// Calibration command of the running run (a vaq sensor type code, or -1).
extern int cal_cmd;
// The sensor type a vaq run gives back at its end: the one remembered for the device when a
// failed run left it behind, else its sensor type register as read at the start.
extern int saved_sens_type;

constexpr int kCalValues = kCalValueCount;
constexpr int kCalTickMs = 500;

// The measurement state (curr_cal, last_cal, last_last_cal, last_sign, curr_sign, meas_ok,
// init_cnt, com_err_cnt) comes from t_cal_meas.
class TCalib_in : public QDialog, public t_cal_meas {
  Q_OBJECT
 public:
  explicit TCalib_in(QWidget* parent = nullptr);

  QLabel* lbl_meas_inprog = nullptr;  // text 95 "Messung läuft...", centred
  QPushButton* cmd_abort = nullptr;  // text 97 "Abbrechen"
  QTimer* Timer1 = nullptr;  // 500 ms, off until the dialog shows

  // Caption text 96, button text 97, label text 95.
  void set_texts();
  // Counters and settled flags back to the start of a run.
  void reset_run();

 public slots:
  void FormActivate();  // starts Timer1
  void FormHide();  // stops Timer1
  // The user stopped the measurement: cal_state 1.
  void cmd_abortClick();
  // One measurement tick: reads registers 25 to 44 into dev_regs and applies the settling rule.
  void Timer1Timer();
  // The close box ends the measurement without touching cal_state: a run that has not captured
  // its data is reported as a communication failure.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  // Escape works as the dialog's "Abbrechen" button.
  void keyPressEvent(QKeyEvent* e) override;
};

// The one progress dialog; created on first use.
TCalib_in& Calib_in();

// Runs one input calibration with command `cmd` (a vaq sensor type code, or -1 for no sensor
// switch): start phase, progress dialog, end phase, report (texts 81, 80, 72, or 78 when the
// port does not open), port closed and polling timer on again. Leaves the result in cal_state
// and, when it is 0, the settled values in Calib_in().curr_cal. Does nothing at all while a
// polling cycle runs.
// A vaq run remembers the device's sensor type in the work directory (by model and serial
// number, as the device reports them) before it switches the type, and forgets it once the end
// phase has given it back. The end phase is tried twice; when both fail, text 72 is followed by
// the lines that the device is still in calibration mode and which sensor type it must get back.
void run_input_calibration(int cmd);

// The whole "Einlesen" of a button, without the window: checks the sensor list entry (text 0
// when none is chosen), runs the calibration and stores into dev_regs on success (text 94 when the
// thermocouple loop is open). Returns false when nothing ran (the window is not refreshed then).
// `list_item`: the chosen entry of cmb_stype_pt100 / cmb_stype_th; `th_tvg`: chk_cal_th_tvg.
bool calibrate_input(cal_button b, int list_item, bool th_tvg);

}  // namespace kvl
