#pragma once
// A private X desktop for one test: a virtual X server (Xvfb, on a display number it picks
// itself), a real window manager (openbox), and real input through the X server's test
// extension (xdotool). Windows are found in the X window list (xdotool search, xwininfo);
// pictures come from the screen (import).
//
//   x_desktop x;
//   ASSERT_TRUE(x.start(tmp_dir)) << x.error();
//   x.click({400, 300});
//   x.key({"alt+Down"});
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "child_process.h"

namespace kvl::desktop {

// A top-level X window of a client.
struct x_window {
  unsigned long id = 0;
  std::string title;  // _NET_WM_NAME / WM_NAME as xwininfo shows it
  QRect rect;  // client area in screen coordinates
  bool override_redirect = false;  // pop-up (drop-down list, menu): not managed by the window manager
};

class x_desktop {
 public:
  static constexpr int kScreenWidth = 1600;
  static constexpr int kScreenHeight = 1200;

  x_desktop() = default;
  ~x_desktop() { stop(); }
  x_desktop(const x_desktop&) = delete;
  x_desktop& operator=(const x_desktop&) = delete;

  // The programs this needs (Xvfb, openbox, xdotool, xwininfo, xprop, import), with the Debian
  // packages that bring the missing ones; empty when all are there.
  static std::string missing_tools();

  // Starts the X server and the window manager (whose own files go below `dir`) and waits until
  // the window manager runs. False with error() set when something is missing or does not start.
  bool start(const std::string& dir);
  // Ends the window manager and the X server.
  void stop();
  const std::string& error() const { return error_; }
  // ":N"
  const std::string& display() const { return display_; }

  // The environment changes that put a client on this display.
  env_changes client_env() const;

  // Runs an X tool against this display.
  tool_result tool(std::vector<std::string> argv, int timeout_ms = 10000) const;

  // Visible top-level windows of a process (by _NET_WM_PID).
  std::vector<x_window> windows_of(pid_t pid) const;
  // The window that has the keyboard (_NET_ACTIVE_WINDOW), 0 when none.
  unsigned long active_window() const;

  // Where the pointer is.
  QPoint pointer() const;
  // Real input: pointer moved there, then the left button pressed and released.
  bool click(QPoint screen_pos) const;
  // The same, twice in quick succession: a double-click.
  bool double_click(QPoint screen_pos) const;
  // Pointer moved there and the left button pressed and held; release() lets it go.
  bool press(QPoint screen_pos) const;
  bool release() const;
  // Key presses in X key names ("Return", "alt+Down", "Tab"), one after the other.
  bool key(const std::vector<std::string>& keys) const;
  // Typed text.
  bool type(const std::string& text) const;

  // The whole screen; a null image when it cannot be taken.
  QImage grab_screen() const;
  // The screen saved as PNG.
  bool save_screen(const std::string& path) const;

 private:
  child_process xvfb_;
  child_process wm_;
  bool move_to(QPoint screen_pos) const;

  std::string display_;
  std::string dir_;
  std::string error_;
};

}  // namespace kvl::desktop
