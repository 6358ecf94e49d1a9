/*
 * Shows the bus master's traffic in a non-modal dialog: a table model of at most kMaxTrafficRows
 * rows, a counter label and pause, clear and save buttons. While the dialog is shown, the master
 * writes into the window's traffic_log and a timer calls pull every kTrafficPullMs. pull takes the
 * entries after the last one taken, adds them to the counters, turns them into rows and appends
 * them to the model, or keeps them in held_ while paused. Hiding detaches the log only if it is
 * still the master's sink, then pulls once more. One window serves the program; it sits behind a
 * guarded pointer and is made on first use.
 */
#include "ui/traffic_window.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/atomic_file.h"
#include "core/message_ids.h"
#include "modbus/serial_io.h"
#include "storage/sum_file.h"
#include "texts/text_table.h"
#include "ui/file_dialogs.h"
#include "ui/window_button.h"
#include "ui/window_setup.h"

namespace kvl {

namespace {

// QPointer turns null when the window is destroyed, so traffic_window builds a new one on its next
// call.
QPointer<Ttraffic_window> g_traffic;

constexpr int kColumns = 5;
constexpr int kContentColumn = 3;
constexpr int kResultColumn = 4;
// Column widths in pixels (time, direction, bytes, -, result); the content column takes the rest.
constexpr int kColWidth[kColumns] = {112, 100, 330, 0, 170};
constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 480;
constexpr int kRowHeight = 22;

// Outcomes a user should notice in the list.
bool is_fault(traffic_class c) { return c != traffic_class::ok && c != traffic_class::none; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// traffic_model

int traffic_model::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows, and no row has children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int traffic_model::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant traffic_model::data(const QModelIndex& index, int role) const {
  // Rows can be removed between a view's request and this call, so an index past the end yields an
  // empty value.
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const traffic_row& r = rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case 0:
        return r.time;
      case 1:
        return r.direction;
      case 2:
        return r.hex;
      case kContentColumn:
        return r.summary;
      case kResultColumn:
        return r.result;
      default:
        return {};
    }
  }
  // Only the result column of a faulty exchange turns dark red; rows classed ok or none keep the
  // view's colour.
  if (role == Qt::ForegroundRole && index.column() == kResultColumn && is_fault(r.cls)) return QColor(0xB0, 0, 0);
  // The byte column is elided on the right, so its tooltip carries the full hex text.
  if (role == Qt::ToolTipRole && index.column() == 2) return r.hex;
  return {};
}

QVariant traffic_model::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  const QStringList titles = traffic_column_titles();
  // A section outside the titles from traffic_column_titles gets an empty header.
  return section >= 0 && section < titles.size() ? titles[section] : QVariant();
}

// Moves the rows out of the caller's vector and leaves it empty. The oldest rows are dropped
// first, so the list never holds more than kMaxTrafficRows.
void traffic_model::append(std::vector<traffic_row>& rows) {
  if (rows.empty()) return;
  // More new rows than the list keeps: only the last of them.
  if (rows.size() > static_cast<std::size_t>(kMaxTrafficRows)) rows.erase(rows.begin(), rows.end() - kMaxTrafficRows);
  const int drop = static_cast<int>(rows_.size() + rows.size()) - kMaxTrafficRows;
  if (drop > 0) {
    // The begin/end pairs wrap each change to rows_ so that attached views remove and insert the
    // same ranges.
    beginRemoveRows({}, 0, drop - 1);
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    endRemoveRows();
  }
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (auto& r : rows) rows_.push_back(std::move(r));
  endInsertRows();
  rows.clear();
}

void traffic_model::clear() {
  // A reset instead of a row removal, because every row goes at once.
  beginResetModel();
  rows_.clear();
  endResetModel();
}

// ---------------------------------------------------------------------------------------------
// Ttraffic_window

Ttraffic_window::Ttraffic_window(TModbSerial& master, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
      master_(master),
      model_(this) {
  setObjectName(QStringLiteral("traffic_window"));
  setFont(program_font());
  // Non-modal, so the main window can be used while the traffic is watched.
  setModal(false);

  grd_traffic = make_named<QTableView>(this, "grd_traffic");
  grd_traffic->setModel(&model_);
  grd_traffic->verticalHeader()->hide();
  grd_traffic->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grd_traffic->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grd_traffic->horizontalHeader()->setHighlightSections(false);
  // The content column gets no fixed width; it takes the space left by the stretch mode set below.
  for (int c = 0; c < kColumns; ++c)
    if (c != kContentColumn) grd_traffic->setColumnWidth(c, kColWidth[c]);
  grd_traffic->horizontalHeader()->setSectionResizeMode(kContentColumn, QHeaderView::Stretch);
  grd_traffic->setSelectionBehavior(QAbstractItemView::SelectRows);
  grd_traffic->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grd_traffic->setWordWrap(false);
  grd_traffic->setTextElideMode(Qt::ElideRight);
  // A monospace font keeps the hex bytes in columns, while the header keeps the program font.
  QFont mono(QStringLiteral("Liberation Mono"));
  mono.setPixelSize(13);
  grd_traffic->setFont(mono);
  grd_traffic->horizontalHeader()->setFont(program_font());

  lbl_traffic_counts = make_named<QLabel>(this, "lbl_traffic_counts");
  lbl_traffic_counts->setFrameShape(QFrame::Panel);
  lbl_traffic_counts->setFrameShadow(QFrame::Sunken);
  lbl_traffic_counts->setIndent(6);
  lbl_traffic_counts->setMinimumHeight(26);

  cmd_traffic_pause = window_button(this, "cmd_traffic_pause", QSize(125, 31));
  cmd_traffic_clear = window_button(this, "cmd_traffic_clear", QSize(125, 31));
  cmd_traffic_save = window_button(this, "cmd_traffic_save", QSize(125, 31));
  connect(cmd_traffic_pause, &QPushButton::clicked, this, [this] { set_paused(!paused_); });
  connect(cmd_traffic_clear, &QPushButton::clicked, this, [this] { clear(); });
  connect(cmd_traffic_save, &QPushButton::clicked, this, [this] { save_clicked(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_traffic_pause);
  buttons->addWidget(cmd_traffic_clear);
  buttons->addStretch(1);
  buttons->addWidget(cmd_traffic_save);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grd_traffic, 1);
  layout->addWidget(lbl_traffic_counts);
  layout->addLayout(buttons);

  // The timer is made stopped; showEvent starts it and hideEvent stops it.
  pull_timer_ = new QTimer(this);
  pull_timer_->setInterval(kTrafficPullMs);
  connect(pull_timer_, &QTimer::timeout, this, &Ttraffic_window::pull);

  // apply_texts reads paused_ for the pause button's text. show_counts fills the label from the
  // zeroed counters.
  apply_texts();
  show_counts();
  resize(kWindowWidth, kWindowHeight);
}

Ttraffic_window::~Ttraffic_window() {
  // Detaches only while the master still reports to this log, so another sink set in the meantime
  // stays in place.
  if (master_.traffic() == &log_) master_.set_traffic_sink(nullptr);
}

void Ttraffic_window::apply_texts() {
  setWindowTitle(msg_text(kMsgTrafficCaption));
  cmd_traffic_pause->setText(msg_text(paused_ ? kMsgTrafficResume : kMsgTrafficPause));
  cmd_traffic_clear->setText(msg_text(kMsgTrafficClear));
  cmd_traffic_save->setText(msg_text(kMsgTrafficSave));
}

void Ttraffic_window::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Attached on every show, because hideEvent detached it.
  master_.set_traffic_sink(&log_);
  pull_timer_->start();
}

void Ttraffic_window::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (master_.traffic() == &log_) master_.set_traffic_sink(nullptr);
  pull_timer_->stop();
  // Runs after the detach, so the entries the log already holds still reach the list or held_.
  pull();  // what came up to now stays in the list
}

void Ttraffic_window::pull() {
  // batch_ is reused on every tick, so its storage grows only once.
  batch_.clear();
  // Takes the entries after position taken_. Example: taken_ at 100, with 5 reported lost and 20
  // returned, gives taken_ 125. The 5 lost raise lost_entries but give no row.
  const traffic_log::taken t = log_.take(taken_, batch_);
  if (t.count == 0 && t.lost == 0) return;
  taken_ += t.lost + t.count;
  counts_.lost_entries += t.lost;
  std::vector<traffic_row> rows;
  rows.reserve(batch_.size());
  for (const traffic_entry& e : batch_) {
    // The counters grow even while paused; only the label stops, because show_counts is skipped
    // until the pause ends.
    counts_.add(e);
    rows.push_back(traffic_row_of(e));
  }
  if (paused_) {
    // The held rows keep the same cap as the model and lose their oldest first.
    held_.insert(held_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (held_.size() > static_cast<std::size_t>(kMaxTrafficRows))
      held_.erase(held_.begin(), held_.end() - kMaxTrafficRows);
    return;
  }
  // The list follows new rows only while it shows its end: a user reading further up stays there.
  QScrollBar* bar = grd_traffic->verticalScrollBar();
  // Checked before the append, which raises the scroll bar's maximum and would make the list look
  // scrolled up.
  const bool at_end = bar->value() >= bar->maximum();
  model_.append(rows);
  show_counts();
  if (at_end) grd_traffic->scrollToBottom();
}

void Ttraffic_window::set_paused(bool paused) {
  // Setting the current state again changes nothing, so resuming can never append held_ twice.
  if (paused == paused_) return;
  paused_ = paused;
  apply_texts();
  if (paused_) return;
  // append moves the held rows and leaves held_ empty; the model's cap applies to them as well.
  model_.append(held_);
  show_counts();
  grd_traffic->scrollToBottom();
}

void Ttraffic_window::clear() {
  // Pulls first, so entries already logged are dropped with the list and do not appear after the
  // clear.
  pull();
  held_.clear();
  model_.clear();
  counts_ = {};
  show_counts();
}

void Ttraffic_window::show_counts() { lbl_traffic_counts->setText(traffic_counts_text(counts_)); }

QString Ttraffic_window::text() const {
  QStringList lines;
  lines << msg_text(kMsgTrafficCaption) + QStringLiteral(" ") +
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
  lines << traffic_column_titles().join(QLatin1Char('\t'));
  for (const traffic_row& r : model_.rows()) lines << traffic_line(r);
  // Held rows came after every row of the model, so they follow the model's rows to keep the time
  // order.
  for (const traffic_row& r : held_) lines << traffic_line(r);
  lines << QString() << traffic_counts_text(counts_);
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool Ttraffic_window::save_to(const QString& path) const {
  QString why;
  // On failure, why holds the reason, which is reported with the path in native form.
  if (write_file_atomically(path, text().toUtf8(), &why)) return true;
  report_file_error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
  return false;
}

void Ttraffic_window::save_clicked() {
  // Pulls first, so the file also holds what was logged since the last tick.
  pull();
  const QString path = pick_new_file(msg_text(kMsgTrafficCaption), QStringLiteral("txt"), msg_text(kMsgTrafficCaption),
                                     msg_text(kMsgTrafficCaption));
  // An empty path means the dialog was cancelled, and nothing is written.
  if (!path.isEmpty()) save_to(path);
}

Ttraffic_window& traffic_window(QWidget* parent) {
  // Only the first call's parent is used; later calls return the same window and ignore theirs.
  if (!g_traffic) g_traffic = new Ttraffic_window(modb_serial, parent);
  return *g_traffic;
}

}  // namespace kvl
