/*
 * Runs one reusable masked-entry dialog whose text becomes the current password.
 * make_password_edit sets up masked fields and is also used by the password change dialog.
 * enter_password clears the field, resets the caption and the caption-dependent width, centres the
 * dialog and runs it modally. It ignores how the dialog closed, so Escape still makes the typed
 * text, possibly empty, the current password.
 */
#include "ui/pass_enter.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/common_data.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"

namespace kvl {

namespace {
constexpr int kPassEnterWidth = 280;
constexpr int kPassEnterHeight = 120;
QPointer<Tpass_enter> g_pass_enter;  // null again if the window is ever deleted
}  // namespace

void make_password_edit(QLineEdit* e) {
  e->setEchoMode(QLineEdit::Password);
  // The style sheet fixes the mask character instead of leaving it to the platform style.
  e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
  e->setMinimumHeight(25);
}

Tpass_enter::Tpass_enter(QWidget* parent) : QDialog(parent, kFixedDialogFlags) {
  init_program_dialog(this, "pass_enter");
  setWindowTitle(msg_text(kMsgEnterPassword));

  txt_pass = make_named<QLineEdit>(this, "txt_pass");
  make_password_edit(txt_pass);

  cmd_ok = new QPushButton(QStringLiteral("OK"), this);
  cmd_ok->setObjectName(QStringLiteral("cmd_ok"));
  cmd_ok->setDefault(true);
  cmd_ok->setFixedSize(kDlgButtonWidth, kDlgButtonHeight);

  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(20, 20, 20, 16);
  lay->setSpacing(14);
  lay->addWidget(txt_pass);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(cmd_ok);
  row->addStretch();
  lay->addLayout(row);
  // The width is at least 280 and grows to the caption's minimum width when the caption is longer;
  // the height stays 120.
  setFixedSize(std::max(kPassEnterWidth, caption_min_width(this)), kPassEnterHeight);

  connect(cmd_ok, &QPushButton::clicked, this, [this] { done(1); });
  // Enter in the field closes with result 1, the same as OK.
  connect(txt_pass, &QLineEdit::returnPressed, this, &Tpass_enter::txt_passKeyPress);
}

void Tpass_enter::txt_passKeyPress() { done(1); }

Tpass_enter& pass_enter() {
  if (!g_pass_enter) g_pass_enter = new Tpass_enter();
  return *g_pass_enter;
}

QString enter_password() {
  Tpass_enter& d = pass_enter();
  d.txt_pass->clear();
  d.setWindowTitle(msg_text(kMsgEnterPassword));
  // The caption was just set again, so the width is recomputed from it.
  d.setFixedSize(std::max(kPassEnterWidth, caption_min_width(&d)), kPassEnterHeight);
  center_dialog(&d);
  d.txt_pass->setFocus();
  // The exec result is not checked; the text is taken however the dialog ended.
  d.exec();
  common_setup.current_pass = d.txt_pass->text();
  return common_setup.current_pass;
}

}  // namespace kvl
