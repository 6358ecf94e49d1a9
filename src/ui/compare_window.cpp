/*
 * Builds the non-modal compare window and fills it: a bold summary line over a three-column tree
 * of differing parameters grouped under page headings, with a CSV button and a close button.
 * show_diffs keeps a copy of the differences and the other set's name, so the CSV export later
 * writes the same data and titles that the tree shows. Each parameter row carries its main-window
 * control name in a user data role, and activating a row emits show_control with that name. One
 * instance at a time is reached through a QPointer; the window deletes itself when closed, so the
 * next compare_window() call builds a fresh one.
 */
#include "ui/compare_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "storage/export_file.h"
#include "texts/text_table.h"
#include "ui/file_dialogs.h"
#include "ui/window_button.h"
#include "ui/window_setup.h"

namespace kvl {

namespace {

// The window deletes itself on close, so this pointer becomes null then, and compare_window()
// creates a new window.
QPointer<Tcompare_window> g_compare;

constexpr int kParamColumnWidth = 340;
constexpr int kValueColumnWidth = 190;
// The control name is stored under this role in column 0 of parameter rows only, so page headings
// read back as empty.
constexpr int kControlRole = Qt::UserRole;

}  // namespace

Tcompare_window::Tcompare_window(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("compare_window"));
  setFont(program_font());
  // Closing frees the window; the QPointer g_compare clears itself, and nothing else may keep a
  // raw pointer to it.
  setAttribute(Qt::WA_DeleteOnClose);

  lbl_cmp_summary = make_named<QLabel>(this, "lbl_cmp_summary");
  lbl_cmp_summary->setTextFormat(Qt::PlainText);
  QFont bold = lbl_cmp_summary->font();
  bold.setBold(true);
  lbl_cmp_summary->setFont(bold);

  tre_cmp_diffs = make_named<QTreeWidget>(this, "tre_cmp_diffs");
  tre_cmp_diffs->setColumnCount(3);
  tre_cmp_diffs->setRootIsDecorated(false);
  tre_cmp_diffs->setItemsExpandable(false);
  tre_cmp_diffs->setUniformRowHeights(true);
  tre_cmp_diffs->setSelectionBehavior(QAbstractItemView::SelectRows);
  tre_cmp_diffs->setSelectionMode(QAbstractItemView::SingleSelection);
  tre_cmp_diffs->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tre_cmp_diffs->setAlternatingRowColors(true);
  tre_cmp_diffs->setIndentation(14);
  tre_cmp_diffs->header()->setSectionsMovable(false);
  tre_cmp_diffs->header()->setStretchLastSection(true);
  tre_cmp_diffs->setColumnWidth(0, kParamColumnWidth);
  tre_cmp_diffs->setColumnWidth(1, kValueColumnWidth);

  cmd_cmp_csv = window_button(this, "cmd_cmp_csv", QSize(150, 31));
  cmd_cmp_close = window_button(this, "cmd_cmp_close", QSize(150, 31));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmd_cmp_csv);
  buttons->addStretch(1);
  buttons->addWidget(cmd_cmp_close);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(12, 12, 12, 12);
  lay->setSpacing(10);
  lay->addWidget(lbl_cmp_summary);
  lay->addWidget(tre_cmp_diffs, 1);
  lay->addLayout(buttons);
  // 340 + 2 * 190 + 60 = 780 pixels wide: the parameter column, two value columns and room for
  // margins.
  resize(kParamColumnWidth + 2 * kValueColumnWidth + 60, 480);

  connect(cmd_cmp_csv, &QPushButton::clicked, this, &Tcompare_window::cmd_cmp_csvClick);
  connect(cmd_cmp_close, &QPushButton::clicked, this, &QWidget::close);
  // A double-click, or Return on the row chosen with the keys.
  connect(tre_cmp_diffs, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item, int) { tre_cmp_diffsDblClick(item); });
}

// 0 gives the "sets are equal" text and 1 the singular text; any other count fills %1 of the
// plural text, so 7 gives that text with 7.
QString Tcompare_window::summary_text(std::size_t count) {
  if (count == 0) return msg_text(kMsgCmpEqual);
  if (count == 1) return msg_text(kMsgCmpCountOne);
  return msg_text(kMsgCmpCountMany).arg(count);
}

t_diff_texts compare_table_texts(const QString& other) {
  t_diff_texts t;
  t.page_title = msg_text(kMsgCmpPage);
  t.param_title = msg_text(kMsgCmpParam);
  t.a_title = msg_text(kMsgCmpWindow);
  t.b_title = other;
  t.top_page = msg_text(kMsgCmpTopPage);
  t.missing = msg_text(kMsgCmpMissing);
  return t;
}

void Tcompare_window::show_diffs(const std::vector<t_param_diff>& diffs, const QString& other) {
  // The copies come first because table_texts() reads other_; computed before this, the column
  // titles would name the previous set.
  diffs_ = diffs;
  other_ = other;
  const t_diff_texts t = table_texts();
  setWindowTitle(msg_text(kMsgCmpCaption) + QStringLiteral(": ") + t.a_title + QStringLiteral(" / ") + other);
  lbl_cmp_summary->setText(summary_text(diffs.size()));
  cmd_cmp_csv->setText(msg_text(kMsgCmpSaveCsv));  // in the language chosen now
  cmd_cmp_close->setText(msg_text(kMsgCmpClose));
  // Rows from an earlier call are removed before the tree is rebuilt.
  tre_cmp_diffs->clear();
  tre_cmp_diffs->setHeaderLabels({t.param_title, t.a_title, t.b_title});
  for (const t_diff_group& g : group_by_page(diffs)) {
    // Parameters that lie above the first page have an empty page name and are grouped under the
    // top_page text instead.
    auto* page = new QTreeWidgetItem(tre_cmp_diffs, {g.page.isEmpty() ? t.top_page : g.page});
    QFont f = page->font(0);
    f.setBold(true);
    page->setFont(0, f);
    page->setFlags(Qt::ItemIsEnabled);  // a heading: not selected, no field behind it
    page->setFirstColumnSpanned(true);
    for (const t_param_diff& d : g.diffs) {
      auto* row = new QTreeWidgetItem(page, {caption_on_page(d), side_value(d.a, t), side_value(d.b, t)});
      // row_control reads this back when the row is activated; headings never get it, so
      // activating them does nothing.
      row->setData(0, kControlRole, d.control);
      // The tooltip shows "section / caption", or only the caption when the parameter has no
      // section.
      row->setToolTip(0, d.section.isEmpty() ? d.caption : d.section + QStringLiteral(" / ") + d.caption);
      for (int c : {1, 2}) row->setToolTip(c, row->text(c));  // a long text the column cuts
    }
  }
  // The user cannot expand or collapse items, so everything is expanded here, or the parameter
  // rows would stay hidden.
  tre_cmp_diffs->expandAll();
  // The keyboard starts on the first parameter, so Return leads to its field.
  if (QTreeWidgetItem* first = tre_cmp_diffs->topLevelItem(0)) tre_cmp_diffs->setCurrentItem(first->child(0));
  tre_cmp_diffs->setFocus();
  // With no differences there is nothing to export.
  cmd_cmp_csv->setEnabled(!diffs.empty());
}

QString Tcompare_window::row_control(const QTreeWidgetItem* item) {
  // A null item or a page heading without stored data gives an empty string.
  return item ? item->data(0, kControlRole).toString() : QString();
}

void Tcompare_window::tre_cmp_diffsDblClick(QTreeWidgetItem* item) {
  const QString control = row_control(item);
  // An empty name, from a heading or a null item, emits nothing.
  if (!control.isEmpty()) emit show_control(control);
}

void Tcompare_window::cmd_cmp_csvClick() {
  const QString path = pick_new_file(msg_text(kMsgCmpSaveCaption), QStringLiteral("csv"), msg_text(kMsgExportFileType));
  // pick_new_file returns empty when the user cancels, declines to replace an existing file, or
  // the file cannot be replaced.
  if (path.isEmpty()) return;
  // The stored diffs_ and table_texts() are used, not the tree, so the file holds the same rows
  // and titles the window was filled with.
  write_export_file(path, diff_table_text(diffs_, table_texts(), export_list_separator()), true);
}

void Tcompare_window::keyPressEvent(QKeyEvent* e) {
  // Only Escape without modifiers closes the window; any other key goes to the base class.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(e);
}

Tcompare_window& compare_window() {
  // Created without a parent, so it is a top-level window of its own.
  if (!g_compare) g_compare = new Tcompare_window();
  return *g_compare;
}

Tcompare_window* compare_window_if_open() { return g_compare.data(); }

// With no window open, data() is null and deleting it does nothing.
void close_compare_window() { delete g_compare.data(); }

}  // namespace kvl
