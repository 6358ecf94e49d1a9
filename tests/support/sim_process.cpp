/*
 * Starts the simulator binary as a child process, reads its standard output until a READY line
 * reports the pseudo-terminal and gateway endpoints, then connects to its Unix control socket in a
 * private temporary folder. Each command is one written line answered by one line, and log() reads
 * extra lines after its answer. Both descriptors keep their own buffer, so bytes read past one
 * line are kept for the next read_line call. stop() undoes all state, and start() calls it first,
 * so one object can be started again.
 */
#include "sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

namespace kvl::test {

namespace {

// Monotonic time, so changes to the wall clock cannot stretch or cut the time-outs.
std::int64_t mono_ms() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Every whitespace-separated token counts as a field, unknown keys included; a token without '='
// rejects the whole line. For example, "seq=3 t=12 addr=1 fn=16 start=0 count=2 values=5,7
// result=ok" gives 8 fields and values {5,7}.
bool parse_entry(const std::string& line, SimLogEntry& e) {
  std::istringstream in(line);
  std::string tok;
  int fields = 0;
  while (in >> tok) {
    const auto eq = tok.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = tok.substr(0, eq);
    const std::string val = tok.substr(eq + 1);
    if (key == "result") {
      e.result = val;
    } else if (key == "values") {
      std::istringstream vs(val);
      std::string item;
      while (std::getline(vs, item, ',')) e.values.push_back(std::atoi(item.c_str()));
    } else if (key == "via") {
      e.via = val;
    } else if (key == "t") {
      e.t_ms = std::atoll(val.c_str());
    } else {
      const int v = std::atoi(val.c_str());
      if (key == "seq")
        e.seq = v;
      else if (key == "addr")
        e.addr = v;
      else if (key == "fn")
        e.fn = v;
      else if (key == "start")
        e.start = v;
      else if (key == "count")
        e.count = v;
    }
    ++fields;
  }
  return fields >= 7;
}

// "127.0.0.1:40123" or "[::1]:40123".
SimEndpoint parse_endpoint(const std::string& text) {
  SimEndpoint ep;
  // rfind keeps the colons of an IPv6 host: "[::1]:40123" gives host "::1" and port 40123. Text
  // without a colon gives an empty host and port 0.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return ep;
  ep.host = text.substr(0, colon);
  if (ep.host.size() >= 2 && ep.host.front() == '[' && ep.host.back() == ']')
    ep.host = ep.host.substr(1, ep.host.size() - 2);
  ep.port = std::atoi(text.c_str() + colon + 1);
  return ep;
}

}  // namespace

std::string SimProcess::binary_path() {
  if (const char* env = std::getenv("KVL_SIM"); env && *env) return env;
  return std::string(KVL_BUILD_DIR) + "/tools/kvl_sim/kvl_simulator";
}

SimProcess::~SimProcess() { stop(); }

// Returns a line without its '\n' and leaves the rest of the buffer for later calls. The time-out
// covers all reads for this one line. It is false on a time-out, end of file or a read error.
bool SimProcess::read_line(int fd, std::string& buf, std::string& line, int timeout_ms) {
  const std::int64_t end = mono_ms() + timeout_ms;
  for (;;) {
    const auto p = buf.find('\n');
    if (p != std::string::npos) {
      line = buf.substr(0, p);
      buf.erase(0, p + 1);
      return true;
    }
    const std::int64_t left = end - mono_ms();
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int rc = ::poll(&pfd, 1, static_cast<int>(left));
    // A poll cut short by a signal is retried until the deadline.
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    char tmp[4096];
    const ssize_t n = ::read(fd, tmp, sizeof tmp);
    if (n <= 0) return false;
    buf.append(tmp, static_cast<std::size_t>(n));
  }
}

bool SimProcess::start(const std::vector<std::string>& args, const SimGateways& gateways, std::string* error) {
  std::vector<std::string> all = args;
  // Port 0 lets the simulator bind a free port, which it then reports in its READY line.
  if (gateways.tcp_rtu) all.insert(all.end(), {"--tcp-rtu", "127.0.0.1:0"});
  if (gateways.mbtcp) all.insert(all.end(), {"--tcp-mbtcp", "127.0.0.1:0"});
  if (gateways.timeout_ms > 0) all.insert(all.end(), {"--gateway-timeout", std::to_string(gateways.timeout_ms)});
  return start(all, error);
}

bool SimProcess::start(const std::vector<std::string>& args, std::string* error) {
  stop();
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    stop();
    return false;
  };
  char tmpl[] = "/tmp/kvl_sim_XXXXXX";
  // mkdtemp replaces the XXXXXX in tmpl in place.
  if (!mkdtemp(tmpl)) return fail("mkdtemp failed");
  dir_ = tmpl;
  const std::string sock = dir_ + "/control";

  int out_pipe[2];
  // O_CLOEXEC keeps both pipe ends from leaking into the exec'd program. dup2 onto standard output
  // clears that flag on the copy.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return fail("pipe failed");
  std::vector<std::string> argv_s{binary_path(), "--control", sock};
  argv_s.insert(argv_s.end(), args.begin(), args.end());

  // Taken before fork: if the parent already died before prctl took effect, the child sees a
  // different parent and leaves at once.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return fail("fork failed");
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test program
    if (::getppid() != parent) _exit(1);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    std::vector<char*> argv;
    for (auto& s : argv_s) argv.push_back(s.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. Closing standard output then makes read_line see end of file,
    // so start() fails quickly instead of waiting.
    _exit(127);
  }
  ::close(out_pipe[1]);
  pid_ = pid;
  out_fd_ = out_pipe[0];

  std::string line;
  // Output lines before READY are skipped. The 5-second limit applies to each line, not to the
  // whole wait.
  while (read_line(out_fd_, out_buf_, line, 5000)) {
    if (line.rfind("READY ", 0) != 0) continue;
    std::istringstream in(line.substr(6));
    std::string tok;
    while (in >> tok) {
      if (tok.rfind("pty=", 0) == 0) pty_path_ = tok.substr(4);
      if (tok.rfind("tcp-rtu=", 0) == 0) tcp_rtu_ = parse_endpoint(tok.substr(8));
      if (tok.rfind("mbtcp=", 0) == 0) mbtcp_ = parse_endpoint(tok.substr(6));
    }
    // The socket is connected only after READY, when the simulator has created it.
    if (!connect_control()) return fail("cannot connect to the control socket " + sock);
    return true;
  }
  return fail("the simulator " + binary_path() + " did not get ready (wrong arguments, or not built?)");
}

bool SimProcess::connect_control() {
  ctl_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  const std::string path = dir_ + "/control";
  // sa was zeroed and the copy leaves the last byte alone, so the path stays terminated.
  std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
  return ctl_fd_ >= 0 && ::connect(ctl_fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

void SimProcess::stop() {
  // Prefers a "quit" over the control socket and falls back to SIGTERM only when no socket is
  // connected.
  if (pid_ > 0) {
    if (ctl_fd_ >= 0) {
      const std::string q = "quit\n";
      (void)!::write(ctl_fd_, q.data(), q.size());
    } else {
      ::kill(pid_, SIGTERM);
    }
    int status = 0;
    const std::int64_t end = mono_ms() + 1000;
    // Checks every 2 ms for up to one second, then kills the child and waits for it, so no zombie
    // remains.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (mono_ms() > end) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      ::usleep(2000);
    }
    pid_ = -1;
  }
  if (ctl_fd_ >= 0) ::close(ctl_fd_);
  if (out_fd_ >= 0) ::close(out_fd_);
  ctl_fd_ = out_fd_ = -1;
  out_buf_.clear();
  ctl_buf_.clear();
  pty_path_.clear();
  tcp_rtu_ = mbtcp_ = SimEndpoint{};
  // Only the control socket file is removed before rmdir; any other file in the folder would make
  // rmdir fail.
  if (!dir_.empty()) {
    ::unlink((dir_ + "/control").c_str());
    ::rmdir(dir_.c_str());
    dir_.clear();
  }
}

std::string SimProcess::command(const std::string& line) {
  if (ctl_fd_ < 0) return {};
  const std::string msg = line + "\n";
  std::size_t done = 0;
  // Loops because write may accept only part of the message.
  while (done < msg.size()) {
    const ssize_t n = ::write(ctl_fd_, msg.data() + done, msg.size() - done);
    if (n <= 0) return {};
    done += static_cast<std::size_t>(n);
  }
  std::string answer;
  if (!read_line(ctl_fd_, ctl_buf_, answer, 5000)) return {};
  return answer;
}

std::vector<SimLogEntry> SimProcess::log() {
  std::vector<SimLogEntry> entries;
  const std::string head = command("log");
  // The answer "OK n" announces n entry lines that follow. A line that fails to parse is still
  // read, so later commands stay in step.
  if (head.rfind("OK ", 0) != 0) return entries;
  const int n = std::atoi(head.c_str() + 3);
  std::string line;
  for (int i = 0; i < n && read_line(ctl_fd_, ctl_buf_, line, 5000); ++i) {
    SimLogEntry e;
    if (parse_entry(line, e)) entries.push_back(std::move(e));
  }
  return entries;
}

std::vector<int> SimProcess::regs(int addr, int reg, int count) {
  std::vector<int> v;
  const std::string a =
      command("get " + std::to_string(addr) + " " + std::to_string(reg) + " " + std::to_string(count));
  // On an "OK v1 v2 ..." answer the numbers after "OK" are read; any other answer gives an empty
  // vector.
  if (a.rfind("OK", 0) != 0) return v;
  std::istringstream in(a.substr(2));
  int x;
  while (in >> x) v.push_back(x);
  return v;
}

bool SimProcess::vanish() {
  const bool done = ok("vanish");
  // The device file is gone, so the path is cleared only when the simulator confirmed it.
  if (done) pty_path_.clear();
  return done;
}

}  // namespace kvl::test
