#pragma once
// The bus scan dialog ("Angeschlossene Geräte..."): a list of the devices that answer on the
// selected port, filled by a walk over the Modbus addresses 1 to 247 or the range set above the
// list, with the time-out and pause set there (kept in the settings) and a progress bar.
#include <QDialog>
#include <QString>

#include "device/bus_scan.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;

namespace kvl {

class Tscan_devices : public QDialog {
  Q_OBJECT
 public:
  explicit Tscan_devices(QWidget* parent = nullptr);

  // The result list. Its column titles are the grid's title row (row 0); the devices found are
  // rows 1, 2, ... in the numbering used by the fields below (table row = grid row - 1).
  QTableWidget* grd_devices = nullptr;
  QPushButton* cmb_abort = nullptr;  // "Abbrechen": close without a choice
  QPushButton* cmd_control = nullptr;  // start / stop / continue
  // Invisible holders of the three captions of cmd_control (texts of window 1).
  QLabel* lbl_start_scan = nullptr;
  QLabel* lbl_stop_scan = nullptr;
  QLabel* lbl_continue = nullptr;
  QStatusBar* stb_status = nullptr;  // one panel of width 300
  QLabel* stb_panel_0 = nullptr;
  QProgressBar* prb_scan = nullptr;  // share of the range asked, beside the status panel
  // The scan settings: first and last address, answer time-out (0: "automatisch", the port's
  // own), pause between two addresses. Locked while a walk runs.
  QSpinBox* edt_scan_from = nullptr;
  QSpinBox* edt_scan_to = nullptr;
  QSpinBox* edt_scan_timeout = nullptr;
  QSpinBox* edt_scan_pause = nullptr;
  QLabel* lbl_scan_from = nullptr;
  QLabel* lbl_scan_to = nullptr;
  QLabel* lbl_scan_timeout = nullptr;
  QLabel* lbl_scan_pause = nullptr;

  t_scan_state scan;  // the walk
  int& curr_addr = scan.curr_addr;  // next address to ask
  int& curr_stat = scan.curr_stat;  // 1 while the walk runs
  int device_mode = 0;  // model bit of the device just found (0 unknown)
  QString mode_str;
  QString ser_num_str;
  QString tag_str;
  int curr_line = 0;  // grid row just added
  int selected_row = 0;  // grid row chosen by double-click
  int pause_ms = kScanPauseMs;  // pause between two addresses

  // Prepares a new search with the settings `s` (shown in the fields): the first address, idle,
  // only the title row.
  void start_over(const t_scan_settings& s = scan_setup);
  // The settings as the fields show them.
  t_scan_settings settings() const;

  // Share of the grid width per column, in percent.
  static constexpr int kColShare[4] = {15, 20, 30, 30};

  // Five grid rows and the column widths.
  void set_grd_size();
  // Button caption, status text and column titles from curr_stat and curr_addr.
  void set_captions();

  // Grid rows counted with the title row (1 = titles only).
  int grid_row_count() const;
  void set_grid_row_count(int rows);
  // Text of a cell in grid numbering (row 0: the column titles).
  QString grid_cell(int col, int row) const;
  // Appends a device row (address, serial number, tag number, model); returns its grid row.
  int add_device_row(int addr, const QString& ser_num, const QString& tag, const QString& mode);
  // The address of a grid row (column 0; 1 when the cell holds no address).
  int row_addr(int row) const;

  // Labels of the settings fields (texts of the program).
  void set_settings_captions();

  // The caption cmd_control shows for the current state.
  QString control_caption() const;
  // The status text for the current state.
  QString status_caption() const;

 public slots:
  // Start, stop or continue the walk over the bus of the selected port.
  void cmd_controlClick();
  void cmb_abortClick();
  void grd_devicesDblClick();
  void FormHide();
  void reject() override;  // Escape and the close box: like cmb_abort

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  // A field changed: the walk takes the settings (an idle walk outside the new range starts
  // over), the program keeps them.
  void settings_changed();
  bool filling_ = false;  // the fields are being set by the program
};

// The one bus scan dialog; created on first use.
Tscan_devices& scan_devices();

}  // namespace kvl
