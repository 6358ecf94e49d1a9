// The program's dialogs driven like a user: the message dialog's forms, width rule, buttons and
// focus; the password dialogs; the about box; the layouts of the bus scan and calibration
// progress dialogs. Each dialog is also rendered to a PNG in the build folder (dialog_png/).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "core/common_data.h"
#include "storage/settings.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/about_box.h"
#include "ui/calib_in.h"
#include "ui/dlg_box.h"
#include "ui/pass_chg.h"
#include "ui/pass_enter.h"
#include "ui/scan_devices.h"

namespace kvl {

// The application object, with the program's style, shared by the tests of this folder.
void ensure_test_app() {
  // A second call finds the application already running and returns at once, since Qt allows only
  // one application object per process and the tests of this folder share it.
  if (QApplication::instance()) return;
  // argc and argv are static because QApplication keeps references to them for as long as it
  // lives; locals would go out of scope once this function returns.
  static int argc = 1;
  static char arg0[] = "kvl_test_ui";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);  // lives for the whole test run
  // Fusion draws the same on every platform, so the rendering, and with it the PNGs, does not
  // depend on the desktop's native style.
  QApplication::setStyle(QStringLiteral("Fusion"));
}

namespace {

// ---------------------------------------------------------------------------
// Acting like a user on a modal dialog

void key(QWidget* w, int k, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  // Press and release go straight to the widget through sendEvent and are handled before it
  // returns. Widgets that act on either half of a keystroke see both, and a line edit inserts the
  // event's text.
  QKeyEvent press(QEvent::KeyPress, k, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, k, mods, text);
  QApplication::sendEvent(w, &release);
}

// Types a text into the widget that has the focus in `window`.
void type(QWidget* window, const QString& text) {
  for (QChar c : text) {
    // The focus is looked up again for each character. When no control has it, the keys go to the
    // window itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    // The key code is the upper-case character, since Qt's letter key codes equal the upper-case
    // Latin letters; the text keeps the real case. For example, 'a' is sent as Qt::Key_A with the
    // text "a", and a digit as its own code.
    key(target, c.toUpper().unicode(), QString(c));
  }
}

// Presses a key on the focused control of `window`, as the keyboard would.
void press(QWidget* window, int k) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  // Return carries "\r" as the text, as a real keyboard delivers it; every other key carries no
  // text.
  key(target, k, k == Qt::Key_Return ? QStringLiteral("\r") : QString());
}

void click(QAbstractButton* b) {
  // The middle of the button, in its own coordinates, mapped to screen coordinates for the event's
  // global position.
  const QPointF pos(b->width() / 2.0, b->height() / 2.0);
  const QPointF global = b->mapToGlobal(pos);
  // A button emits its click only when a release follows a press inside it, so both events are
  // sent. The release holds no buttons, because none is down any more.
  QMouseEvent down(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(b, &down);
  QMouseEvent up(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(b, &up);
}

// Runs `open` (which shows a modal dialog and returns its result) while `act` runs inside the
// dialog's event loop. A dialog still open after five seconds is closed and the test fails.
template <typename Open>
auto while_open(std::function<void(QWidget*)> act, Open open) {
  // Stays false when open() never runs an event loop for the queued action, and the check after
  // open() then fails.
  bool acted = false;
  // With a zero delay, the action runs only once an event loop takes events, which is the dialog's
  // own loop inside open(). By then the dialog is the active modal widget.
  QTimer::singleShot(0, [&] {
    QWidget* m = QApplication::activeModalWidget();
    // An ASSERT inside the lambda returns only from the lambda, so act is skipped and the dialog
    // stays open until the guard closes it.
    ASSERT_NE(m, nullptr) << "no modal dialog open";
    acted = true;
    act(m);
  });
  // The guard is local, so it is destroyed when this function returns and never fires once a
  // dialog has closed in time.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    // After reporting the failure, the loop closes every modal widget, nested ones included, so
    // that open() can return and the run goes on.
    ADD_FAILURE() << "dialog did not close";
    while (QWidget* m = QApplication::activeModalWidget()) m->close();
  });
  guard.start(5000);
  // Blocks in the dialog's event loop; both timers fire inside it.
  auto r = open();
  EXPECT_TRUE(acted);
  // Passes open()'s result back, so the return type follows it: an int for dlg_question, a QString
  // for enter_password.
  return r;
}

// ---------------------------------------------------------------------------
// Pictures of the dialogs for a look by eye

void save_png(QWidget* w, const QString& name) {
  // KVL_BUILD_DIR is a string literal joined to the folder name at compile time; mkpath does
  // nothing when the folder already exists.
  const QString dir = QStringLiteral(KVL_BUILD_DIR "/dialog_png");
  QDir().mkpath(dir);
  // A hidden widget is shown for the grab and processEvents lets layout and painting happen, then
  // it is hidden again so the test's visibility checks are unchanged.
  const bool was_visible = w->isVisible();
  if (!was_visible) w->show();
  QApplication::processEvents();
  // The format is chosen from the ".png" in the name; a failed save fails the test but does not
  // stop it.
  EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name));
  if (!was_visible) w->hide();
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_test_app();
    // The tests overwrite entries of the text table, so it is reloaded before each test and again
    // in TearDown.
    init_texts();
    // A copy of the shared settings, restored in TearDown, because tests change passwords and the
    // calibration and scan state.
    saved_ = common_setup;
  }
  void TearDown() override {
    common_setup = saved_;
    init_texts();
    // Other tests look the about box and the scan dialog up among the top-level windows by
    // name; the next user of ours creates them afresh.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("AboutBox") || w->objectName() == QLatin1String("scan_devices")) delete w;
  }
  t_common_setup saved_;
};

// ---------------------------------------------------------------------------
// Message dialog

TEST_F(DialogsTest, WidthRuleAndButtonPlaces) {
  // The measured widths of message and caption in pixels, with the expected dialog width and
  // button positions; 0 marks a position not checked for that form.
  struct Case {
    int form, msg_w, cap_w;
    int width, ok_left, yes_left, abort_left;
  };
  // The rows fit width = max(250, or 375 for a question; message + 205; caption + 125) and OK at
  // width / 2 - 62. For example, message 500 gives 500 + 80 + 125 = 705 and OK at 352 - 62 = 290,
  // while message 44 gives 249, which rises to 250 with OK at 63.
  const Case cases[] = {
      {form_error, 40, 100, 250, 63, 0, 0},  // narrow error: minimum width, centred OK
      {form_info, 44, 124, 250, 63, 0, 0},
      {form_info, 46, 0, 251, 63, 0, 0},  // one pixel over the minimum
      {form_question, 169, 50, 375, 0, 47, 202},  // narrow question: 15 px either side of 187
      {form_question, 171, 50, 376, 0, 48, 203},
      {form_info, 500, 200, 705, 290, 0, 0},  // long message: text + 80 + 125
      {form_error, 10, 700, 825, 350, 0, 0},  // caption wider than message + 80
      {form_question, 600, 0, 805, 0, 262, 417},
  };
  for (const Case& c : cases) {
    const t_dlg_layout l = dlg_layout(c.form, c.msg_w, c.cap_w);
    SCOPED_TRACE(testing::Message() << c.form << " " << c.msg_w << " " << c.cap_w);
    EXPECT_EQ(l.width, c.width);
    if (c.form == form_question) {
      EXPECT_EQ(l.yes_left, c.yes_left);
      EXPECT_EQ(l.abort_left, c.abort_left);
      // A gap of 30 between the right edge of OK and the left edge of Abbrechen, that is 15 pixels
      // on each side of the centre.
      EXPECT_EQ(l.abort_left - (l.yes_left + kDlgButtonWidth), 30);
    } else {
      EXPECT_EQ(l.ok_left, c.ok_left);
    }
  }
}

TEST_F(DialogsTest, FormsShowTheirButtonsIconsAndCaptions) {
  // One dialog object serves every message, so each call has to hide the buttons and icon left by
  // the form before, as the checks after the question show.
  Tdlg_box& d = dlg_box();
  {
    // While `answers` lives, each dialog is recorded in shown() and answered without waiting for a
    // user. With no list given, the question below gets kDlgCancel.
    dlg_auto_answer answers;
    dlg_error(QStringLiteral("Ups"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Fehler"));
    EXPECT_EQ(d.width(), 250);
    EXPECT_FALSE(d.cmd_ok->isHidden());
    EXPECT_TRUE(d.cmd_yes->isHidden());
    EXPECT_TRUE(d.cmd_abort->isHidden());
    // 63 = 250 / 2 - 62: the OK button centred in the narrowest dialog.
    EXPECT_EQ(d.cmd_ok->x(), 63);
    EXPECT_EQ(d.cmd_ok->text(), QStringLiteral("OK"));
    EXPECT_FALSE(d.img_err->isHidden());
    EXPECT_TRUE(d.img_info->isHidden());
    EXPECT_TRUE(d.img_question->isHidden());
    EXPECT_EQ(d.lbl_msg->text(), QStringLiteral("Ups"));

    EXPECT_EQ(dlg_question(QStringLiteral("Ja?")), kDlgCancel);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Frage"));
    EXPECT_EQ(d.width(), 375);
    EXPECT_TRUE(d.cmd_ok->isHidden());
    EXPECT_FALSE(d.cmd_yes->isHidden());
    EXPECT_FALSE(d.cmd_abort->isHidden());
    EXPECT_EQ(d.cmd_yes->text(), QStringLiteral("OK"));
    EXPECT_EQ(d.cmd_abort->text(), QStringLiteral("Abbrechen"));
    EXPECT_LT(d.cmd_yes->x(), d.cmd_abort->x());  // confirm on the left
    // For width 375: 375 / 2 = 187 and 187 - 15 - kDlgButtonWidth is where OK starts; Abbrechen
    // starts at 187 + 15.
    EXPECT_EQ(d.cmd_yes->x() + kDlgButtonWidth + 15, d.width() / 2);
    EXPECT_EQ(d.cmd_abort->x() - 15, d.width() / 2);
    EXPECT_FALSE(d.img_question->isHidden());
    EXPECT_TRUE(d.img_err->isHidden());
    save_png(&d, QStringLiteral("dlg_question.png"));

    // an information after a question hides the question's buttons and icon again
    dlg_info(msg_text(74));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Information"));
    EXPECT_FALSE(d.cmd_ok->isHidden());
    EXPECT_TRUE(d.cmd_yes->isHidden());
    EXPECT_TRUE(d.cmd_abort->isHidden());
    EXPECT_FALSE(d.img_info->isHidden());
    EXPECT_TRUE(d.img_question->isHidden());
    // The information icon takes exactly the error icon's place.
    EXPECT_EQ(d.img_info->geometry(), d.img_err->geometry());
    EXPECT_EQ(d.img_info->size(), QSize(46, 46));
    save_png(&d, QStringLiteral("dlg_info.png"));
    dlg_error(msg_text(78));
    save_png(&d, QStringLiteral("dlg_error.png"));

    // The error, question, information and second error; the PNG captures add no entries.
    ASSERT_EQ(answers.shown().size(), 4u);
    EXPECT_EQ(answers.shown()[1].form_mode, form_question);
    EXPECT_EQ(answers.shown()[2].message, QStringLiteral("Parameter ausgelesen"));
  }
}

TEST_F(DialogsTest, WidthFollowsTheMeasuredMessage) {
  Tdlg_box& d = dlg_box();
  dlg_auto_answer answers;
  const QString msg = QStringLiteral("Gerät nicht angeschlossen. Bitte Verbindung prüfen");
  dlg_info(msg);
  // Measured with the label's own font, so the expected width follows whatever font the style
  // supplies.
  const int text_w = d.lbl_msg->fontMetrics().horizontalAdvance(msg);
  // Makes sure the text exceeds the 250 minimum; otherwise the next check would only test the
  // minimum.
  ASSERT_GT(text_w + 80 + 125, 250);
  EXPECT_EQ(d.width(), text_w + 80 + 125);
  EXPECT_EQ(d.cmd_ok->x(), d.width() / 2 - 62);
  EXPECT_EQ(d.height(), kDlgHeight);
  EXPECT_EQ(d.lbl_msg->font().pixelSize(), 15);

  // a caption never makes the dialog narrower than its own text + 125
  answers.clear();
  // A long caption over a one-letter message, so only the caption can set the width.
  run_dlg(form_info, QStringLiteral("Eine recht lange Fensterüberschrift für den Test"), QStringLiteral("x"));
  // A lower bound, measured with the dialog's font: the caption must fit plus 125, whatever else
  // adds width.
  EXPECT_GE(
      d.width(),
      d.fontMetrics().horizontalAdvance(QStringLiteral("Eine recht lange Fensterüberschrift für den Test")) + 125);
}

TEST_F(DialogsTest, SeveralLinesMakeTheDialogTaller) {
  Tdlg_box& d = dlg_box();
  dlg_auto_answer answers;
  // The height that each added line must bring.
  const int line_h = d.lbl_msg->fontMetrics().lineSpacing();

  // two stored lines: one more line of height, the width of the wider line
  lbl_txt[542 + 2] = QStringLiteral("Erste Zeile|Zweite, etwas längere Zeile");
  // msg_text(2) returns the table entry written just above, and its "|" becomes a line break in
  // the label.
  dlg_error(msg_text(2));
  EXPECT_EQ(d.lbl_msg->text(), QStringLiteral("Erste Zeile\nZweite, etwas längere Zeile"));
  EXPECT_EQ(d.height(), kDlgHeight + line_h);
  // The wider of the two lines sets the width, still at least 250.
  EXPECT_EQ(d.width(),
            std::max(250, d.lbl_msg->fontMetrics().horizontalAdvance(QStringLiteral("Zweite, etwas längere Zeile")) +
                              80 + 125));
  // The OK button sits below the taller label.
  EXPECT_GE(d.cmd_ok->y(), d.lbl_msg->geometry().bottom());
  save_png(&d, QStringLiteral("dlg_error_two_lines.png"));

  // three "|" end with an extra line break, which adds no height
  lbl_txt[542 + 2] = QStringLiteral("a|b|c|d");
  dlg_info(msg_text(2));
  // Four pieces make three extra lines of height over the one-line dialog.
  EXPECT_EQ(d.height(), kDlgHeight + 3 * line_h);

  // a line wider than the screen wraps; the dialog stays on the screen and shows every line
  const QString msg = msg_text(25);
  // Makes sure this text really has the "\r\n" line ends the next checks rely on.
  ASSERT_TRUE(msg.contains(QStringLiteral("\r\n")));
  dlg_error(msg);
  EXPECT_FALSE(d.lbl_msg->text().contains(QLatin1Char('\r')));
  EXPECT_LE(d.width(), d.screen()->availableGeometry().width());
  EXPECT_TRUE(d.lbl_msg->wordWrap());
  // heightForWidth gives the height that word wrap needs at the label's width, so the label shows
  // every wrapped line.
  EXPECT_GE(d.lbl_msg->height(), d.lbl_msg->heightForWidth(d.lbl_msg->width()));
  EXPECT_GE(d.lbl_msg->height(), 3 * line_h);
  // The dialog grows by exactly the amount the label exceeds its one-line height kDlgMsgHeight.
  EXPECT_EQ(d.height(), kDlgHeight + d.lbl_msg->height() - kDlgMsgHeight);
  save_png(&d, QStringLiteral("dlg_error_wrapped.png"));

  // markup is shown as it stands
  dlg_info(QStringLiteral("<b>COM3</b>"));
  // Plain text: tags appear as characters instead of being interpreted, and a short single line
  // neither wraps nor adds height.
  EXPECT_EQ(d.lbl_msg->textFormat(), Qt::PlainText);
  EXPECT_FALSE(d.lbl_msg->wordWrap());
  EXPECT_EQ(d.height(), kDlgHeight);
}

TEST_F(DialogsTest, QuestionAnsweredByKeyboardAndMouse) {
  struct Case {
    const char* how;
    std::function<void(QWidget*)> act;
    int result;
  };
  Tdlg_box& d = dlg_box();
  const Case cases[] = {
      {"Enter cancels", [](QWidget* w) { press(w, Qt::Key_Return); }, kDlgCancel},
      {"Space cancels", [](QWidget* w) { press(w, Qt::Key_Space); }, kDlgCancel},
      {"Escape cancels", [](QWidget* w) { press(w, Qt::Key_Escape); }, kDlgCancel},
      {"closing (Alt+F4) cancels", [](QWidget* w) { w->close(); }, kDlgCancel},
      {"OK confirms", [&](QWidget*) { click(d.cmd_yes); }, kDlgConfirm},
      {"Abbrechen cancels", [&](QWidget*) { click(d.cmd_abort); }, kDlgCancel},
      {"Tab to OK, Enter confirms",
       [](QWidget* w) {
         press(w, Qt::Key_Tab);
         press(w, Qt::Key_Return);
       },
       kDlgConfirm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Read inside the dialog's loop before the action, so it records the focus the dialog opens
    // with.
    QPushButton* focused = nullptr;
    const int r = while_open(
        [&](QWidget* w) {
          focused = qobject_cast<QPushButton*>(w->focusWidget());
          c.act(w);
        },
        [] { return dlg_question(QStringLiteral("Programm beenden?")); });
    EXPECT_EQ(r, c.result);
    // Abbrechen holds the focus at opening, which is why Return and Space cancel and one Tab
    // reaches OK.
    EXPECT_EQ(focused, d.cmd_abort);  // the first visible button in tab order
    // Each case must close the dialog, or the next case would find it still open.
    EXPECT_FALSE(d.isVisible());
  }
}

TEST_F(DialogsTest, InformationConfirmedWithEnter) {
  Tdlg_box& d = dlg_box();
  QPushButton* focused = nullptr;
  while_open(
      [&](QWidget* w) {
        focused = qobject_cast<QPushButton*>(w->focusWidget());
        press(w, Qt::Key_Return);
      },
      [] {
        dlg_info(QStringLiteral("Parameter wurden übertragen."));
        // while_open needs a value to pass back, so the lambda returns 0 after the information
        // closes.
        return 0;
      });
  // An information opens with OK focused, so Return confirms it.
  EXPECT_EQ(focused, d.cmd_ok);
  EXPECT_EQ(d.result(), kDlgConfirm);
  EXPECT_FALSE(d.isVisible());
}

TEST_F(DialogsTest, MessagesOpenOverTheMainWindow) {
  auto* main = new QWidget;
  main->setGeometry(100, 80, 600, 400);
  main->show();
  set_main_window(main);
  QPoint centre;
  QWidget* parent = nullptr;
  while_open(
      [&](QWidget* w) {
        // Frame geometry includes the window frame, as the main window's does in the comparison
        // below.
        centre = w->frameGeometry().center();
        parent = w->parentWidget();
        press(w, Qt::Key_Return);
      },
      [] {
        dlg_info(QStringLiteral("Konfiguration gespeichert."));
        return 0;
      });
  EXPECT_EQ(parent, main);
  // At most 8 pixels apart in x plus y.
  EXPECT_LE((centre - main->frameGeometry().center()).manhattanLength(), 8);  // rounding of odd frame sizes

  // the main window goes (with the dialog inside it): the next message gets a fresh dialog
  delete main;
  // The registered main window is cleared once it is destroyed.
  EXPECT_EQ(main_window(), nullptr);
  dlg_auto_answer answers;
  EXPECT_EQ(dlg_question(QStringLiteral("Weiter?")), kDlgCancel);
  // The new dialog has no parent now that the main window is gone.
  EXPECT_EQ(dlg_box().parentWidget(), nullptr);
  EXPECT_EQ(dlg_box().windowTitle(), QStringLiteral("Frage"));
}

TEST_F(DialogsTest, AutoAnswerRecordsAndAnswersInOrder) {
  // One listed answer, then kDlgConfirm once the list is used up; the inner object handles dialogs
  // while it lives.
  dlg_auto_answer outer({kDlgConfirm}, kDlgConfirm);
  {
    dlg_auto_answer inner({kDlgConfirm, kDlgCancel});
    EXPECT_EQ(dlg_question(QStringLiteral("1")), kDlgConfirm);
    dlg_info(QStringLiteral("i"));  // informations take no answer from the list
    EXPECT_EQ(dlg_question(QStringLiteral("2")), kDlgCancel);
    // Past the inner list's end this falls back to kDlgCancel, as no second argument was given.
    EXPECT_EQ(dlg_question(QStringLiteral("3")), kDlgCancel);  // list used up: otherwise
    // The information counts among the recorded dialogs even though it took no answer.
    EXPECT_EQ(inner.shown().size(), 4u);
    EXPECT_EQ(inner.shown()[1].caption, QStringLiteral("Information"));
    EXPECT_EQ(inner.last().message, QStringLiteral("3"));
  }
  // Nothing reached the outer object while the inner one lived.
  EXPECT_TRUE(outer.shown().empty());
  EXPECT_EQ(dlg_question(QStringLiteral("4")), kDlgConfirm);
  // Question 4 took the outer list's one entry and question 5 its fall-back answer.
  EXPECT_EQ(dlg_question(QStringLiteral("5")), kDlgConfirm);
  EXPECT_EQ(outer.shown().size(), 2u);
}

TEST_F(DialogsTest, IconsAreDrawnDiscsWithAlpha) {
  struct Case {
    int form;
    QColor disc;  // roughly
  };
  for (const Case& c : {Case{form_error, QColor(0xD3, 0x2F, 0x2F)}, Case{form_info, QColor(0x1E, 0x6F, 0xC8)},
                        Case{form_question, QColor(0x1E, 0x6F, 0xC8)}}) {
    // make_icon is static and builds the picture without a dialog.
    const QImage img = Tdlg_box::make_icon(c.form).toImage();
    EXPECT_EQ(img.size(), QSize(48, 48));
    EXPECT_TRUE(img.hasAlphaChannel());
    // A transparent corner shows the picture is a disc rather than a filled square.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);  // transparent corner
    int white = 0;  // the white sign in the middle
    // Counts pure white pixels in the central 24 by 24 block; more than 40 means a sign is drawn
    // there.
    for (int y = 12; y < 36; ++y)
      for (int x = 12; x < 36; ++x) white += img.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 40) << c.form;
    const QColor ring = img.pixelColor(6, 24);  // the disc left of the sign
    // Only the hue is compared, within 12, so shading or edge smoothing that changes lightness
    // does not fail it.
    EXPECT_NEAR(ring.hue(), c.disc.hue(), 12) << c.form;
  }
}

// ---------------------------------------------------------------------------
// Password dialogs

TEST_F(DialogsTest, EnterPasswordByKeyboard) {
  // A value the dialog must neither show nor keep.
  common_setup.current_pass = QStringLiteral("alt");
  QString shown;
  QString title;
  const QString r = while_open(
      [&](QWidget* w) {
        title = w->windowTitle();
        // The field starts empty even after an earlier entry.
        EXPECT_EQ(pass_enter().txt_pass->text(), QString());  // cleared on every opening
        type(w, QStringLiteral("9387"));
        // Four typed characters show as four mask characters.
        shown = pass_enter().txt_pass->displayText();
        save_png(w, QStringLiteral("pass_enter.png"));
        press(w, Qt::Key_Return);
      },
      [] { return enter_password(); });
  // The typed text is returned and also becomes the current password.
  EXPECT_EQ(r, QStringLiteral("9387"));
  EXPECT_EQ(common_setup.current_pass, QStringLiteral("9387"));
  EXPECT_EQ(shown, QStringLiteral("****"));
  EXPECT_EQ(title, QStringLiteral("Passwort eingeben"));
  // 1 is the accepted result, given by Return.
  EXPECT_EQ(pass_enter().result(), 1);

  // closed with the close box: the text counts all the same
  while_open(
      [](QWidget* w) {
        type(w, QStringLiteral("abc"));
        w->close();
      },
      [] { return enter_password(); });
  EXPECT_EQ(common_setup.current_pass, QStringLiteral("abc"));

  // OK clicked with nothing typed: the empty text
  while_open([](QWidget*) { click(pass_enter().cmd_ok); }, [] { return enter_password(); });
  // With nothing typed, the current password becomes empty.
  EXPECT_EQ(common_setup.current_pass, QString());
}

class PasswordChangeTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    ASSERT_TRUE(tmp_.isValid());
    old_xdg_ = qgetenv("XDG_CONFIG_HOME");
    // Points XDG_CONFIG_HOME at the temporary folder before create_work_dir runs, so the settings
    // written by these tests start from an empty folder and leave the user's alone.
    qputenv("XDG_CONFIG_HOME", tmp_.path().toLocal8Bit());
    old_work_dir_ = work_dir;
    // Cleared so create_work_dir sets it again from the new location.
    work_dir.clear();
    ASSERT_TRUE(create_work_dir());
    common_setup.pass_1.clear();
    common_setup.pass_2 = QStringLiteral("9387");
    // Level 1 has no password, level 2 has "9387", and the current one matches level 2.
    common_setup.current_pass = QStringLiteral("9387");
  }
  void TearDown() override {
    work_dir = old_work_dir_;
    qputenv("XDG_CONFIG_HOME", old_xdg_);
    DialogsTest::TearDown();
  }
  // Fills the three fields like a user (Tab between them) and ends the dialog with `finish`.
  bool change(int tag, const QString& cur, const QString& fresh, const QString& repeat,
              std::function<void(QWidget*)> finish) {
    // tag 0 changes the level 1 password and tag 1 the level 2 one, as the tests below show.
    return while_open(
        [&](QWidget* w) {
          // The dialog opens in the current-password field; Tab then moves through the new and
          // repeat fields.
          EXPECT_EQ(w->focusWidget(), pass_chg().txt_curr_pass);
          type(w, cur);
          press(w, Qt::Key_Tab);
          type(w, fresh);
          press(w, Qt::Key_Tab);
          type(w, repeat);
          finish(w);
        },
        [&] { return change_password(tag); });
  }
  // An empty result means no settings file was written.
  static QString saved_settings() { return read_work_file(kSettingsFile); }

  QTemporaryDir tmp_;
  QByteArray old_xdg_;
  QString old_work_dir_;
};

TEST_F(PasswordChangeTest, ChangeLevel2StoresSavesAndConfirms) {
  dlg_auto_answer answers;
  const bool ok = change(1, QStringLiteral("9387"), QStringLiteral("neu!"), QStringLiteral("neu!"),
                         [](QWidget*) { click(pass_chg().cmd_ok); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(common_setup.pass_2, QStringLiteral("neu!"));
  EXPECT_EQ(common_setup.pass_1, QString());
  // Changing a level's password leaves the current one alone.
  EXPECT_EQ(common_setup.current_pass, QStringLiteral("9387"));  // not touched
  ASSERT_EQ(answers.shown().size(), 1u);
  EXPECT_EQ(answers.last().form_mode, form_info);
  EXPECT_EQ(answers.last().message, QStringLiteral("Passwort geändert!"));
  t_common_setup loaded;
  // Parsed into a fresh struct, so the check proves the new password reached the file and not just
  // memory.
  apply_settings_payload(saved_settings(), loaded);
  EXPECT_EQ(loaded.pass_2, QStringLiteral("neu!"));
}

TEST_F(PasswordChangeTest, RefusedChangesStoreNothing) {
  struct Case {
    const char* how;
    int tag;
    const char* cur;
    const char* fresh;
    const char* repeat;
    std::function<void(QWidget*)> finish;
    int error_msg;  // -1: no message
  };
  const auto ok_click = [](QWidget*) { click(pass_chg().cmd_ok); };
  const Case cases[] = {
      {"wrong current password", 1, "9388", "a", "a", ok_click, 91},
      {"repetition differs", 1, "9387", "a", "b", ok_click, 90},
      {"level 1 needs its own (empty) password", 0, "9387", "a", "a", ok_click, 91},
      {"Abbrechen", 1, "9387", "a", "a", [](QWidget*) { click(pass_chg().cmd_abort); }, -1},
      {"close box", 1, "9387", "a", "a", [](QWidget* w) { w->close(); }, -1},
      {"Escape", 1, "9387", "a", "a", [](QWidget* w) { press(w, Qt::Key_Escape); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A fresh recorder for each case, so only that case's message is counted.
    dlg_auto_answer answers;
    EXPECT_FALSE(
        change(c.tag, QString::fromUtf8(c.cur), QString::fromUtf8(c.fresh), QString::fromUtf8(c.repeat), c.finish));
    EXPECT_EQ(common_setup.pass_1, QString());
    EXPECT_EQ(common_setup.pass_2, QStringLiteral("9387"));
    EXPECT_TRUE(saved_settings().isEmpty());  // nothing saved
    if (c.error_msg < 0) {
      EXPECT_TRUE(answers.shown().empty());
    } else {
      ASSERT_EQ(answers.shown().size(), 1u);
      EXPECT_EQ(answers.last().message, msg_text(c.error_msg));
    }
  }
}

TEST_F(PasswordChangeTest, EnterInTheLastFieldConfirmsLevel1) {
  dlg_auto_answer answers;
  QString title, ok_text, abort_text, lbl;
  // Level 1's current password is empty, so nothing is typed in the first field.
  const bool ok = change(0, QString(), QStringLiteral("p1"), QStringLiteral("p1"), [&](QWidget* w) {
    title = w->windowTitle();
    ok_text = pass_chg().cmd_ok->text();
    abort_text = pass_chg().cmd_abort->text();
    lbl = pass_chg().lbl_pass_2->text();
    EXPECT_EQ(pass_chg().txt_pass_2->displayText(), QStringLiteral("**"));
    save_png(w, QStringLiteral("pass_chg.png"));
    // Return in the repeat field presses the default button.
    press(w, Qt::Key_Return);  // the default button
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(common_setup.pass_1, QStringLiteral("p1"));
  EXPECT_EQ(title, QStringLiteral("Passwort ändern"));
  EXPECT_EQ(ok_text, QStringLiteral("Passwort ändern"));
  EXPECT_EQ(abort_text, QStringLiteral("Abbrechen"));
  EXPECT_EQ(lbl, QStringLiteral("Passwort Wiederholung"));
}

// ---------------------------------------------------------------------------
// About box

class AboutTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    old_cwd_ = QDir::currentPath();
    // The about box looks for about_ico.png in the working directory, so the tests run in a
    // temporary one and restore the old one afterwards.
    QDir::setCurrent(tmp_.path());
  }
  void TearDown() override {
    QDir::setCurrent(old_cwd_);
    DialogsTest::TearDown();
  }
  static void show_and_close() {
    // Return presses OK and closes the box.
    while_open([](QWidget* w) { press(w, Qt::Key_Return); },
               [] {
                 about_box().show_about();
                 return 0;
               });
  }
  static QImage shown_picture() { return about_box().ProgramIcon->pixmap().toImage(); }
  QTemporaryDir tmp_;
  QString old_cwd_;
};

TEST_F(AboutTest, TextsPictureAndButton) {
  TAboutBox& a = about_box();
  show_and_close();
  EXPECT_EQ(a.result(), 1);
  EXPECT_EQ(a.windowTitle(), QStringLiteral("About..."));
  EXPECT_EQ(a.lbl_prod_name->text(), QStringLiteral("Korvalis 8"));
  EXPECT_EQ(a.lbl_version->text(), QStringLiteral("Version 8.00"));
  EXPECT_FALSE(a.lbl_copywrite->text().isEmpty());
  EXPECT_EQ(a.lbl_copywrite->size(), QSize(336, 83));
  EXPECT_EQ(a.xOKButton->text(), QStringLiteral("OK"));
  EXPECT_EQ(a.size(), QSize(380, 301));
  // Without a picture file, the built-in picture shows.
  EXPECT_EQ(shown_picture(), TAboutBox::builtin_picture().toImage());
  save_png(&a, QStringLiteral("about_box.png"));

  // a language pack changes the texts; the button keeps "OK"
  lbl_txt[find_text_row(QStringLiteral("lbl_prod_name"))] = QStringLiteral("Product");
  // Entries found by name; TearDown reloads the table, so these changes do not outlast the test.
  lbl_txt[find_text_row(QStringLiteral("about_form_cap"))] = QStringLiteral("About");
  show_and_close();
  EXPECT_EQ(a.lbl_prod_name->text(), QStringLiteral("Product"));
  EXPECT_EQ(a.windowTitle(), QStringLiteral("About"));
  // The button's text does not come from the table.
  EXPECT_EQ(a.xOKButton->text(), QStringLiteral("OK"));
}

TEST_F(AboutTest, PictureFileLoadsDamagedOneIsIgnoredLoadedOneStays) {
  // a damaged file: no message, the picture stays
  const QImage before = shown_picture();
  {
    QFile f(QStringLiteral("about_ico.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
  }
  dlg_auto_answer answers;
  show_and_close();
  // The unreadable file changes nothing and brings no message.
  EXPECT_EQ(shown_picture(), before);
  EXPECT_TRUE(answers.shown().empty());

  // a good file replaces it
  QImage green(120, 120, QImage::Format_ARGB32);
  green.fill(Qt::green);
  // The damaged file is removed first, so the save writes a fresh file.
  QFile::remove(QStringLiteral("about_ico.png"));
  ASSERT_TRUE(green.save(QStringLiteral("about_ico.png")));
  show_and_close();
  // The middle pixel of the new picture.
  EXPECT_EQ(shown_picture().pixelColor(60, 60), QColor(Qt::green));

  // removed later: the loaded picture stays; damaged again: still stays
  QFile::remove(QStringLiteral("about_ico.png"));
  show_and_close();
  // The loaded picture is kept once its file has gone.
  EXPECT_EQ(shown_picture().pixelColor(60, 60), QColor(Qt::green));
  // load_picture reports failure for a missing file and leaves the picture as it was.
  EXPECT_FALSE(about_box().load_picture(QStringLiteral("missing.png")));
  EXPECT_EQ(shown_picture().pixelColor(60, 60), QColor(Qt::green));
  save_png(&about_box(), QStringLiteral("about_box_custom.png"));
  // Restores the built-in picture for later tests in this run.
  about_box().ProgramIcon->setPixmap(TAboutBox::builtin_picture());
}

// ---------------------------------------------------------------------------
// Bus scan dialog (layout, captions, choosing a row)

TEST_F(DialogsTest, ScanDialogLayoutAndCaptions) {
  Tscan_devices& s = scan_devices();
  EXPECT_EQ(s.objectName(), QStringLiteral("scan_devices"));
  for (const char* name :
       {"grd_devices", "cmb_abort", "cmd_control", "lbl_start_scan", "lbl_stop_scan", "lbl_continue", "stb_status"})
    EXPECT_NE(s.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  EXPECT_EQ(s.windowTitle(), QStringLiteral("Angeschlossene Geräte..."));
  EXPECT_EQ(s.cmb_abort->text(), QStringLiteral("Abbrechen"));
  EXPECT_TRUE(s.lbl_start_scan->isHidden());
  EXPECT_EQ(s.grd_devices->columnCount(), 4);
  EXPECT_EQ(s.stb_panel_0->width(), 300);

  s.set_grd_size();
  // Five rows after sizing.
  EXPECT_EQ(s.grid_row_count(), 5);
  // The inner width: the frame is taken off on both sides.
  const int w = s.grd_devices->width() - 2 * s.grd_devices->frameWidth();
  const int shares[4] = {15, 20, 30, 30};
  // Integer shares of the inner width. For example, 400 pixels give 60, 80, 120 and 120, leaving 5
  // percent unassigned.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.grd_devices->columnWidth(c), w * shares[c] / 100);
  // Back to the title row only, so added devices start at row 1.
  s.set_grid_row_count(1);

  struct Case {
    int addr, stat;
    bool finished;
    const char* button;
    const char* status;
  };
  // A running scan offers "Anhalten..."; stopped, it offers "Scan starten" at address 1 or when
  // finished, and "Scan fortsetzen" anywhere else.
  const Case cases[] = {
      {1, 0, false, "Scan starten", "Aktuelle Adresse: 1"},
      {1, 1, false, "Anhalten...", "Aktuelle Adresse: 1"},
      {2, 0, false, "Scan fortsetzen", "Aktuelle Adresse: 2"},
      {120, 1, false, "Anhalten...", "Aktuelle Adresse: 120"},
      // stopped with address 247 still to ask: not finished yet
      {247, 0, false, "Scan fortsetzen", "Aktuelle Adresse: 247"},
      {247, 0, true, "Scan starten", "Suche abgeschlossen"},
  };
  for (const Case& c : cases) {
    s.curr_addr = c.addr;
    s.curr_stat = c.stat;
    s.scan.finished = c.finished;
    s.set_captions();
    EXPECT_EQ(s.cmd_control->text(), QString::fromUtf8(c.button)) << c.addr << "/" << c.stat;
    EXPECT_EQ(s.stb_panel_0->text(), QString::fromUtf8(c.status));
  }
  const char* titles[4] = {"Adresse", "Ser. Num.", "Tag Num.", "Typ"};
  // Row 0 holds the column titles; grid_cell takes the column first.
  for (int c = 0; c < 4; ++c) EXPECT_EQ(s.grid_cell(c, 0), QString::fromUtf8(titles[c]));

  // pressing the button while a walk runs stops it
  s.curr_addr = 5;
  s.curr_stat = 1;
  s.scan.finished = false;
  // Marks a walk as running without a real bus; the flag is reset by hand afterwards because no
  // walk ends it.
  s.scan.walking = true;
  s.cmd_controlClick();
  s.scan.walking = false;
  EXPECT_EQ(s.curr_stat, 0);
  EXPECT_EQ(s.cmd_control->text(), QStringLiteral("Scan fortsetzen"));

  s.curr_addr = 1;
  s.set_captions();
  // The returned index is the new row: 1 for the first device, below the titles.
  EXPECT_EQ(s.add_device_row(3, QStringLiteral("00012345"), QStringLiteral("TT-101"), QStringLiteral("VAQ21")), 1);
  // A device without serial number or tag still gets a row.
  EXPECT_EQ(s.add_device_row(17, QString(), QString(), QStringLiteral("unknown")), 2);
  EXPECT_EQ(s.grid_cell(0, 2), QStringLiteral("17"));
  save_png(&s, QStringLiteral("scan_devices.png"));
}

TEST_F(DialogsTest, ScanDialogChoosingAndAborting) {
  Tscan_devices& s = scan_devices();
  s.set_grid_row_count(1);
  s.add_device_row(3, QStringLiteral("00012345"), QStringLiteral("TT-101"), QStringLiteral("VAQ21"));
  s.add_device_row(9, QStringLiteral("00054321"), QStringLiteral("PT-7"), QStringLiteral("QOR20"));

  // a double-click without a chosen row does nothing; on a row it closes with result 1
  s.selected_row = 0;
  const int r = while_open(
      [&](QWidget*) {
        s.grd_devices->clearSelection();
        s.grd_devicesDblClick();
        // Without a selected row, the double-click leaves the dialog open.
        EXPECT_TRUE(s.isVisible());
        // Running, so the check after the dialog shows that choosing a device stops the scan.
        s.curr_stat = 1;
        s.grd_devices->selectRow(1);
        s.grd_devicesDblClick();
      },
      [&] { return s.exec(); });
  EXPECT_EQ(r, 1);
  // Grid row 2 is the second device, counting the title row 0.
  EXPECT_EQ(s.selected_row, 2);
  EXPECT_EQ(s.grid_cell(0, s.selected_row), QStringLiteral("9"));
  EXPECT_EQ(s.curr_stat, 0);

  // "Abbrechen" and the close box end with a result other than 1 and stop the walk
  for (bool by_button : {true, false}) {
    // Set running again, so each way of closing has to stop it.
    s.curr_stat = 1;
    const int r2 = while_open(
        [&](QWidget* w) {
          if (by_button)
            click(s.cmb_abort);
          else
            w->close();
        },
        [&] { return s.exec(); });
    EXPECT_NE(r2, 1);
    EXPECT_EQ(s.curr_stat, 0);
  }
}

// ---------------------------------------------------------------------------
// Calibration progress dialog (layout and its timer)

TEST_F(DialogsTest, CalibrationProgressDialog) {
  TCalib_in& c = Calib_in();
  EXPECT_EQ(c.objectName(), QStringLiteral("Calib_in"));
  EXPECT_EQ(c.size(), QSize(334, 102));
  EXPECT_EQ(c.windowTitle(), QStringLiteral("Kalibrierung"));
  EXPECT_EQ(c.lbl_meas_inprog->text(), QStringLiteral("Messung läuft..."));
  EXPECT_TRUE(c.lbl_meas_inprog->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(c.cmd_abort->text(), QStringLiteral("Abbrechen"));
  EXPECT_EQ(c.Timer1->interval(), 500);
  EXPECT_FALSE(c.Timer1->isActive());

  // the abort button ends the run with state 1; the timer runs only while the dialog shows
  cal_state = cal_comm_failed;
  bool active_while_open = false;
  while_open(
      [&](QWidget*) {
        // Read while the dialog is open, for comparison with the state after it closes.
        active_while_open = c.Timer1->isActive();
        save_png(&c, QStringLiteral("calib_in.png"));
        click(c.cmd_abort);
      },
      [&] { return c.exec(); });
  EXPECT_TRUE(active_while_open);
  EXPECT_FALSE(c.Timer1->isActive());
  // The abort button turns the preset failure state into the aborted one.
  EXPECT_EQ(cal_state, cal_aborted);

  // Escape works like the abort button; the close box ends the run as a failed one (text 72)
  for (bool by_close_box : {true, false}) {
    cal_state = cal_comm_failed;  // what a run starts with
    while_open(
        [&](QWidget* w) {
          if (by_close_box)
            w->close();
          else
            press(w, Qt::Key_Escape);
        },
        [&] { return c.exec(); });
    // The close box leaves the failure state in place; Escape sets the aborted one, as the button
    // does.
    EXPECT_EQ(cal_state, by_close_box ? cal_comm_failed : cal_aborted) << by_close_box;
    EXPECT_FALSE(c.Timer1->isActive());
  }
}

}  // namespace
}  // namespace kvl
