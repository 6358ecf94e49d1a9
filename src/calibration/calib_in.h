#pragma once
// The progress dialog of an input calibration: "Messung läuft..." with an abort button, and the
// 500 ms timer that watches the device's raw values until they have settled.
#include <QDialog>
#include <array>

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
// The device's sensor type register as read at the start of a vaq run.
extern int saved_sens_type;

constexpr int kCalValues = 5;
constexpr int kCalTickMs = 500;

class TCalib_in : public QDialog {
  Q_OBJECT
 public:
  explicit TCalib_in(QWidget* parent = nullptr);

  QLabel* lbl_meas_inprog = nullptr;  // text 95 "Messung läuft...", centred
  QPushButton* cmd_abort = nullptr;   // text 97 "Abbrechen"
  QTimer* Timer1 = nullptr;           // 500 ms, off until the dialog shows

  std::array<int, kCalValues> curr_cal{};
  std::array<int, kCalValues> last_cal{};
  std::array<int, kCalValues> last_last_cal{};
  std::array<int, kCalValues> last_sign{};
  std::array<int, kCalValues> curr_sign{};
  std::array<bool, kCalValues> meas_ok{};
  int init_cnt = 2;
  int com_err_cnt = 0;

  // Caption text 96, button text 97, label text 95.
  void set_texts();
  // Counters and settled flags back to the start of a run.
  void reset_run();

 public slots:
  void FormActivate();  // starts Timer1
  void FormHide();      // stops Timer1
  void cmd_abortClick();
  void Timer1Timer();
  // The close box and Escape end the measurement like the abort button: the user stopped it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
};

// The one progress dialog; created on first use.
TCalib_in& Calib_in();

}  // namespace kvl
