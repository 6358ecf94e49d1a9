#pragma once
// Processes a desktop test starts: the X server, the window manager, the program under test, and
// the short-lived X tools (xdotool, xwininfo, import). Every child dies with the test program
// (parent-death signal), so a crashed or killed test leaves no process behind.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvl::desktop {

// Environment of a child: the test program's own, with these variables set (a value of
// std::nullopt removes the variable).
using env_changes = std::map<std::string, std::optional<std::string>>;

struct child_spec {
  std::vector<std::string> argv;  // argv[0] is looked up in PATH when it has no "/"
  env_changes env;
  std::string cwd;  // empty: the test program's
  std::string out_file;  // standard output and error go here (appended); empty: /dev/null
  int keep_fd = -1;  // one descriptor of the test program the child keeps (for -displayfd)
};

// A long-running child. Ends with the object: SIGTERM, then SIGKILL when it does not go.
class child_process {
 public:
  child_process() = default;
  ~child_process() { stop(); }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  // False with the reason when the program cannot be started (not found, fork failed).
  bool start(const child_spec& spec, std::string* why = nullptr);
  // SIGTERM, up to `grace_ms` for it to end, then SIGKILL; always reaps it.
  void stop(int grace_ms = 2000);
  // Still running (reaps it when it has ended).
  bool running();
  pid_t pid() const { return pid_; }
  // Exit status as waitpid reported it, once it has ended.
  std::optional<int> status() const { return status_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct tool_result {
  int exit_code = -1;  // -1: did not start or ended by a signal; -2: killed at the deadline
  std::string out;  // standard output
  std::string err;  // standard error
  bool ok() const { return exit_code == 0; }
};

// Runs a tool to its end (killed after `timeout_ms`) and collects its output.
tool_result run_tool(const std::vector<std::string>& argv, const env_changes& env, int timeout_ms = 10000);

// Full path of a program found in PATH, empty when there is none.
std::string find_in_path(const std::string& name);

// Milliseconds of a monotonic clock.
long long now_ms();
// Sleeps (a poll interval, never a wait for a condition on its own).
void pause_ms(int ms);

}  // namespace kvl::desktop
