/*
 * Runs each desktop test against the real program on a private X server. SetUp checks the tools
 * and the built program, then starts the server in a fresh temporary folder; a test then adds
 * simulated buses, writes the settings file and calls start_program, which launches the program
 * and waits for its main window. Every point clicked comes from reference_window, a copy of the
 * layout built in this process, offset by the main window's client origin, so start_program
 * refuses to go on unless controls look the same in both. Checks compare screen grabs with
 * pictures the reference renders, polled by wait_for until a deadline. On failure TearDown saves a
 * screenshot and the program's output and keeps the folder.
 */
#include "desktop_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/common_data.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "storage/settings.h"
#include "storage/sum_file.h"
#include "test_env.h"

namespace kvl::desktop {

namespace {

// The program under test: $KVL_PROGRAM if set, else the one in the build tree.
std::string program_path() {
  // An empty KVL_PROGRAM counts as unset.
  if (const char* env = std::getenv("KVL_PROGRAM"); env && *env) return env;
  return std::string(KVL_BUILD_DIR) + "/src/ui/korvalis8";
}

// Index of the first dev_tab entry with this name among the kModelCount models, or -1 when none
// matches.
int model_index_named(const std::string& name) {
  for (int i = 0; i < kModelCount; ++i)
    if (name == dev_tab[i].name) return i;
  return -1;
}

// Pictures of the same text differ in well under one percent of their pixels.
constexpr double kInkMatch = 1.0;
// A whole page: a text cursor or a focus frame may differ.
constexpr double kPageMatch = 1.0;
// The same control drawn by the program and by the reference: mean difference per channel.
constexpr double kSameLook = 6.0;

// Keeps letters, digits, '-' and '_' and turns every other byte into '_', so "Suite.Test name"
// becomes "Suite_Test_name" and can stand in a file name.
std::string safe_file_part(const std::string& s) {
  std::string out;
  for (char c : s) out += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and clean-up

void DesktopTest::SetUp() {
  // Each check stops the test before anything is started; desktop_started_ is still false then, so
  // TearDown lets the folder be removed.
  ASSERT_TRUE(tmp_.isValid()) << "no temporary folder";
  const std::string missing = x_desktop::missing_tools();
  ASSERT_TRUE(missing.empty()) << "The desktop tests need a virtual X server, a window manager and X tools: "
                               << missing;
  const std::string prog = program_path();
  ASSERT_EQ(::access(prog.c_str(), X_OK), 0)
      << "the program under test is not built: " << prog << " (build the target korvalis8, or set KVL_PROGRAM)";
  // config becomes XDG_CONFIG_HOME, cwd the program's working folder, home and runtime its HOME
  // and XDG_RUNTIME_DIR, x goes to the X server, and shots takes screenshots unless
  // KVL_SCREENSHOT_DIR is set.
  for (const char* d : {"config/Halvorn/Korvalis8/ports", "cwd", "home", "runtime", "x", "reference", "shots"})
    ASSERT_TRUE(QDir().mkpath(tmp_.path() + QLatin1Char('/') + QLatin1String(d)));
  ::chmod((tmp_.path() + QStringLiteral("/runtime")).toLocal8Bit().constData(), 0700);
  desktop_started_ = true;  // from here on there is something to look at after a failure
  ASSERT_TRUE(x_.start((tmp_.path() + QStringLiteral("/x")).toStdString())) << x_.error();
}

// The failure screenshot and log tail are taken while the X server and program still run; only
// then are the program, the reference, the simulators and the X server stopped, in that order.
void DesktopTest::TearDown() {
  if (HasFailure() && !x_.display().empty()) {
    const std::string shot = snapshot("failure");
    std::cerr << "[desktop] screen at the failure: " << shot << "\n";
    const std::string tail = program_log_tail();
    if (!tail.empty()) std::cerr << "[desktop] the program printed:\n" << tail << "\n";
  }
  program_.stop();
  ref_.reset();
  for (auto& [com, sim] : buses_) sim->stop();
  buses_.clear();
  x_.stop();
  // The folder is kept only for a failure after SetUp got past its early checks.
  if (HasFailure() && desktop_started_) {
    tmp_.setAutoRemove(false);
    std::cerr << "[desktop] files of the failed test kept in " << tmp_.path().toStdString() << "\n";
  }
}

::testing::AssertionResult DesktopTest::add_bus(int com, const std::vector<sim_device>& devices) {
  // The simulator is stored under its COM number only once it has started; on failure nothing is
  // stored and the result from start_sim_on carries the reason.
  auto sim = std::make_unique<test::SimProcess>();
  std::vector<std::string> specs;
  for (const auto& d : devices) specs.push_back(d.spec());
  const QString work = work_dir();
  ::testing::AssertionResult r = test::start_sim_on(*sim, specs, work, com);
  if (r) buses_[com] = std::move(sim);
  return r;
}

::testing::AssertionResult DesktopTest::write_settings(int com, int addr, const std::string& model) {
  // Writes Korvalis_8.cfg into the work folder with the bus number, device address and the model's
  // bit; an unknown model name fails before any file is written.
  const int index = model_index_named(model);
  if (index < 0) return ::testing::AssertionFailure() << "no device model " << model;
  t_common_setup s;
  s.com_num = com;
  s.mod_addr = addr;
  s.dev_mode = model_bit(index);
  s.aout_mode = 0;
  if (!write_sum_file(work_dir() + QStringLiteral("/Korvalis_8.cfg"), settings_payload(s)))
    return ::testing::AssertionFailure() << "cannot write the settings file";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::start_program() {
  // The reference copies the configuration as the program finds it at its start.
  ref_ = std::make_unique<reference_window>();
  std::string why;
  // The reference is built from the configuration folder before the program starts and can change
  // it.
  if (!ref_->build(tmp_.path() + QStringLiteral("/reference"), tmp_.path() + QStringLiteral("/config"), &why))
    return ::testing::AssertionFailure() << why;

  child_spec spec;
  spec.argv = {program_path()};
  spec.env = x_.client_env();
  const std::string dir = tmp_.path().toStdString();
  // These settings are added on top of x_.client_env(), so the program uses the xcb platform and
  // keeps its configuration, home and runtime files inside the test folder.
  spec.env["QT_QPA_PLATFORM"] = "xcb";
  spec.env["XDG_CONFIG_HOME"] = dir + "/config";
  spec.env["HOME"] = dir + "/home";
  spec.env["XDG_RUNTIME_DIR"] = dir + "/runtime";
  // Nothing of a developer's desktop changes the program's look or scale.
  for (const char* v : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                        "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
                        "QT_QPA_GENERIC_PLUGINS", "QT_DEBUG_PLUGINS", "QT_ACCESSIBILITY"})
    spec.env[v] = std::nullopt;
  // Standard output and error are appended to program.log, which program_log_tail reads for
  // failure messages.
  spec.cwd = dir + "/cwd";
  spec.out_file = dir + "/program.log";
  if (!program_.start(spec, &why)) return ::testing::AssertionFailure() << "cannot start the program: " << why;

  // The predicate also returns true once the program has ended, so a crash at start ends the wait
  // at once; only a managed window whose caption begins with "Korvalis-Main" counts, and the
  // checks below tell the two cases apart.
  bool found = wait_for(
      [&] {
        for (const x_window& w : x_.windows_of(program_.pid())) {
          if (!w.override_redirect && caption_of(w).rfind("Korvalis-Main", 0) == 0) {
            main_ = w;
            return true;
          }
        }
        return !program_.running();
      },
      kStartDeadlineMs);
  if (!program_.running())
    return ::testing::AssertionFailure() << "the program ended at its start:\n" << program_log_tail();
  if (!found || main_.id == 0)
    return ::testing::AssertionFailure() << "no main window of the program within " << kStartDeadlineMs / 1000
                                         << " s; screen: " << snapshot("no_main_window");
  // The window manager gives the new window the keyboard.
  if (!wait_for([&] { return x_.active_window() == main_.id; }, kStartDeadlineMs))
    return ::testing::AssertionFailure() << "the main window never became the active window; screen: "
                                         << snapshot("not_active");
  // Its final place and size (the window manager may have moved it once more).
  for (const x_window& w : x_.windows_of(program_.pid()))
    if (w.id == main_.id) main_ = w;
  // The reference is brought to the program's client size, since places computed from it are taken
  // at that size.
  if (!ref_->match_client_size(main_.rect.size(), &why)) return ::testing::AssertionFailure() << why;

  // The reference and the program must agree on the layout, or no place computed from it is
  // worth a click: controls of the connection panel (which stands at the right edge, so it also
  // tells the sizes apart) look the same, pixel for pixel, at the same places in both.
  for (const char* name : {"cmd_read_param", "lbl_com_num", "lbl_app_title"}) {
    // Each control is grabbed every 200 ms for up to 5 s while the program may still be painting;
    // a mean channel distance of kSameLook or more at the end fails the start and saves both
    // pictures as layout_<name>_program.png and layout_<name>_reference.png.
    const QRect r = ref_->rect_of(QString::fromLatin1(name));
    QImage seen;
    const bool same = wait_for(
        [&] {
          seen = screen_part(r);
          return picture_distance(seen, ref_->render(QString::fromLatin1(name))) < kSameLook;
        },
        5000, 200);
    if (!same) {
      const std::string base = shots_dir() + "/layout_" + name;
      seen.save(QString::fromStdString(base + "_program.png"));
      ref_->render(QString::fromLatin1(name)).save(QString::fromStdString(base + "_reference.png"));
      return ::testing::AssertionFailure()
             << "the program's " << name << " is not where the reference window has it (distance "
             << picture_distance(seen, ref_->render(QString::fromLatin1(name))) << "); pictures: " << base
             << "_*.png, screen: " << snapshot("layout_mismatch");
    }
  }
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Places and input

std::optional<QPoint> DesktopTest::control_point(const QString& name) {
  // The reference gives a rectangle in client coordinates; adding the client origin turns its
  // centre into a screen point, and an empty rectangle gives nullopt.
  const QRect r = ref_->rect_of(name);
  if (r.isEmpty()) return std::nullopt;
  return client_origin() + r.center();
}

std::optional<QPoint> DesktopTest::tab_point(const QString& page) {
  const QRect r = ref_->tab_rect(page);
  if (r.isEmpty()) return std::nullopt;
  return client_origin() + r.center();
}

::testing::AssertionResult DesktopTest::click_at(QPoint p, const std::string& what) {
  if (!x_.click(p)) return ::testing::AssertionFailure() << "xdotool could not click " << what;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::click_control(const QString& name) {
  const auto p = control_point(name);
  if (!p) return ::testing::AssertionFailure() << "the reference window shows no " << name.toStdString();
  return click_at(*p, name.toStdString());
}

::testing::AssertionResult DesktopTest::click_tab(const QString& page) {
  const auto p = tab_point(page);
  if (!p) return ::testing::AssertionFailure() << "the reference window shows no tab of " << page.toStdString();
  return click_at(*p, "the tab of " + page.toStdString());
}

::testing::AssertionResult DesktopTest::click_menu(const QString& menu) {
  const QRect r = ref_->menu_title_rect(menu);
  if (r.isEmpty()) return ::testing::AssertionFailure() << "the reference window has no menu " << menu.toStdString();
  return click_at(client_origin() + r.center(), "the menu " + menu.toStdString());
}

::testing::AssertionResult DesktopTest::keys(const std::vector<std::string>& k) {
  if (!x_.key(k)) return ::testing::AssertionFailure() << "xdotool could not send the keys";
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Windows

std::string DesktopTest::caption_of(const x_window& w) {
  // Some toolkit versions append " — <application name>" to every caption.
  const std::string dash = " \xE2\x80\x94 ";
  // Only the text before the first " — " is kept, so "Kalibrierung — name" gives "Kalibrierung"; a
  // title without it is returned whole.
  const auto p = w.title.find(dash);
  return p == std::string::npos ? w.title : w.title.substr(0, p);
}

// Every managed window of the program except the main window counts as a dialog, in the order
// windows_of lists them; windows 1 pixel wide or high are skipped, and before start_program the
// list is empty.
std::vector<x_window> DesktopTest::dialogs() {
  std::vector<x_window> out;
  if (program_.pid() <= 0) return out;
  for (const x_window& w : x_.windows_of(program_.pid()))
    if (!w.override_redirect && w.id != main_.id && w.rect.width() > 1 && w.rect.height() > 1) out.push_back(w);
  return out;
}

// The first override-redirect window of the program larger than 1x1, which is how a menu opened by
// click_menu is found.
std::optional<x_window> DesktopTest::popup() {
  if (program_.pid() <= 0) return std::nullopt;
  for (const x_window& w : x_.windows_of(program_.pid()))
    if (w.override_redirect && w.rect.width() > 1 && w.rect.height() > 1) return w;
  return std::nullopt;
}

// Polls every 100 ms; with several dialogs open it takes the first one windows_of lists, and
// nullopt means none came up before the deadline.
std::optional<x_window> DesktopTest::wait_dialog(int deadline_ms) {
  std::optional<x_window> found;
  wait_for(
      [&] {
        const auto d = dialogs();
        if (!d.empty()) found = d.front();
        return found.has_value();
      },
      deadline_ms, 100);
  return found;
}

std::optional<x_window> DesktopTest::wait_popup(int deadline_ms) {
  std::optional<x_window> found;
  wait_for(
      [&] {
        found = popup();
        return found.has_value();
      },
      deadline_ms, 50);
  return found;
}

bool DesktopTest::wait_no_popup(int deadline_ms) {
  return wait_for([&] { return !popup().has_value(); }, deadline_ms);
}

bool DesktopTest::wait_no_dialog(int deadline_ms) {
  return wait_for([&] { return dialogs().empty(); }, deadline_ms);
}

// The same wait with a deadline of quiet_ms; nullopt means no dialog came up in that time.
std::optional<x_window> DesktopTest::dialog_within(int quiet_ms) { return wait_dialog(quiet_ms); }

::testing::AssertionResult DesktopTest::dialog_shows(const x_window& d, int form_mode, const QString& message) {
  // Error and question forms have their own captions; every other form mode is checked as an
  // information.
  const std::string caption = form_mode == form_error      ? kCaptionError
                              : form_mode == form_question ? kCaptionQuestion
                                                           : kCaptionInfo;
  const reference_window::dialog_look look = ref_->message_dialog(form_mode, QString::fromStdString(caption), message);
  if (caption_of(d) != caption)
    return ::testing::AssertionFailure() << "the dialog is a \"" << caption_of(d) << "\", not a \"" << caption << "\"";
  // The dialog's size must first equal the size of a box the reference lays out for this message;
  // only then are its pixels compared.
  if (d.rect.size() != look.size)
    return ::testing::AssertionFailure() << "the \"" << caption << "\" dialog is " << d.rect.width() << "x"
                                         << d.rect.height() << ", as \"" << message.toStdString() << "\" it would be "
                                         << look.size.width() << "x" << look.size.height();
  double distance = 255;
  wait_for(
      [&] {
        // Only the label area is compared, at the same offset inside the dialog as in the
        // reference, every 200 ms for up to 3 s until the ink distance falls below kInkMatch.
        const QImage seen = screen().copy(QRect(d.rect.topLeft() + look.label_rect.topLeft(), look.label_rect.size()));
        distance = ink_distance(seen, look.label);
        return distance < kInkMatch;
      },
      3000, 200);
  if (distance >= kInkMatch)
    return ::testing::AssertionFailure() << "the dialog's message is not \"" << message.toStdString()
                                         << "\" (picture distance " << distance << ")";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::answer(const x_window& d, bool confirm_question) {
  // Without the keyboard, a click 10 px right of and 5 px below the label's top-left corner
  // activates the dialog; the layout of an empty information box gives that point.
  if (x_.active_window() != d.id) {
    // A click on the message gives the dialog the keyboard and does nothing else.
    const reference_window::dialog_look look = ref_->message_dialog(form_info, QString(), QString());
    x_.click(d.rect.topLeft() + QPoint(look.label_rect.left() + 10, look.label_rect.top() + 5));
    if (!wait_for([&] { return x_.active_window() == d.id; }, 5000))
      return ::testing::AssertionFailure() << "the dialog \"" << d.title << "\" does not get the keyboard";
  }
  // The first button has the focus: OK of an information or error, "Abbrechen" of a question;
  // the confirm button of a question comes next in the tab order.
  const bool question = caption_of(d) == kCaptionQuestion;
  // Tab moves the focus from "Abbrechen" to the confirm button, and Return then presses it; Return
  // alone presses the focused first button.
  if (question && confirm_question) {
    if (!x_.key({"Tab", "Return"})) return ::testing::AssertionFailure() << "xdotool failed";
  } else if (!x_.key({"Return"})) {
    return ::testing::AssertionFailure() << "xdotool failed";
  }
  // Success only once this dialog's id is no longer among dialogs within kDialogDeadlineMs.
  const bool gone = wait_for(
      [&] {
        for (const x_window& w : dialogs())
          if (w.id == d.id) return false;
        return true;
      },
      kDialogDeadlineMs);
  if (!gone) return ::testing::AssertionFailure() << "the dialog \"" << d.title << "\" stays open after Return";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::start_with_device_read_at_full_access(const sim_device& device) {
  // Each step must succeed before the next, and the first failure is returned as it is; the
  // password is entered before the read, and mirror_device then makes the reference show the
  // device's values, so later pictures of fields can match.
  if (auto r = add_bus(3, {device}); !r) return r;
  if (auto r = write_settings(3, device.addr, device.model); !r) return r;
  if (auto r = start_program(); !r) return r;
  if (auto r = enter_password("9387"); !r) return r;
  if (auto r = read_device(); !r) return r;
  std::string why;
  if (!ref_->mirror_device(bus(3), device.addr, &why))
    return ::testing::AssertionFailure() << "the reference does not follow the device: " << why;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DesktopTest::read_device(int* questions, bool confirm_questions) {
  // Handles up to three dialogs. Each question is counted and answered; a declined one ends the
  // read at once as a success. The first dialog that is not a question must be the information
  // kMsgParamsRead and is closed in either case. Three questions in a row are a failure.
  if (questions) *questions = 0;
  if (auto r = click_control(QStringLiteral("cmd_read_param")); !r) return r;
  for (int round = 0; round < 3; ++round) {
    const auto d = wait_dialog();
    if (!d) return ::testing::AssertionFailure() << "no dialog after the read; screen: " << snapshot("read_no_dialog");
    const std::string caption = caption_of(*d);
    if (caption == kCaptionQuestion) {
      if (questions) ++*questions;
      snapshot("read_question");
      if (auto r = answer(*d, confirm_questions); !r) return r;
      if (!confirm_questions) return ::testing::AssertionSuccess();
      continue;
    }
    const auto shows = dialog_shows(*d, form_info, kMsgParamsRead);
    // The screenshot is taken before answer closes the dialog, so it still shows the unexpected
    // message.
    const std::string shot = shows ? std::string() : snapshot("read_unexpected_dialog");
    if (auto r = answer(*d); !r) return r;
    if (!shows)
      return ::testing::AssertionFailure() << "the read ended with: " << shows.message() << "; screen: " << shot;
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the read asks again and again";
}

::testing::AssertionResult DesktopTest::enter_password(const std::string& password) {
  // Down then Return picks the first item of the access menu; the password is typed only once the
  // dialog has the keyboard, so no key reaches the main window, and mirror_password makes the
  // reference follow the same state.
  if (auto r = click_menu(QStringLiteral("menm_access")); !r) return r;
  if (!wait_popup()) return ::testing::AssertionFailure() << "the menu does not open; screen: " << snapshot("no_menu");
  if (auto r = keys({"Down", "Return"}); !r) return r;
  const auto d = wait_dialog();
  if (!d) return ::testing::AssertionFailure() << "no password dialog; screen: " << snapshot("no_password_dialog");
  if (caption_of(*d) != "Passwort eingeben")
    return ::testing::AssertionFailure() << "a \"" << d->title << "\" instead of the password dialog; screen: "
                                         << snapshot("not_password_dialog");
  if (!wait_for([&] { return x_.active_window() == d->id; }, 5000))
    return ::testing::AssertionFailure() << "the password dialog does not get the keyboard";
  if (!x_.type(password) || !x_.key({"Return"})) return ::testing::AssertionFailure() << "xdotool failed";
  if (!wait_no_dialog())
    return ::testing::AssertionFailure() << "the password dialog stays; screen: " << snapshot("password_stays");
  ref_->mirror_password(QString::fromStdString(password));
  return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Pictures

QImage DesktopTest::screen() { return x_.grab_screen(); }

// Grabs the whole screen on each call and crops it to the client rectangle moved by the client
// origin.
QImage DesktopTest::screen_part(const QRect& client_rect) {
  return screen().copy(QRect(client_origin() + client_rect.topLeft(), client_rect.size()));
}

::testing::AssertionResult DesktopTest::shows_text(const QString& name, const QString& want, const QStringList& others,
                                                   int deadline_ms) {
  // Every candidate is rendered into the control by the reference; the check passes only when want
  // is the nearest of all candidates and also below kInkMatch, so a screen nearer to another text
  // fails even if want is also under the limit.
  const QRect r = ref_->rect_of(name);
  if (r.isEmpty()) return ::testing::AssertionFailure() << "the reference window shows no " << name.toStdString();
  QStringList candidates{want};
  candidates << others;
  std::vector<QImage> looks;
  for (const QString& c : candidates) looks.push_back(ref_->render_text(name, c));
  // Only the inside: focus frames and hover shading differ at the border.
  const QRect inner = QRect(QPoint(0, 0), r.size()).adjusted(4, 4, -4, -4);
  // The compared area is 4 px in from each side: for a 100x20 control it is 92x12, starting at
  // (4,4).
  QString nearest;
  double best = 1e9;
  std::map<QString, double> distances;
  const bool seen = wait_for(
      [&] {
        const QImage part = screen_part(r).copy(inner);
        // best is reset on every poll, so a match from an earlier grab cannot count; the distances
        // stay by candidate for the failure message.
        best = 1e9;
        for (std::size_t i = 0; i < looks.size(); ++i) {
          const double d = ink_distance(part, looks[i].copy(inner));
          distances[candidates[static_cast<int>(i)]] = d;
          if (d < best) {
            best = d;
            nearest = candidates[static_cast<int>(i)];
          }
        }
        return nearest == want && best < kInkMatch;
      },
      deadline_ms, 250);
  if (seen) return ::testing::AssertionSuccess();
  // The pictures compared, for a look at why.
  const std::string base = shots_dir() + "/" + safe_file_part(name.toStdString());
  screen_part(r).save(QString::fromStdString(base + "_program.png"));
  for (std::size_t i = 0; i < looks.size(); ++i)
    looks[i].save(QString::fromStdString(base + "_reference_" +
                                         safe_file_part(candidates[static_cast<int>(i)].toStdString()) + ".png"));
  std::ostringstream why;
  why << name.toStdString() << " shows "
      << (best < kInkMatch ? "\"" + nearest.toStdString() + "\"" : "none of the texts") << ", not \""
      << want.toStdString() << "\" (picture distances:";
  for (const auto& [t, d] : distances) why << " \"" << t.toStdString() << "\" " << d;
  why << "); screen: " << snapshot("shows_" + name.toStdString());
  return ::testing::AssertionFailure() << why.str();
}

::testing::AssertionResult DesktopTest::shows_page(const QString& page, int deadline_ms) {
  const QRect r = ref_->rect_of(page);
  if (r.isEmpty()) return ::testing::AssertionFailure() << "the reference window shows no " << page.toStdString();
  const QImage look = ref_->render(page);
  double distance = 100;
  QImage part;
  const bool seen = wait_for(
      [&] {
        part = screen_part(r);
        distance = ink_distance(part, look);
        return distance < kPageMatch;
      },
      deadline_ms, 200);
  if (seen) return ::testing::AssertionSuccess();
  const std::string base = shots_dir() + "/" + safe_file_part(page.toStdString());
  part.save(QString::fromStdString(base + "_program.png"));
  look.save(QString::fromStdString(base + "_reference.png"));
  return ::testing::AssertionFailure() << "the window does not show the page " << page.toStdString()
                                       << " (ink differs in " << distance << " % of it); pictures " << base
                                       << "_*.png, screen: " << snapshot("page_" + page.toStdString());
}

std::string DesktopTest::shots_dir() const {
  // KVL_SCREENSHOT_DIR is created when missing and outlives the test; otherwise shots go into the
  // temporary folder, which is removed after a passing test.
  if (const char* env = std::getenv("KVL_SCREENSHOT_DIR"); env && *env) {
    QDir().mkpath(QString::fromLocal8Bit(env));
    return env;
  }
  return tmp_.path().toStdString() + "/shots";
}

std::string DesktopTest::snapshot(const std::string& label) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "desktop";
  char no[16];
  std::snprintf(no, sizeof no, "%02d", ++shot_no_);
  const std::string path = shots_dir() + "/" + safe_file_part(test) + "_" + no + "_" + safe_file_part(label) + ".png";
  if (!x_.save_screen(path)) return "(no screenshot)";
  return path;
}

// ---------------------------------------------------------------------------------------------
// Waiting, files, logs

bool DesktopTest::wait_for(const std::function<bool()>& cond, int deadline_ms, int poll_ms) {
  // cond is checked before the deadline, so it runs at least once even with a deadline of 0, and a
  // condition that became true during the last pause is still seen.
  const long long end = now_ms() + deadline_ms;
  for (;;) {
    if (cond()) return true;
    if (now_ms() >= end) return false;
    pause_ms(poll_ms);
  }
}

bool DesktopTest::work_file_exists(const QString& name) const {
  return QFileInfo::exists(work_dir() + QLatin1Char('/') + name);
}

// fn 0 keeps every request; any other value keeps only requests with that function code.
std::vector<test::SimLogEntry> DesktopTest::requests(test::SimProcess& sim, int fn) {
  std::vector<test::SimLogEntry> out;
  for (auto& e : sim.log())
    if (fn == 0 || e.fn == fn) out.push_back(e);
  return out;
}

std::string DesktopTest::describe(const std::vector<test::SimLogEntry>& log) {
  if (log.empty()) return "no requests";
  std::ostringstream s;
  for (const auto& e : log) {
    s << "\n    addr " << e.addr << " fn " << e.fn << " start " << e.start << " count " << e.count;
    if (!e.values.empty()) {
      s << " values";
      for (int v : e.values) s << " " << v;
    }
    s << " -> " << e.result;
  }
  return s.str();
}

std::string DesktopTest::program_log_tail() const {
  std::ifstream in(tmp_.path().toStdString() + "/program.log");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the last 3000 characters: a 5000-character log gives characters 2000 to 4999, and a
  // missing log gives an empty string.
  return all.size() > 3000 ? all.substr(all.size() - 3000) : all;
}

}  // namespace kvl::desktop
