/*
 * Starts child programs for the desktop tests. The path, argument array and environment are built
 * in full before fork, so the child side only rearranges descriptors and calls execve.
 * child_process holds one long-running child's pid and its last wait status: start stops any
 * earlier child first, running polls and reaps it, and stop escalates from SIGTERM to SIGKILL
 * after a grace period. run_tool instead runs a short program to its end, draining its standard
 * output and error through two pipes until both close or a deadline passes.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

extern char** environ;

namespace kvl::desktop {

namespace {

// Everything the child needs is built before fork: after it, only async-signal-safe calls.
struct prepared {
  std::string path;
  std::vector<std::string> args;
  std::vector<std::string> env;
  std::vector<char*> argv_p;
  std::vector<char*> env_p;

  // The char* arrays point into the strings of args and env, so this must run after those vectors
  // are filled, and they must not change afterwards; each array ends with the nullptr that execve
  // needs.
  void finish() {
    for (auto& s : args) argv_p.push_back(s.data());
    argv_p.push_back(nullptr);
    for (auto& s : env) env_p.push_back(s.data());
    env_p.push_back(nullptr);
  }
};

// Keeps every inherited variable whose key is not named in changes, then appends the named ones
// that have a value. With PATH=/bin, HOME=/root and DISPLAY=:0 inherited and changes {DISPLAY:
// nullopt, HOME: "/tmp/h"}, the result is PATH=/bin, HOME=/tmp/h.
std::vector<std::string> make_env(const env_changes& changes) {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) {
    const std::string kv = *e;
    const std::string key = kv.substr(0, kv.find('='));
    if (changes.count(key) == 0) out.push_back(kv);
  }
  for (const auto& [k, v] : changes)
    if (v) out.push_back(k + "=" + *v);
  return out;
}

bool prepare(const std::vector<std::string>& argv, const env_changes& env, prepared& p, std::string* why) {
  if (argv.empty()) {
    if (why) *why = "no program given";
    return false;
  }
  // A name with a slash is used as given, relative to the current folder; a bare name such as
  // "xdotool" becomes its first executable match in PATH.
  p.path = argv[0].find('/') == std::string::npos ? find_in_path(argv[0]) : argv[0];
  if (p.path.empty() || ::access(p.path.c_str(), X_OK) != 0) {
    if (why) *why = "program not found or not executable: " + argv[0];
    return false;
  }
  p.args = argv;
  p.env = make_env(env);
  p.finish();
  return true;
}

// In the child, between fork and exec.
[[noreturn]] void exec_child(const prepared& p, pid_t parent, const std::string& cwd, int out_fd, int err_fd,
                             int keep_fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test program
  // The parent-death signal does not fire if the parent died before prctl ran; comparing getppid
  // with the pid recorded before fork catches that case, and the child leaves with 126.
  if (::getppid() != parent) _exit(126);
  ::setpgid(0, 0);  // its own group: a signal to the test's terminal does not reach it twice
  const int devnull = ::open("/dev/null", O_RDWR);
  if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
  ::dup2(out_fd >= 0 ? out_fd : devnull, STDOUT_FILENO);
  ::dup2(err_fd >= 0 ? err_fd : devnull, STDERR_FILENO);
  // Descriptors opened here carry FD_CLOEXEC; clearing the flag on keep_fd lets that one
  // descriptor survive execve.
  if (keep_fd >= 0) {
    const int flags = ::fcntl(keep_fd, F_GETFD);
    if (flags >= 0) ::fcntl(keep_fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) _exit(126);
  ::execve(p.path.c_str(), p.argv_p.data(), p.env_p.data());
  _exit(127);
}

}  // namespace

long long now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_ms(int ms) {
  // 1500 ms becomes 1 s and 500000000 ns; on EINTR nanosleep writes the time still left back into
  // ts, so the loop sleeps only the remainder.
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Empty PATH entries are skipped, and with no PATH a fixed list is searched; a match must be a
// regular executable file, so a folder of that name is passed over.
std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream in(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(in, dir, ':')) {
    if (dir.empty()) continue;
    const std::string full = dir + "/" + name;
    struct stat st {};
    if (::stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

bool child_process::start(const child_spec& spec, std::string* why) {
  stop();
  prepared p;
  if (!prepare(spec.argv, spec.env, p, why)) return false;
  int out_fd = -1;
  if (!spec.out_file.empty()) {
    out_fd = ::open(spec.out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out_fd < 0) {
      if (why) *why = "cannot open " + spec.out_file + ": " + std::strerror(errno);
      return false;
    }
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(p, parent, spec.cwd, out_fd, out_fd, spec.keep_fd);
  if (out_fd >= 0) ::close(out_fd);
  if (pid < 0) {
    if (why) *why = std::string("fork failed: ") + std::strerror(errno);
    return false;
  }
  pid_ = pid;
  status_.reset();
  return true;
}

// WNOHANG makes this a non-blocking check where 0 means still running; any other result clears
// pid_, so later calls return false at once, and the status is kept only when this pid was really
// reaped.
bool child_process::running() {
  if (pid_ <= 0) return false;
  int st = 0;
  const pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) status_ = st;
  pid_ = -1;
  return false;
}

// Polls every 10 ms; with the default 2000 ms a child ignoring SIGTERM gets SIGKILL after about
// two seconds, and the blocking waitpid that follows cannot hang for long because SIGKILL cannot
// be caught.
void child_process::stop(int grace_ms) {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const long long end = now_ms() + grace_ms;
  while (running()) {
    if (now_ms() > end) {
      ::kill(pid_, SIGKILL);
      int st = 0;
      if (::waitpid(pid_, &st, 0) == pid_) status_ = st;
      pid_ = -1;
      return;
    }
    pause_ms(10);
  }
}

tool_result run_tool(const std::vector<std::string>& argv, const env_changes& env, int timeout_ms) {
  tool_result r;
  prepared p;
  std::string why;
  if (!prepare(argv, env, p, &why)) {
    r.err = why;
    return r;
  }
  int out_pipe[2], err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return r;
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return r;
  }
  const pid_t parent = ::getpid();
  // Right after fork the parent closes both write ends; while it held them, read would never
  // report end of file.
  const pid_t pid = ::fork();
  if (pid == 0) exec_child(p, parent, {}, out_pipe[1], err_pipe[1], -1);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid < 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return r;
  }
  const long long end = now_ms() + timeout_ms;
  bool killed = false;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  // Ends when both pipes have hit end of file or an error; the time left is recomputed each round,
  // so with 10000 ms a tool still writing after ten seconds is killed.
  while (open_fds > 0) {
    const long long left = end - now_ms();
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    const int rc = ::poll(fds, 2, static_cast<int>(left));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[8192];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int st = 0;
  ::waitpid(pid, &st, 0);
  // -2 marks the deadline kill; a tool ended by a signal keeps the default -1, and a normal exit
  // gives its exit status.
  if (killed)
    r.exit_code = -2;
  else if (WIFEXITED(st))
    r.exit_code = WEXITSTATUS(st);
  return r;
}

}  // namespace kvl::desktop
