/*
 * Builds the bus scan dialog: a result grid, a start/stop button, settings spin boxes and a status
 * bar that show a t_scan_state driven by the bus_scan functions. cmd_controlClick passes
 * scan_control callbacks that refresh captions, append rows, report port failures, clear rows and
 * pause between addresses. The grid is numbered with the column titles as row 0, so the row
 * helpers shift by one against the table. Field edits go through settings_changed, which filling_
 * silences while start_over writes the fields. Every hide sets curr_stat to 0, and a double-click
 * on a row closes with result 1 and selected_row.
 */
#include "ui/scan_devices.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "texts/text_table.h"
#include "ui/text_walkers.h"
#include "ui/window_setup.h"

namespace kvl {

namespace {

QPointer<Tscan_devices> g_scan;  // null again if the window is ever deleted

constexpr int kGridWidth = 540;
constexpr int kGridHeight = 230;
constexpr int kPanelWidth = 300;

// These labels are never shown; they only hold the button captions that apply_window_texts puts
// there and control_caption reads back.
QLabel* hidden_label(QWidget* parent, const char* name) {
  auto* l = make_named<QLabel>(parent, name);
  l->hide();
  return l;
}

QSpinBox* number_field(QWidget* parent, const char* name, int lo, int hi) {
  auto* e = make_named<QSpinBox>(parent, name);
  e->setRange(lo, hi);
  e->setAccelerated(true);
  // Because of keyboardTracking(false), valueChanged and settings_changed fire once per committed
  // value, not per typed digit.
  e->setKeyboardTracking(false);  // typed digits count when the field is left or Enter is pressed
  return e;
}

QPushButton* button(QWidget* parent, const char* name) {
  auto* b = make_named<QPushButton>(parent, name);
  b->setFixedSize(125, 31);
  // With autoDefault off, Enter in a spin box does not press either button.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

Tscan_devices::Tscan_devices(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "scan_devices");

  // Four columns; the table has no row for titles, so its row 0 is grid row 1.
  grd_devices = new QTableWidget(0, 4, this);
  grd_devices->setObjectName(QStringLiteral("grd_devices"));
  grd_devices->setFixedSize(kGridWidth, kGridHeight);
  grd_devices->verticalHeader()->hide();  // no fixed column
  grd_devices->horizontalHeader()->setHighlightSections(false);
  grd_devices->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grd_devices->setSelectionBehavior(QAbstractItemView::SelectRows);
  grd_devices->setSelectionMode(QAbstractItemView::SingleSelection);
  grd_devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grd_devices->setShowGrid(true);
  grd_devices->setAlternatingRowColors(false);
  grd_devices->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grd_devices->verticalHeader()->setDefaultSectionSize(24);

  cmd_control = button(this, "cmd_control");
  cmb_abort = button(this, "cmb_abort");
  lbl_start_scan = hidden_label(this, "lbl_start_scan");
  lbl_stop_scan = hidden_label(this, "lbl_stop_scan");
  lbl_continue = hidden_label(this, "lbl_continue");

  stb_status = new QStatusBar(this);
  stb_status->setObjectName(QStringLiteral("stb_status"));
  stb_status->setSizeGripEnabled(false);
  stb_panel_0 = new QLabel(stb_status);
  stb_panel_0->setObjectName(QStringLiteral("stb_panel_0"));
  stb_panel_0->setFixedWidth(kPanelWidth);
  stb_panel_0->setIndent(6);
  stb_status->addWidget(stb_panel_0);
  prb_scan = make_named<QProgressBar>(stb_status, "prb_scan");
  prb_scan->setRange(0, 100);
  prb_scan->setTextVisible(true);
  prb_scan->setMaximumHeight(18);
  stb_status->addPermanentWidget(prb_scan, 1);

  lbl_scan_from = make_named<QLabel>(this, "lbl_scan_from");
  lbl_scan_to = make_named<QLabel>(this, "lbl_scan_to");
  lbl_scan_timeout = make_named<QLabel>(this, "lbl_scan_timeout");
  lbl_scan_pause = make_named<QLabel>(this, "lbl_scan_pause");
  edt_scan_from = number_field(this, "edt_scan_from", kScanAddrMin, kScanAddrMax);
  edt_scan_to = number_field(this, "edt_scan_to", kScanAddrMin, kScanAddrMax);
  edt_scan_timeout = number_field(this, "edt_scan_timeout", 0, kScanTimeoutMsMax);
  edt_scan_timeout->setSingleStep(10);
  edt_scan_pause = number_field(this, "edt_scan_pause", 0, kScanPauseMsMax);
  edt_scan_pause->setSingleStep(10);
  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(2);
  const std::pair<QLabel*, QSpinBox*> cells[] = {{lbl_scan_from, edt_scan_from},
                                                 {lbl_scan_to, edt_scan_to},
                                                 {lbl_scan_timeout, edt_scan_timeout},
                                                 {lbl_scan_pause, edt_scan_pause}};
  // Labels go in row 0 and fields in row 1, one column per setting, with equal stretch.
  for (int c = 0; c < 4; ++c) {
    cells[c].first->setBuddy(cells[c].second);
    fields->addWidget(cells[c].first, 0, c);
    fields->addWidget(cells[c].second, 1, c);
    fields->setColumnStretch(c, 1);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_control);
  buttons->addStretch();
  buttons->addWidget(cmb_abort);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(12, 12, 12, 10);
  body->setSpacing(12);
  body->addLayout(fields);
  body->addWidget(grd_devices);
  body->addLayout(buttons);
  lay->addLayout(body);
  lay->addWidget(stb_status);
  lay->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmd_control, &QPushButton::clicked, this, &Tscan_devices::cmd_controlClick);
  connect(cmb_abort, &QPushButton::clicked, this, &Tscan_devices::cmb_abortClick);
  connect(grd_devices, &QTableWidget::cellDoubleClicked, this, &Tscan_devices::grd_devicesDblClick);
  for (QSpinBox* e : {edt_scan_from, edt_scan_to, edt_scan_timeout, edt_scan_pause})
    connect(e, &QSpinBox::valueChanged, this, [this] { settings_changed(); });

  // The order matters. The hidden caption labels get their texts before set_captions reads them,
  // and start_over fills the fields under filling_, so construction does not trigger
  // settings_changed.
  apply_window_texts(this, kWinScan);
  set_settings_captions();
  set_grd_size();
  start_over();
  set_captions();
}

void Tscan_devices::set_settings_captions() {
  lbl_scan_from->setText(msg_text(kMsgScanFrom));
  lbl_scan_to->setText(msg_text(kMsgScanTo));
  lbl_scan_timeout->setText(msg_text(kMsgScanTimeout));
  lbl_scan_pause->setText(msg_text(kMsgScanPause));
  // This text is shown in place of 0, the field's minimum.
  edt_scan_timeout->setSpecialValueText(msg_text(kMsgScanTimeoutAuto));
}

t_scan_settings Tscan_devices::settings() const {
  return {edt_scan_from->value(), edt_scan_to->value(), edt_scan_timeout->value(), edt_scan_pause->value()};
}

void Tscan_devices::settings_changed() {
  // Values written by start_over are not treated as user edits.
  if (filling_) return;
  t_scan_settings s = settings();
  // The range stays a range: the other end follows the one just moved.
  if (s.to < s.from) {
    const QSignalBlocker block_from(edt_scan_from), block_to(edt_scan_to);
    // The other end follows the end just moved. With from 10 and to 20, setting to 5 moves from to
    // 5, while setting from 30 moves to to 30. The blockers stop these writes from re-entering
    // this slot.
    if (sender() == edt_scan_to)
      edt_scan_from->setValue(s.to);
    else
      edt_scan_to->setValue(s.from);
    // The fields are re-read so s holds the corrected range.
    s = settings();
  }
  pause_ms = s.pause_ms;
  scan_setup = s;
  // When scan_apply_settings returns true, the grid drops back to the title row only.
  if (scan_apply_settings(scan, s)) set_grid_row_count(1);
  set_captions();
}

void Tscan_devices::set_grd_size() {
  set_grid_row_count(5);
  // Widths are taken inside the frame, then split by kColShare with integer division. With a frame
  // of 1, w is 538 and column 0 gets 538*15/100 = 80. The shares total 95%, so some width stays
  // unassigned.
  const int w = grd_devices->width() - 2 * grd_devices->frameWidth();
  for (int c = 0; c < 4; ++c) grd_devices->setColumnWidth(c, w * kColShare[c] / 100);
}

QString Tscan_devices::control_caption() const {
  // Any state other than stop or start falls through to the continue caption.
  switch (scan_caption_of(scan)) {
    case scan_caption::stop:
      return lbl_stop_scan->text();
    case scan_caption::start:
      return lbl_start_scan->text();
    case scan_caption::resume:
      break;
  }
  return lbl_continue->text();
}

QString Tscan_devices::status_caption() const {
  if (scan_status_finished(scan)) return msg_text(kMsgScanFinished);
  // While the walk is not finished, the status shows the address text followed by curr_addr.
  return msg_text(kMsgScanAddress) + QString::number(curr_addr);
}

void Tscan_devices::start_over(const t_scan_settings& s) {
  set_grid_row_count(1);
  scan = scan_state_for(s);
  pause_ms = s.pause_ms;
  // The fields are written under filling_, so settings_changed ignores these writes.
  filling_ = true;
  edt_scan_from->setValue(s.from);
  edt_scan_to->setValue(s.to);
  edt_scan_timeout->setValue(s.timeout_ms);
  edt_scan_pause->setValue(s.pause_ms);
  filling_ = false;
}

int Tscan_devices::row_addr(int row) const { return scan_cell_addr(grid_cell(0, row)); }

void Tscan_devices::set_captions() {
  cmd_control->setText(control_caption());
  stb_panel_0->setText(status_caption());
  prb_scan->setValue(scan_progress_percent(scan));
  for (QSpinBox* e : {edt_scan_from, edt_scan_to, edt_scan_timeout, edt_scan_pause}) e->setEnabled(curr_stat == 0);
  grd_devices->setHorizontalHeaderLabels(
      {msg_text(kMsgScanColAddress), msg_text(kMsgScanColSerial), msg_text(kMsgScanColTag), msg_text(kMsgScanColType)});
}

int Tscan_devices::grid_row_count() const { return grd_devices->rowCount() + 1; }

// Converts grid rows to table rows, clamping to 1 (titles only). For example, 3 gives 2 table
// rows, and 0 or a negative count gives none.
void Tscan_devices::set_grid_row_count(int rows) { grd_devices->setRowCount(std::max(rows, 1) - 1); }

QString Tscan_devices::grid_cell(int col, int row) const {
  // Row 0 reads the header item; a missing header or cell item yields an empty string.
  if (row == 0) {
    const QTableWidgetItem* h = grd_devices->horizontalHeaderItem(col);
    return h ? h->text() : QString();
  }
  const QTableWidgetItem* it = grd_devices->item(row - 1, col);
  return it ? it->text() : QString();
}

int Tscan_devices::add_device_row(int addr, const QString& ser_num, const QString& tag, const QString& mode) {
  // The new row's grid number is the current count. With titles only, the count is 1, so the
  // device lands in grid row 1, which is table row 0.
  curr_line = grid_row_count();
  set_grid_row_count(curr_line + 1);
  const QString cells[4] = {QString::number(addr), ser_num, tag, mode};
  for (int c = 0; c < 4; ++c) grd_devices->setItem(curr_line - 1, c, new QTableWidgetItem(cells[c]));
  return curr_line;
}

void Tscan_devices::cmd_controlClick() {
  t_scan_hooks hooks;
  hooks.captions = [this] { set_captions(); };
  hooks.add_row = [this](const t_scan_row& r) { add_device_row(r.addr, r.ser_num, r.tag, r.mode); };
  hooks.port_failed = [] { device_error(port_failure_text(modb_serial)); };
  hooks.restart = [this] { set_grid_row_count(1); };
  hooks.pause = [this] {
    // Window messages are handled during the pause, so the buttons, a double-click and closing
    // the dialog act between two addresses.
    QEventLoop loop;
    // The timer is parented to the loop, so it goes away with the loop; a negative pause counts as
    // 0.
    QTimer::singleShot(std::max(pause_ms, 0), &loop, &QEventLoop::quit);
    loop.exec();
  };
  scan_control(scan, modb_serial, common_setup.com_num, ol_regs, hooks);
}

void Tscan_devices::cmb_abortClick() {
  // The walk is marked idle before the dialog closes with result 2.
  curr_stat = 0;
  done(2);
}

void Tscan_devices::grd_devicesDblClick() {
  const QList<QTableWidgetSelectionRange> sel = grd_devices->selectedRanges();
  // The table row is shifted to grid numbering; with no selection the row is 0 and the dialog
  // stays open.
  selected_row = sel.isEmpty() ? 0 : sel.front().topRow() + 1;
  if (selected_row <= 0) return;
  curr_stat = 0;
  done(1);
}

void Tscan_devices::FormHide() { curr_stat = 0; }

// Escape and the close box give result 2 through cmb_abortClick instead of QDialog's own reject.
void Tscan_devices::reject() { cmb_abortClick(); }

void Tscan_devices::hideEvent(QHideEvent* e) {
  // Every hide, including the one done() causes, leaves curr_stat at 0.
  FormHide();
  QDialog::hideEvent(e);
}

Tscan_devices& scan_devices() {
  if (!g_scan) g_scan = new Tscan_devices();
  return *g_scan;
}

}  // namespace kvl
