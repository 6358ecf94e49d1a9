/*
 * Runs a private X display for tests: start() launches Xvfb, learns its display number through a
 * pipe, then starts openbox with a private home and waits until the root window shows a window
 * manager. Every later query and input runs an external X program through tool(), which puts
 * client_env() around it, so start() must have succeeded first. windows_of() lists a process's
 * windows with xdotool search and then parses each window's xwininfo text. stop() ends both
 * children and clears the display name.
 */
#include "x_desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kvl::desktop {

namespace {

// A program looked up on PATH and the package named for it when it is missing.
struct needed_tool {
  const char* program;
  const char* package;
};

// xwininfo and xprop share x11-utils, which missing_tools() names only once.
constexpr needed_tool kTools[] = {
    {"Xvfb", "xvfb"},          {"openbox", "openbox"}, {"xdotool", "xdotool"},
    {"xwininfo", "x11-utils"}, {"xprop", "x11-utils"}, {"import", "imagemagick"},
};

// The value after "key:" on a line of xwininfo's output.
bool field_after(const std::string& text, const std::string& key, std::string& value) {
  // Takes the first match anywhere in the text; the value runs to the line end with leading blanks
  // and tabs stripped. Example: "  Width: 640\n" with key "Width:" gives "640".
  const auto p = text.find(key);
  if (p == std::string::npos) return false;
  const auto start = p + key.size();
  const auto end = text.find('\n', start);
  value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  const auto first = value.find_first_not_of(" \t");
  value = first == std::string::npos ? std::string() : value.substr(first);
  return true;
}

int int_after(const std::string& text, const std::string& key) {
  std::string v;
  // 0 when the key is absent or the value is not a number.
  return field_after(text, key, v) ? std::atoi(v.c_str()) : 0;
}

// Reads the display number Xvfb writes to -displayfd once it accepts clients.
std::string read_display_number(int fd, int timeout_ms) {
  std::string got;
  const long long end = now_ms() + timeout_ms;
  for (;;) {
    // Collects reads until a newline; the text before it is the number.
    if (got.find('\n') != std::string::npos) return got.substr(0, got.find('\n'));
    const long long left = end - now_ms();
    if (left <= 0) return {};
    pollfd p{fd, POLLIN, 0};
    // Waits only for the time left, recomputed after each EINTR retry.
    const int rc = ::poll(&p, 1, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return {};
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A closed write end (n == 0) or a read error ends the wait at once.
    if (n <= 0) return {};
    got.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

// Example: with xwininfo and xprop both absent this gives "missing xwininfo, xprop (Debian
// packages: x11-utils; …)".
std::string x_desktop::missing_tools() {
  std::string programs, packages;
  for (const auto& t : kTools) {
    if (!find_in_path(t.program).empty()) continue;
    programs += std::string(programs.empty() ? "" : ", ") + t.program;
    if (packages.find(t.package) == std::string::npos) packages += std::string(" ") + t.package;
  }
  if (programs.empty()) return {};
  return "missing " + programs + " (Debian packages:" + packages + "; scripts/setup.sh installs them)";
}

bool x_desktop::start(const std::string& dir) {
  // A second start() first ends any server and window manager still running.
  stop();
  error_.clear();
  if (const std::string m = missing_tools(); !m.empty()) {
    error_ = m;
    return false;
  }
  dir_ = dir;
  std::filesystem::create_directories(dir_ + "/wm/config");

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return false;
  }
  child_spec xs;
  const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
  // The pipe's write end is named on -displayfd, so Xvfb writes its display number there.
  xs.argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen};
  xs.argv.insert(xs.argv.end(), {"-dpi", "96", "-nolisten", "tcp", "-noreset"});
  xs.out_file = dir_ + "/xvfb.log";
  xs.keep_fd = fds[1];
  std::string why;
  const bool started = xvfb_.start(xs, &why);
  ::close(fds[1]);
  if (!started) {
    ::close(fds[0]);
    error_ = "Xvfb: " + why;
    return false;
  }
  const std::string number = read_display_number(fds[0], 20000);
  ::close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb did not report a display within 20 s (see " + xs.out_file + ")";
    stop();
    return false;
  }
  // A reported "1" gives the display ":1".
  display_ = ":" + number;

  // The window manager with its own (empty) configuration folder: the system's defaults apply,
  // never a developer's own settings.
  child_spec wm;
  wm.argv = {"openbox", "--sm-disable"};
  wm.env = client_env();
  wm.env["HOME"] = dir_ + "/wm";
  wm.env["XDG_CONFIG_HOME"] = dir_ + "/wm/config";
  wm.out_file = dir_ + "/openbox.log";
  if (!wm_.start(wm, &why)) {
    error_ = "openbox: " + why;
    stop();
    return false;
  }
  // Polls xprop until openbox has set _NET_SUPPORTING_WM_CHECK on the root; an exited openbox
  // stops the wait early.
  const long long end = now_ms() + 20000;
  while (now_ms() < end) {
    const tool_result r = tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5000);
    if (r.ok() && r.out.find("window id") != std::string::npos) return true;
    if (!wm_.running()) break;
    pause_ms(50);
  }
  error_ = "openbox did not take over the display " + display_ + " (see " + wm.out_file + ")";
  stop();
  return false;
}

void x_desktop::stop() {
  wm_.stop();
  xvfb_.stop();
  display_.clear();
}

env_changes x_desktop::client_env() const {
  return {{"DISPLAY", display_}, {"XAUTHORITY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
}

tool_result x_desktop::tool(std::vector<std::string> argv, int timeout_ms) const {
  return run_tool(argv, client_env(), timeout_ms);
}

std::vector<x_window> x_desktop::windows_of(pid_t pid) const {
  std::vector<x_window> out;
  // Window ids come one per line and are read as decimal numbers.
  const tool_result ids = tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)});
  std::istringstream in(ids.out);
  unsigned long id = 0;
  while (in >> id) {
    const tool_result info = tool({"xwininfo", "-id", std::to_string(id)});
    if (!info.ok()) continue;  // gone meanwhile
    std::string state;
    // Windows that are not viewable, such as unmapped ones, are left out.
    if (!field_after(info.out, "Map State:", state) || state != "IsViewable") continue;
    x_window w;
    w.id = id;
    const auto q1 = info.out.find('"');
    // The title ends at a quote followed by a line end, so quotes inside a title are kept.
    const auto q2 = info.out.find("\"\n", q1 == std::string::npos ? 0 : q1 + 1);
    if (q1 != std::string::npos && q2 != std::string::npos) w.title = info.out.substr(q1 + 1, q2 - q1 - 1);
    // A field xwininfo did not print yields 0 in the rectangle.
    w.rect = QRect(int_after(info.out, "Absolute upper-left X:"), int_after(info.out, "Absolute upper-left Y:"),
                   int_after(info.out, "Width:"), int_after(info.out, "Height:"));
    std::string redirect;
    w.override_redirect = field_after(info.out, "Override Redirect State:", redirect) && redirect == "yes";
    out.push_back(w);
  }
  return out;
}

unsigned long x_desktop::active_window() const {
  const tool_result r = tool({"xdotool", "getactivewindow"});
  // A failing xdotool, as when no window is active, also gives 0.
  return r.ok() ? std::strtoul(r.out.c_str(), nullptr, 10) : 0;
}

QPoint x_desktop::pointer() const {
  // "x:123 y:456 screen:0 window:789"
  const tool_result r = tool({"xdotool", "getmouselocation"});
  int x = -1, y = -1;
  // Stays (-1, -1) when the tool fails or its output does not parse.
  if (r.ok()) std::sscanf(r.out.c_str(), "x:%d y:%d", &x, &y);
  return {x, y};
}

bool x_desktop::move_to(QPoint p) const {
  // "mousemove --sync" waits for a motion event, which never comes when the pointer is there
  // already; so: move, then see it arrive.
  if (pointer() == p) return true;
  if (!tool({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y())}).ok()) return false;
  const long long end = now_ms() + 5000;
  // Checks every 10 ms for up to 5 s that the pointer has arrived.
  while (pointer() != p) {
    if (now_ms() > end) return false;
    pause_ms(10);
  }
  return true;
}

bool x_desktop::click(QPoint p) const { return move_to(p) && tool({"xdotool", "click", "1"}).ok(); }

bool x_desktop::double_click(QPoint p) const {
  // Two clicks 80 ms apart, close enough to count as a double-click.
  return move_to(p) && tool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).ok();
}

bool x_desktop::press(QPoint p) const { return move_to(p) && tool({"xdotool", "mousedown", "1"}).ok(); }

bool x_desktop::release() const { return tool({"xdotool", "mouseup", "1"}).ok(); }

bool x_desktop::key(const std::vector<std::string>& keys) const {
  // 60 ms between keys so the client can handle each one in turn.
  std::vector<std::string> argv{"xdotool", "key", "--delay", "60"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  return tool(argv).ok();
}

bool x_desktop::type(const std::string& text) const { return tool({"xdotool", "type", "--delay", "60", text}).ok(); }

QImage x_desktop::grab_screen() const {
  // PPM on standard output, decoded in memory; a failed decode also gives a null image.
  const tool_result r = tool({"import", "-window", "root", "ppm:-"}, 20000);
  if (!r.ok()) return {};
  return QImage::fromData(QByteArray(r.out.data(), static_cast<qsizetype>(r.out.size())), "PPM")
      .convertToFormat(QImage::Format_RGB32);
}

bool x_desktop::save_screen(const std::string& path) const {
  // import picks the file format from the path's extension.
  return tool({"import", "-window", "root", path}, 20000).ok();
}

}  // namespace kvl::desktop
