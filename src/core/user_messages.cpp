/*
 * Routes every error, info and question through one installable handler. Without a handler, the
 * text goes to standard error as UTF-8 and the caller gets the cancel result.
 */
#include "core/user_messages.h"

#include <cstdio>

namespace kvl {

namespace {

message_handler g_handler = nullptr;

int show(int form_mode, const QString& msg) {
  if (g_handler) return g_handler(form_mode, msg);
  std::fprintf(stderr, "%s\n", msg.toUtf8().constData());
  // A question with no handler thus counts as not confirmed.
  return kDlgCancel;
}

}  // namespace

message_handler set_message_handler(message_handler h) {
  message_handler old = g_handler;
  g_handler = h;
  return old;
}

void dlg_error(const QString& msg) { show(form_error, msg); }
void dlg_info(const QString& msg) { show(form_info, msg); }
int dlg_question(const QString& msg) { return show(form_question, msg); }

}  // namespace kvl
