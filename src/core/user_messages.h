#pragma once
// Messages and questions to the user. Every part of the program reports through these three
// functions; the window layer installs the handler that shows the message dialog. Without a
// handler (a program without windows) messages go to standard error and questions are cancelled.
#include <QString>

namespace kvl {

// Forms of the message dialog.
enum dlg_form : int { form_info = 0, form_error = 1, form_question = 2 };

// Dialog results.
constexpr int kDlgConfirm = 1;  // "OK" / confirm
constexpr int kDlgCancel = 2;  // "Abbrechen", Escape, Alt+F4, close

using message_handler = int (*)(int form_mode, const QString& msg);

// Installs the handler; returns the previous one.
message_handler set_message_handler(message_handler h);

void dlg_error(const QString& msg);
void dlg_info(const QString& msg);
// 1 when confirmed, 2 otherwise.
int dlg_question(const QString& msg);

}  // namespace kvl
