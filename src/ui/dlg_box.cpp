/*
 * Builds the program's one message dialog and lays it out again for each message. set_dlg_box
 * measures the message and the caption, takes the width and button positions from dlg_layout, adds
 * height for extra text lines, and shows only the icon and buttons of the form. run_dlg is the
 * common path: it fills cap_txt, msg_txt and form_mode, lays the dialog out, then either hands a
 * record to the innermost dlg_auto_answer or centres the dialog and runs it modally.
 * show_in_dialog becomes the message handler at static initialisation, again in set_main_window,
 * and again in each dlg_auto_answer. Auto-answer objects chain through outer_ and restore the
 * previous one when they are destroyed.
 */
#include "ui/dlg_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QWindow>
#include <algorithm>

#include "texts/text_table.h"

namespace kvl {

namespace {

QPointer<Tdlg_box> g_dlg_box;  // null again if the window is ever deleted
QPointer<QWidget> g_owner;  // cleared when the window goes
// The innermost live dlg_auto_answer, or null; run_dlg answers through it instead of showing the
// dialog.
dlg_auto_answer* g_auto = nullptr;

// Falls back to the active window when no main window is registered or it has been deleted.
QWidget* dialog_owner() { return g_owner ? g_owner.data() : QApplication::activeWindow(); }

QPushButton* make_button(QWidget* parent, const char* name, int left) {
  auto* b = make_named<QPushButton>(parent, name);
  // These are only design positions; set_dlg_box moves every button again for each message.
  b->setGeometry(left, kDlgButtonTop, kDlgButtonWidth, kDlgButtonHeight);
  // No default button: Enter and Space act on the button that has the focus.
  b->setDefault(false);
  b->setAutoDefault(true);
  return b;
}

QLabel* make_icon_label(QWidget* parent, const char* name, int form) {
  auto* l = make_named<QLabel>(parent, name);
  l->setGeometry(kDlgIconLeft, kDlgIconTop, kDlgIconSize, kDlgIconSize);
  l->setScaledContents(true);
  l->setPixmap(Tdlg_box::make_icon(form));
  return l;
}

// Width of the widest line of a text.
int widest_line(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  // For "ab\nlonger line" the result is the width of "longer line".
  for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// Lines that carry something; trailing empty lines (the extra breaks a stored text gets for
// every three "|") do not make the dialog taller.
int shown_lines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  while (lines.size() > 1 && lines.back().isEmpty()) lines.pop_back();
  return static_cast<int>(lines.size());
}

}  // namespace

// With b = 125, msg_width 200 and cap_width 150, info form: w = max(280, 150) + 125 = 405, minimum
// 250, width 405, h = 202, ok_left = 202 - 62 = 140, yes_left = 202 - 15 - 125 = 62, abort_left =
// 202 + 15 = 217, which leaves 30 pixels between yes and abort. The question form's minimum is 375
// so both buttons fit.
t_dlg_layout dlg_layout(int form_mode, int msg_width, int cap_width) {
  const int b = kDlgButtonWidth;
  t_dlg_layout r;
  const int w = std::max(msg_width + kDlgMsgLeft, cap_width) + b;
  const int minimum = (form_mode == form_question ? 3 : 2) * b;
  r.width = std::max(w, minimum);
  const int h = r.width / 2;
  r.ok_left = h - b / 2;
  r.yes_left = h - b / 8 - b;
  r.abort_left = h + b / 8;
  return r;
}

QString dlg_display_text(const QString& msg) {
  QString s = msg;
  // CR LF is replaced first; the other way round it would become two line breaks.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// ---------------------------------------------------------------------------

Tdlg_box::Tdlg_box(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  init_program_dialog(this, "dlg_box");
  resize(389, kDlgHeight);

  lbl_msg = new QLabel(this);
  lbl_msg->setObjectName(QStringLiteral("lbl_msg"));
  lbl_msg->setTextFormat(Qt::PlainText);  // file names and values are never read as markup
  lbl_msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // 389 - 80 - 4 = 305 pixels wide at the design size.
  lbl_msg->setGeometry(kDlgMsgLeft, kDlgMsgTop, 389 - kDlgMsgLeft - kDlgMsgRight, kDlgMsgHeight);

  img_err = make_icon_label(this, "img_err", form_error);
  img_info = make_icon_label(this, "img_info", form_info);
  img_question = make_icon_label(this, "img_question", form_question);

  cmd_ok = make_button(this, "cmd_ok", 83);
  cmd_abort = make_button(this, "cmd_abort", 248);
  cmd_yes = make_button(this, "cmd_yes", 13);
  cmd_ok->setText(QStringLiteral("OK"));
  cmd_abort->setText(QStringLiteral("Abbrechen"));
  cmd_yes->setText(QStringLiteral("OK"));
  setTabOrder(cmd_ok, cmd_abort);
  setTabOrder(cmd_abort, cmd_yes);
  // cmd_ok and cmd_yes both confirm; only cmd_abort cancels.
  connect(cmd_ok, &QPushButton::clicked, this, [this] { done(kDlgConfirm); });
  connect(cmd_abort, &QPushButton::clicked, this, [this] { done(kDlgCancel); });
  connect(cmd_yes, &QPushButton::clicked, this, [this] { done(kDlgConfirm); });
}

// Error gets a red disc with a white bar, info a blue disc with a dot over a stem; any other form
// gets the blue disc with a bold "?".
QPixmap Tdlg_box::make_icon(int form) {
  constexpr int s = 48;
  QPixmap pm(s, s);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor disc = form == form_error ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x1E, 0x6F, 0xC8);
  const QColor rim = disc.darker(130);
  QRadialGradient g(QPointF(s * 0.38, s * 0.32), s * 0.7);
  g.setColorAt(0.0, disc.lighter(135));
  g.setColorAt(1.0, disc);
  p.setPen(QPen(rim, 1.5));
  p.setBrush(g);
  p.drawEllipse(QRectF(2, 2, s - 4, s - 4));
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  if (form == form_error) {
    p.drawRoundedRect(QRectF(11, s / 2.0 - 4, s - 22, 8), 2, 2);
  } else if (form == form_info) {
    p.drawEllipse(QRectF(s / 2.0 - 3.5, 10, 7, 7));
    p.drawRoundedRect(QRectF(s / 2.0 - 3.5, 20, 7, 18), 1.5, 1.5);
  } else {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 1, s, s), Qt::AlignCenter, QStringLiteral("?"));
  }
  p.end();
  return pm;
}

QPushButton* Tdlg_box::first_visible_button() const {
  for (QPushButton* b : {cmd_ok, cmd_abort, cmd_yes})
    if (!b->isHidden()) return b;
  return nullptr;
}

void Tdlg_box::set_dlg_box() {
  // 1. caption
  setWindowTitle(cap_txt);
  // 2. the three icons share one place and size
  for (QLabel* img : {img_err, img_info, img_question})
    img->setGeometry(kDlgIconLeft, img_err->y(), kDlgIconSize, kDlgIconSize);
  // 3. button texts of window group 5 (a row that is missing leaves the button blank)
  for (QPushButton* b : {cmd_ok, cmd_abort, cmd_yes})
    b->setText(control_text(b->objectName(), text_role::caption, kWinDlgBox));

  // 4./5. width from the message and the caption; a message wider than the screen wraps
  const QString shown = dlg_display_text(msg_txt);
  int msg_w = widest_line(lbl_msg->fontMetrics(), shown);
  const int cap_w = fontMetrics().horizontalAdvance(cap_txt);
  bool wrap = false;
  // The screen of the owner window, else the primary screen; with no screen at all, the message
  // never wraps.
  QWidget* ref = dialog_owner();
  QScreen* screen = ref ? ref->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    // The window is message + 80 + 125 wide, so this keeps it 40 pixels narrower than the
    // available width; on a 1920 pixel screen max_msg is 1675.
    const int max_msg = screen->availableGeometry().width() - 40 - kDlgMsgLeft - kDlgButtonWidth;
    if (max_msg > 0 && msg_w > max_msg) {
      msg_w = max_msg;
      wrap = true;
    }
  }
  const t_dlg_layout lay = dlg_layout(form_mode, msg_w, cap_w);

  // 8. the text (done here so its height is known); the design height is one line
  lbl_msg->setWordWrap(wrap);
  lbl_msg->setText(shown);
  const int label_w = lay.width - kDlgMsgLeft - kDlgMsgRight;
  int label_h = kDlgMsgHeight;
  if (wrap) {
    // When wrapped, the height comes from the label at its final width, never less than the
    // design's one line.
    label_h = std::max(label_h, lbl_msg->heightForWidth(label_w));
  } else {
    const int lines = shown_lines(shown);
    // When not wrapped, each further line adds one line spacing: three lines with spacing 16 give
    // 21 + 32 = 53, so extra is 32.
    label_h += (lines - 1) * lbl_msg->fontMetrics().lineSpacing();
  }
  const int extra = label_h - kDlgMsgHeight;
  lbl_msg->setGeometry(kDlgMsgLeft, kDlgMsgTop, label_w, label_h);
  // The extra height also moves the buttons down by the same amount below.
  setFixedSize(lay.width, kDlgHeight + extra);

  // 6. buttons
  const bool question = form_mode == form_question;
  cmd_ok->setVisible(!question);
  cmd_yes->setVisible(question);
  cmd_abort->setVisible(question);
  const int top = kDlgButtonTop + extra;
  cmd_ok->move(lay.ok_left, top);
  cmd_yes->move(lay.yes_left, top);
  cmd_abort->move(lay.abort_left, top);

  // 7. icons
  img_info->setVisible(form_mode == form_info);
  img_err->setVisible(form_mode == form_error);
  img_question->setVisible(question);
}

// Escape and the close box return kDlgCancel rather than QDialog's usual rejected result.
void Tdlg_box::reject() { done(kDlgCancel); }

void Tdlg_box::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Focus is set after the base class has shown the dialog.
  if (QPushButton* b = first_visible_button()) b->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------

Tdlg_box& dlg_box() {
  // Lives until the process ends, like every window of the program.
  if (!g_dlg_box) g_dlg_box = new Tdlg_box();
  return *g_dlg_box;
}

void set_main_window(QWidget* w) {
  install_message_dialog();
  g_owner = w;
}

QWidget* main_window() { return g_owner; }

void center_dialog(QWidget* dlg, bool over_main) {
  QWidget* main = main_window();
  // Only a hidden dialog is reparented, since setParent hides a widget; keeping windowFlags keeps
  // it a separate window above the main one.
  if (main && main != dlg && dlg->parentWidget() != main && !dlg->isVisible()) dlg->setParent(main, dlg->windowFlags());
  QWidget* owner = over_main ? dialog_owner() : nullptr;
  // A dialog is never centred over itself; it goes on the screen instead.
  if (owner == dlg) owner = nullptr;
  QRect area;
  if (owner && owner->isVisible()) {
    area = owner->frameGeometry();
  } else if (QScreen* s = QGuiApplication::primaryScreen()) {
    area = s->availableGeometry();
  } else {
    return;
  }
  QRect r = dlg->frameGeometry();
  r.moveCenter(area.center());
  dlg->move(r.topLeft());
}

int run_dlg(int form_mode, const QString& caption, const QString& msg) {
  Tdlg_box& d = dlg_box();
  d.cap_txt = caption;
  d.msg_txt = msg;
  d.form_mode = form_mode;
  d.set_dlg_box();
  // The layout runs even when auto-answering, so tests go through the same measuring code; the
  // dialog is never shown then.
  if (g_auto) return g_auto->answer({form_mode, caption, msg});
  center_dialog(&d);
  const int r = d.exec();
  // Any result other than kDlgConfirm, such as a plain rejection, counts as cancel.
  return r == kDlgConfirm ? kDlgConfirm : kDlgCancel;
}

namespace {

int show_in_dialog(int form_mode, const QString& msg) {
  // Any form other than error or question is shown as info.
  switch (form_mode) {
    case form_error:
      return run_dlg(form_error, msg_text(kMsgCaptionError), msg);
    case form_question:
      return run_dlg(form_question, msg_text(kMsgCaptionQuestion), msg);
    default:
      return run_dlg(form_info, msg_text(kMsgCaptionInfo), msg);
  }
}

// Programs that link the window layer show messages in the dialog from the start.
[[maybe_unused]] const bool g_installed = (set_message_handler(&show_in_dialog), true);

}  // namespace

void install_message_dialog() { set_message_handler(&show_in_dialog); }

// ---------------------------------------------------------------------------

dlg_auto_answer::dlg_auto_answer(std::vector<int> answers, int otherwise)
    : answers_(std::move(answers)), otherwise_(otherwise), outer_(g_auto) {
  // Installs the dialog handler again, so messages reach run_dlg and get recorded while this
  // object lives.
  install_message_dialog();
  g_auto = this;
}

// Restores the outer answerer; nested objects must be destroyed in reverse order of creation.
dlg_auto_answer::~dlg_auto_answer() { g_auto = outer_; }

// form_mode -1 marks the empty record when nothing was shown.
t_dlg_record dlg_auto_answer::last() const { return shown_.empty() ? t_dlg_record{-1, {}, {}} : shown_.back(); }

int dlg_auto_answer::answer(const t_dlg_record& r) {
  shown_.push_back(r);
  // Non-questions are recorded and confirmed without using up an answer from the list.
  if (r.form_mode != form_question) return kDlgConfirm;
  // A listed value other than kDlgConfirm counts as cancel.
  if (next_ < answers_.size()) return answers_[next_++] == kDlgConfirm ? kDlgConfirm : kDlgCancel;
  return otherwise_ == kDlgConfirm ? kDlgConfirm : kDlgCancel;
}

int caption_min_width(const QWidget* dlg) {
  constexpr int kTitleBarExtras = 150;  // icon, close / maximise / minimise buttons, margins
  // Title bars usually use a bold font somewhat larger than the program's.
  QFont f = dlg->font();
  f.setBold(true);
  // A caption 200 pixels wide in bold needs 200 * 6 / 5 + 150 = 390 pixels.
  return QFontMetrics(f).horizontalAdvance(dlg->windowTitle()) * 6 / 5 + kTitleBarExtras;
}

}  // namespace kvl
