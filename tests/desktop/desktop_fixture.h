#pragma once
// The real program (korvalis8) on a private X desktop, with simulated buses on its ports, driven
// by real input events. Every test gets its own temporary folder with:
//
//   config/Halvorn/Korvalis8/   the program's work directory (XDG_CONFIG_HOME=config): the
//                               settings file and ports/COM<n> links to the simulators' lines
//   cwd/                        the program's current directory (no language pack, no pictures)
//   home/, runtime/             HOME and XDG_RUNTIME_DIR of the program
//   x/                          Xvfb and openbox logs
//   reference/                  the offscreen reference window's own folders
//   shots/                      screenshots (or $KVL_SCREENSHOT_DIR)
//   program.log                 what the program printed
//
// The folder goes away after a passing test and stays (its path is printed) after a failing
// one. All processes (X server, window manager, simulators, program) end with the test, and
// with the test program if it dies.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "reference_window.h"
#include "sim_process.h"
#include "x_desktop.h"

namespace kvl::desktop {

// Captions of the message dialog (information, error, question) as the user reads them.
inline const std::string kCaptionInfo = "Information";
inline const std::string kCaptionError = "Fehler";
inline const std::string kCaptionQuestion = "Frage";
// Messages the scenarios look for.
inline const QString kMsgParamsRead = QStringLiteral("Parameter ausgelesen");

// A simulated device: "addr=1,model=VAQ21,serial=11111111" and the like (tools/kvl_sim).
struct sim_device {
  int addr;
  std::string model;
  std::string serial;
  std::string spec() const { return "addr=" + std::to_string(addr) + ",model=" + model + ",serial=" + serial; }
};

class DesktopTest : public ::testing::Test {
 protected:
  // Generous deadlines: the machine may be busy with other builds and tests.
  static constexpr int kStartDeadlineMs = 30000;
  static constexpr int kDialogDeadlineMs = 20000;
  static constexpr int kSettleMs = 800;  // time the program gets to show an effect that must not come
  static constexpr int kPageQuietMs = 400;  // the same after the clicks on one of many pages

  void SetUp() override;
  void TearDown() override;

  // --- set-up -----------------------------------------------------------------------------
  // A simulated bus on port COM<com> with these devices.
  ::testing::AssertionResult add_bus(int com, const std::vector<sim_device>& devices);
  test::SimProcess& bus(int com) { return *buses_.at(com); }
  // The settings file the program starts with: port, address, device model (by name).
  ::testing::AssertionResult write_settings(int com, int addr, const std::string& model);
  // Starts the program, waits for its main window and builds the reference at its size.
  ::testing::AssertionResult start_program();

  // --- places -----------------------------------------------------------------------------
  // Screen position of a control's centre (by objectName), of a page's tab, of a menu title.
  std::optional<QPoint> control_point(const QString& name);
  std::optional<QPoint> tab_point(const QString& page);
  QPoint client_origin() const { return main_.rect.topLeft(); }

  // --- input ------------------------------------------------------------------------------
  ::testing::AssertionResult click_control(const QString& name);
  ::testing::AssertionResult click_tab(const QString& page);
  ::testing::AssertionResult click_menu(const QString& menu);
  ::testing::AssertionResult click_at(QPoint screen_pos, const std::string& what);
  ::testing::AssertionResult keys(const std::vector<std::string>& k);

  // --- windows ----------------------------------------------------------------------------
  // The program's visible dialogs (managed top-level windows other than the main window).
  std::vector<x_window> dialogs();
  // The program's open pop-up (drop-down list or menu), if any.
  std::optional<x_window> popup();
  // Waits for a dialog / pop-up to appear or all of them to go.
  std::optional<x_window> wait_dialog(int deadline_ms = kDialogDeadlineMs);
  std::optional<x_window> wait_popup(int deadline_ms = kDialogDeadlineMs);
  bool wait_no_popup(int deadline_ms = kDialogDeadlineMs);
  bool wait_no_dialog(int deadline_ms = kDialogDeadlineMs);
  // A dialog that shows up within `quiet_ms`, else nothing.
  std::optional<x_window> dialog_within(int quiet_ms);
  // The caption of a dialog without the application name a toolkit may append.
  static std::string caption_of(const x_window& w);
  // Does the dialog show this message (picture of the message label against the reference's)?
  ::testing::AssertionResult dialog_shows(const x_window& d, int form_mode, const QString& message);
  // Answers a dialog by keyboard: OK of an information or error, "OK" (confirm) or "Abbrechen"
  // (cancel) of a question. The dialog gets the keyboard first (click on its message) if it does
  // not have it. Waits until it has gone.
  ::testing::AssertionResult answer(const x_window& d, bool confirm_question = false);
  // Clicks the read button and answers what comes: the information "Parameter ausgelesen" is
  // expected; a question "discard changes?" is confirmed (or refused) and reported in `questions`.
  ::testing::AssertionResult read_device(int* questions = nullptr, bool confirm_questions = true);

  // A bus on COM3 with `device` alone, the program started on it, full access entered (the
  // level-2 password) and the device read; the reference mirrors the device. What the
  // calibration pages need.
  ::testing::AssertionResult start_with_device_read_at_full_access(const sim_device& device);

  // The access level of a password, entered as a user does: menu "Zugriffsrechte" ->
  // "Passwort eingeben" (first item, by keyboard), the password typed, Return.
  ::testing::AssertionResult enter_password(const std::string& password);

  // --- pictures ---------------------------------------------------------------------------
  QImage screen();
  // The part of the screen where a control of the main window is.
  QImage screen_part(const QRect& client_rect);
  // Which of these texts a combo box or label of the main window shows (the nearest picture of
  // the reference); waits up to `deadline_ms` for `want` and reports the nearest one otherwise.
  ::testing::AssertionResult shows_text(const QString& name, const QString& want, const QStringList& others,
                                        int deadline_ms = 10000);
  // Waits until the screen shows this page (tab_...) of the main window as the reference draws it.
  ::testing::AssertionResult shows_page(const QString& page, int deadline_ms = 10000);
  // Saves a screenshot (shots folder) and returns its path.
  std::string snapshot(const std::string& label);

  // --- waiting ----------------------------------------------------------------------------
  static bool wait_for(const std::function<bool()>& cond, int deadline_ms, int poll_ms = 50);

  // --- files and logs ---------------------------------------------------------------------
  QString work_dir() const { return tmp_.path() + QStringLiteral("/config/Halvorn/Korvalis8"); }
  bool work_file_exists(const QString& name) const;
  // Requests of function `fn` in a simulator's log since it was last cleared.
  static std::vector<test::SimLogEntry> requests(test::SimProcess& sim, int fn = 0);
  static std::string describe(const std::vector<test::SimLogEntry>& log);

  x_desktop x_;
  child_process program_;
  x_window main_;
  std::unique_ptr<reference_window> ref_;
  std::map<int, std::unique_ptr<test::SimProcess>> buses_;

 private:
  std::string shots_dir() const;
  std::string program_log_tail() const;

  QTemporaryDir tmp_{QDir::tempPath() + QStringLiteral("/kvl_desktop_XXXXXX")};
  int shot_no_ = 0;
  bool desktop_started_ = false;
};

}  // namespace kvl::desktop
