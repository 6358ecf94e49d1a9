/*
 * Builds and runs the modal dialog that changes one of two stored passwords. The constructor lays
 * out three masked fields above OK and Cancel, maps the buttons to results 1 and 2, and adds a
 * spacer item that reserves width for the caption. change_password gets the single instance
 * through pass_chg(), refreshes its texts, clears the fields and runs it. Only after result 1 and
 * a passing check_new_password does it write the new text into common_setup and save the settings.
 */
#include "ui/pass_chg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/common_data.h"
#include "storage/settings.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/dlg_box.h"
#include "ui/pass_enter.h"

namespace kvl {

namespace {

// Because the pointer resets when the dialog is deleted, pass_chg() builds a fresh one on its next
// call.
QPointer<Tpass_chg> g_pass_chg;  // null again if the window is ever deleted

}  // namespace

Tpass_chg::Tpass_chg(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "pass_chg");

  lbl_curr_pass = make_named<QLabel>(this, "lbl_curr_pass");
  lbl_pass_1 = make_named<QLabel>(this, "lbl_pass_1");
  lbl_pass_2 = make_named<QLabel>(this, "lbl_pass_2");
  txt_curr_pass = make_named<QLineEdit>(this, "txt_curr_pass");
  txt_pass_1 = make_named<QLineEdit>(this, "txt_pass_1");
  txt_pass_2 = make_named<QLineEdit>(this, "txt_pass_2");
  cmd_ok = make_named<QPushButton>(this, "cmd_ok");
  cmd_abort = make_named<QPushButton>(this, "cmd_abort");

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  const std::pair<QLabel*, QLineEdit*> rows[] = {
      {lbl_curr_pass, txt_curr_pass}, {lbl_pass_1, txt_pass_1}, {lbl_pass_2, txt_pass_2}};
  int r = 0;
  // Each pair becomes a grid row: label in column 0, masked edit in column 1. The buddy link lets
  // the label's mnemonic move focus to its edit.
  for (auto [lbl, edit] : rows) {
    make_password_edit(edit);
    edit->setMinimumWidth(180);
    lbl->setBuddy(edit);
    grid->addWidget(lbl, r, 0);
    grid->addWidget(edit, r, 1);
    ++r;
  }

  cmd_ok->setDefault(true);
  for (QPushButton* b : {cmd_ok, cmd_abort}) b->setMinimumSize(kDlgButtonWidth, kDlgButtonHeight);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmd_ok);
  buttons->addSpacing(30);
  buttons->addWidget(cmd_abort);
  buttons->addStretch();

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(20, 20, 20, 16);
  lay->setSpacing(18);
  lay->addLayout(grid);
  lay->addLayout(buttons);
  // Keeps the dialog wide enough for its whole caption on the title bar.
  caption_strut_ = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
  lay->addItem(caption_strut_);
  // With a fixed size constraint the dialog always takes its layout's size hint, so the strut and
  // the texts decide its size.
  lay->setSizeConstraint(QLayout::SetFixedSize);

  setTabOrder(txt_curr_pass, txt_pass_1);
  setTabOrder(txt_pass_1, txt_pass_2);
  setTabOrder(txt_pass_2, cmd_ok);
  setTabOrder(cmd_ok, cmd_abort);

  connect(cmd_ok, &QPushButton::clicked, this, [this] { done(1); });
  connect(cmd_abort, &QPushButton::clicked, this, [this] { done(2); });
  set_texts();
}

void Tpass_chg::set_texts() {
  setWindowTitle(msg_text(kMsgPassChangeCaption));
  if (caption_strut_) {
    const QMargins m = layout()->contentsMargins();
    // The strut width is the caption's minimum width minus the side margins. For example, a
    // caption needing 300 with margins of 20 and 20 gives 260, so content plus margins reaches
    // 300. The layout is then invalidated so the fixed size is recomputed.
    caption_strut_->changeSize(caption_min_width(this) - m.left() - m.right(), 0, QSizePolicy::Fixed,
                               QSizePolicy::Fixed);
    layout()->invalidate();
  }
  lbl_curr_pass->setText(msg_text(kMsgPassCurrent));
  lbl_pass_1->setText(msg_text(kMsgPassNew));
  lbl_pass_2->setText(msg_text(kMsgPassRepeat));
  cmd_abort->setText(msg_text(kMsgPassCancel));
  cmd_ok->setText(msg_text(kMsgPassChangeButton));
}

Tpass_chg& pass_chg() {
  if (!g_pass_chg) g_pass_chg = new Tpass_chg();
  return *g_pass_chg;
}

bool change_password(int tag) {
  // Only tags 0 and 1 name a password; any other tag returns false without showing the dialog.
  if (tag != 0 && tag != 1) return false;
  Tpass_chg& d = pass_chg();
  d.set_texts();
  // The dialog is reused, so entries from an earlier use are cleared.
  for (QLineEdit* e : {d.txt_curr_pass, d.txt_pass_1, d.txt_pass_2}) e->clear();
  // The size is settled before centring, so the centre is computed from the final size.
  d.adjustSize();
  center_dialog(&d);
  d.txt_curr_pass->setFocus();
  // Cancel (2), Escape or the close box all return false, and nothing is stored.
  if (d.exec() != 1) return false;
  // The reference binds to the setting chosen by tag, so the assignment below writes that setting
  // directly.
  QString& stored = tag == 0 ? common_setup.pass_1 : common_setup.pass_2;
  if (!check_new_password(stored, d.txt_curr_pass->text(), d.txt_pass_1->text(), d.txt_pass_2->text())) return false;
  stored = d.txt_pass_1->text();
  save_settings();
  dlg_info(msg_text(kMsgPassChanged));
  return true;
}

}  // namespace kvl
