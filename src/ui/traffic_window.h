#pragma once
// The traffic monitor ("Kommunikation" -> "Datenverkehr..."): a window beside the main window
// that lists every request and answer of the program's bus master as it happens, with the
// bytes, what they say and how each exchange ended, and counts the outcomes, so a user can see
// why the bus drops out.
//
// While the window is shown the master reports to the window's traffic log; a timer takes the
// new entries ten times a second. Hidden, the window detaches the log and the master runs
// without it. "Anhalten" freezes the list and the counters; the capture goes on meanwhile and
// "Fortsetzen" shows what came. The list keeps the last kMaxTrafficRows rows.
#include <QAbstractTableModel>
#include <QDialog>
#include <deque>
#include <memory>
#include <vector>

#include "device/traffic_rows.h"
#include "modbus/traffic.h"

class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace kvl {

class TModbSerial;

constexpr int kMaxTrafficRows = 10000;
constexpr int kTrafficPullMs = 100;

// The rows of the list, oldest first, at most kMaxTrafficRows (the oldest go first).
class traffic_model final : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void append(std::vector<traffic_row>& rows);
  void clear();
  const std::deque<traffic_row>& rows() const { return rows_; }

 private:
  std::deque<traffic_row> rows_;
};

class Ttraffic_window final : public QDialog {
  Q_OBJECT
 public:
  // The window for the transactions of `master` (the program's modb_serial).
  explicit Ttraffic_window(TModbSerial& master, QWidget* parent = nullptr);
  ~Ttraffic_window() override;

  QTableView* grd_traffic = nullptr;
  QLabel* lbl_traffic_counts = nullptr;
  QPushButton* cmd_traffic_pause = nullptr;  // "Anhalten" / "Fortsetzen"
  QPushButton* cmd_traffic_clear = nullptr;  // "Leeren"
  QPushButton* cmd_traffic_save = nullptr;  // "Speichern..."

  // Takes the new entries of the log into the list (or, while paused, keeps them for later).
  void pull();
  bool paused() const { return paused_; }
  void set_paused(bool paused);
  void clear();
  // The saved text: caption, column titles, one line per row (those held back by the pause
  // too), the counters. Written by "Speichern..." to the file the user picks.
  QString text() const;
  bool save_to(const QString& path) const;
  const traffic_counts& counts() const { return counts_; }
  const traffic_model& model() const { return model_; }
  traffic_log& log() { return log_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void save_clicked();
  void show_counts();
  void apply_texts();

  TModbSerial& master_;
  traffic_log log_;
  traffic_model model_;
  std::uint64_t taken_ = 0;  // number of the last log entry taken
  std::vector<traffic_entry> batch_;
  std::vector<traffic_row> held_;  // rows that came while paused
  traffic_counts counts_;
  bool paused_ = false;
  QTimer* pull_timer_ = nullptr;
};

// The program's traffic window on the main window `parent` (made at the first call).
Ttraffic_window& traffic_window(QWidget* parent);

}  // namespace kvl
