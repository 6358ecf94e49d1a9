#pragma once
// The message dialog: every message, error report and yes/cancel question of the program goes
// through dlg_error, dlg_info and dlg_question, which fill and show the one dialog `dlg_box`.
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <functional>
#include <vector>

#include "core/user_messages.h"
#include "ui/window_setup.h"

class QLabel;
class QPushButton;

namespace kvl {

// Design geometry of the dialog (client area 389 x 157).
constexpr int kDlgHeight = 157;
constexpr int kDlgButtonWidth = 125;
constexpr int kDlgButtonHeight = 31;
constexpr int kDlgButtonTop = 103;
constexpr int kDlgMsgLeft = 80;
constexpr int kDlgMsgTop = 28;
constexpr int kDlgMsgRight = 4;
constexpr int kDlgMsgHeight = 21;
constexpr int kDlgIconLeft = 10;
constexpr int kDlgIconTop = 20;
constexpr int kDlgIconSize = 46;

// The decisions of the layout step, computed from measured text widths alone.
struct t_dlg_layout {
  int width = 0;  // window width
  int ok_left = 0;  // cmd_ok, information and error forms
  int yes_left = 0;  // cmd_yes, question form
  int abort_left = 0;  // cmd_abort, question form
};
// msg_width: widest line of the message in the label's font; cap_width: the caption in the
// window's font.
t_dlg_layout dlg_layout(int form_mode, int msg_width, int cap_width);

// The message text as it is put on the label: CR LF and lone CR become line breaks.
QString dlg_display_text(const QString& msg);

class Tdlg_box : public QDialog {
  Q_OBJECT
 public:
  explicit Tdlg_box(QWidget* parent = nullptr);

  // Set by the message functions before each showing.
  QString cap_txt;
  QString msg_txt;
  int form_mode = form_info;

  // Lays the dialog out for cap_txt, msg_txt and form_mode.
  void set_dlg_box();

  QLabel* lbl_msg = nullptr;
  QLabel* img_err = nullptr;
  QLabel* img_info = nullptr;
  QLabel* img_question = nullptr;
  QPushButton* cmd_ok = nullptr;
  QPushButton* cmd_abort = nullptr;
  QPushButton* cmd_yes = nullptr;

  // The three icons, 48 x 48 with alpha channel, drawn by the program.
  static QPixmap make_icon(int form_mode);

  // The button that gets the keyboard focus when the dialog opens.
  QPushButton* first_visible_button() const;

 public slots:
  void reject() override;  // Escape and the window's close: cancel (result 2)

 protected:
  void showEvent(QShowEvent* e) override;
};

// The one message dialog; created on first use when the program entry has not created it yet.
Tdlg_box& dlg_box();
// The main window, registered by the program entry: dialogs are centred over it and the access
// walk runs over it. main_window() is null until one is registered.
void set_main_window(QWidget* w);
QWidget* main_window();
// Makes a dialog a window of the registered main window (so it stays above it) and centres it
// over the main window (the active window when none is registered, else the screen). With
// over_main false, centres it on the screen.
void center_dialog(QWidget* dlg, bool over_main = true);

// The width a dialog needs so that a window manager's title bar shows its whole caption: the
// caption in the program font, plus room for the title bar's icon and buttons.
int caption_min_width(const QWidget* dlg);

// dlg_error, dlg_info and dlg_question (core/user_messages.h) show this dialog once it is
// installed as their handler; creating the dialog or an auto-answer installs it.
void install_message_dialog();

// ---------------------------------------------------------------------------
// Answering without a person, for tests of code that shows messages.

struct t_dlg_record {
  int form_mode;
  QString caption;
  QString message;
};

// While an object of this class lives, the message functions lay out the dialog as usual but do
// not show it: they record what would have been shown and answer questions from the list (in
// order; `otherwise` once the list is used up). Objects nest; the innermost one answers.
class dlg_auto_answer {
 public:
  explicit dlg_auto_answer(std::vector<int> answers = {}, int otherwise = kDlgCancel);
  ~dlg_auto_answer();
  dlg_auto_answer(const dlg_auto_answer&) = delete;
  dlg_auto_answer& operator=(const dlg_auto_answer&) = delete;

  const std::vector<t_dlg_record>& shown() const { return shown_; }
  // The last message shown (empty record when none).
  t_dlg_record last() const;
  void clear() { shown_.clear(); }

 private:
  friend int run_dlg(int, const QString&, const QString&);
  int answer(const t_dlg_record& r);
  std::vector<int> answers_;
  std::size_t next_ = 0;
  int otherwise_;
  std::vector<t_dlg_record> shown_;
  dlg_auto_answer* outer_;
};

// Lays out and shows (or auto-answers) one message; the common path of the three functions.
int run_dlg(int form_mode, const QString& caption, const QString& msg);

}  // namespace kvl
