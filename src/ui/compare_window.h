#pragma once
// The compare window: the parameters in which the main window's set differs from another set (a
// configuration file, the connected device, the device's restore point), by page, with both
// values as the pages show them. Not modal; the main window stays usable beside it. A
// double-click on a parameter (or Return on it) asks the main window to show its field; the list
// can be saved as separated values.
#include <QString>
#include <QWidget>
#include <vector>

#include "storage/set_compare.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvl {

// The texts of the table when the other set is named `other`: column titles, the page of the
// lines above the first page, a missing value.
t_diff_texts compare_table_texts(const QString& other);

class Tcompare_window : public QWidget {
  Q_OBJECT
 public:
  explicit Tcompare_window(QWidget* parent = nullptr);

  QLabel* lbl_cmp_summary = nullptr;  // how many parameters differ, or that the sets are equal
  QTreeWidget* tre_cmp_diffs = nullptr;  // a row per page, below it a row per parameter
  QPushButton* cmd_cmp_csv = nullptr;  // "Als CSV speichern..."
  QPushButton* cmd_cmp_close = nullptr;  // "Schließen"

  // Shows these differences between the main window's set and the set named `other` ("Datei
  // x.vaq", "Gerät", ...): the list, the column titles, the summary line and the caption.
  void show_diffs(const std::vector<t_param_diff>& diffs, const QString& other);
  const std::vector<t_param_diff>& diffs() const { return diffs_; }
  t_diff_texts table_texts() const { return compare_table_texts(other_); }

  // The line that says how many parameters differ.
  static QString summary_text(std::size_t count);

  // The control of the main window a row stands for (empty for a page row).
  static QString row_control(const QTreeWidgetItem* item);

 signals:
  // The user asked to see the field of the main window that shows this control.
  void show_control(const QString& control);

 public slots:
  void cmd_cmp_csvClick();
  void tre_cmp_diffsDblClick(QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  std::vector<t_param_diff> diffs_;
  QString other_;
};

// The one compare window, created on first use.
Tcompare_window& compare_window();
// The compare window when there is one.
Tcompare_window* compare_window_if_open();
// Closes and deletes the compare window (the main window goes, or a test ends).
void close_compare_window();

}  // namespace kvl
