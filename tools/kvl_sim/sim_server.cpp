/*
 * Runs the simulator process: parse_command_line turns arguments into ServerOptions and a list of
 * startup control commands, start runs those commands and then opens a pseudo-terminal as the
 * serial line, plus any TCP gateways and a Unix control socket, and run serves all of them from
 * one poll loop until a signal, a quit or the end of standard input. The control interpreter and
 * the gateways share bus_ and wire_, so a command changes what the line and the gateways answer
 * from then on. Answers on the pseudo-terminal are paced with blocking sleeps, which hold up the
 * whole loop while they last.
 */
#include "sim_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

namespace kvl::sim {

namespace {

// Longest control input kept without a newline: past it a socket client is closed and the
// standard-input buffer is thrown away.
constexpr std::size_t kMaxCommandLine = 64 * 1024;

// Set only by the signal handler; the main loop reads it once each pass. Without SA_RESTART, poll
// returns EINTR on a signal, so the loop notices it at once.
volatile sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// Monotonic nanoseconds, so changes to the wall clock do not move the simulator's clock.
std::int64_t mono_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Splits milliseconds into seconds and nanoseconds, e.g. 1500.5 ms gives tv_sec 1 and tv_nsec
// 500500000. nanosleep writes the time still left into ts, so a sleep cut short by a signal
// resumes for the remainder only.
void sleep_ms(double ms) {
  if (ms <= 0) return;
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ms / 1000.0);
  ts.tv_nsec = static_cast<long>((ms - static_cast<double>(ts.tv_sec) * 1000.0) * 1e6);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// For non-blocking descriptors: on EAGAIN it waits up to 100 ms for room and tries again. Any
// other error ends the write with the rest of the string unsent.
void write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

std::string usage_text() {
  return "usage: kvl_simulator [options]\n"
         "  --device SPEC     add a transmitter, e.g. addr=1,model=VAQ21,fw=412,output=current,\n"
         "                    serial=12345678,tag=TI-101,text=Kessel%203,settle=rise,settle_reads=4,\n"
         "                    loop=closed,errors=0,input=500,code=N,variant=N,jumper=N,follow=1,state=FILE\n"
         "                    (default: one VAQ21 at address 1)\n"
         "  --workdir DIR --com N   link the line as DIR/ports/COM<N>\n"
         "  --link PATH       link the line at PATH as well\n"
         "  --control PATH    Unix socket for control commands\n"
         "  --stdin           control commands on standard input (end of input ends the program)\n"
         "  --timing          9600-baud 8E1 wire timing (1.146 ms per character)\n"
         "  --delay MS        extra answer delay\n"
         "  --fault 'A|* KIND [ARG] [after=N] [count=N] [fn=F] [reg=R]'\n"
         "                    KIND: silence bad_crc noise echo exception truncate stop_after vanish\n"
         "                    close_mid_answer [N] (TCP only) refuse (TCP connections; address *)\n"
         "  --exec 'COMMAND'  any control command, run at start (see the command 'help')\n"
         "  --gap MS          pause that ends a frame of unknown layout (default 15)\n"
         "  --tcp-rtu [HOST:]PORT    serve the bus over TCP as a transparent gateway (RTU frames)\n"
         "  --tcp-mbtcp [HOST:]PORT  serve the bus over TCP as a Modbus TCP gateway\n"
         "                    (HOST defaults to 127.0.0.1; PORT 0 picks a free port)\n"
         "  --gateway-timeout MS     the Modbus TCP gateway's wait for an answer (default 500)\n"
         "Prints 'READY pty=<path> control=<path>' when the line is open, followed by\n"
         "' tcp-rtu=<host:port>' and ' mbtcp=<host:port>' for the gateways it serves.\n";
}

// Device additions come first in opt.startup and everything gathered in `later` is appended after
// them, so faults and timing refer to devices that already exist. For example, --fault '1 silence'
// --device addr=2 gives "add addr=2" and then "fault 1 silence". A false return with the usage
// text in message also covers --help.
bool parse_command_line(int argc, char** argv, ServerOptions& opt, std::string& message) {
  bool have_device = false;
  std::vector<std::string> later;  // faults and the like after the devices exist
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        message = "missing value after " + a;
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      message = usage_text();
      return false;
    } else if (a == "--device") {
      if (!value(v)) return false;
      opt.startup.push_back("add " + v);
      have_device = true;
    } else if (a == "--workdir") {
      if (!value(opt.workdir)) return false;
    } else if (a == "--com") {
      if (!value(v)) return false;
      // atoi gives 0 for text that is not a number, and the range check then rejects it.
      opt.com = std::atoi(v.c_str());
      if (opt.com < 1 || opt.com > 256) {
        message = "--com takes 1 to 256";
        return false;
      }
    } else if (a == "--link") {
      if (!value(v)) return false;
      opt.links.push_back(v);
    } else if (a == "--control") {
      if (!value(opt.control_path)) return false;
    } else if (a == "--stdin") {
      opt.use_stdin = true;
    } else if (a == "--timing") {
      later.push_back("timing on");
    } else if (a == "--no-timing") {
      later.push_back("timing off");
    } else if (a == "--delay") {
      if (!value(v)) return false;
      later.push_back("delay " + v);
    } else if (a == "--fault") {
      if (!value(v)) return false;
      later.push_back("fault " + v);
    } else if (a == "--exec") {
      if (!value(v)) return false;
      later.push_back(v);
    } else if (a == "--tcp-rtu" || a == "--tcp-mbtcp") {
      if (!value(v)) return false;
      std::string host, error;
      int port = 0;
      // The endpoint is only checked here; the text is stored unchanged and parsed again when the
      // gateway listens.
      if (!parse_endpoint(v, host, port, error)) {
        message = a;
        message += ": ";
        message += error;
        return false;
      }
      (a == "--tcp-rtu" ? opt.tcp_rtu : opt.tcp_mbtcp) = v;
    } else if (a == "--gateway-timeout") {
      if (!value(v)) return false;
      later.push_back("gateway_timeout " + v);
    } else if (a == "--gap") {
      if (!value(v)) return false;
      // Never below 1 ms: "abc" or "0" becomes 1.
      opt.frame_gap_ms = std::max(1, std::atoi(v.c_str()));
    } else {
      message = "unknown option: " + a + "\n" + usage_text();
      return false;
    }
  }
  if (opt.com > 0 && opt.workdir.empty()) {
    message = "--com needs --workdir";
    return false;
  }
  // The default device is placed at the front, before any commands from `later`.
  if (!have_device) opt.startup.insert(opt.startup.begin(), "add addr=1,model=VAQ21");
  opt.startup.insert(opt.startup.end(), later.begin(), later.end());
  return true;
}

SimServer::SimServer(ServerOptions opt)
    : opt_(std::move(opt)), control_(bus_, wire_, this, [this] { return now_ms(); }), t0_ns_(mono_ns()) {}

SimServer::~SimServer() {
  close_line();
  for (auto& c : clients_) ::close(c.fd);
  if (listen_ >= 0) {
    ::close(listen_);
    ::unlink(opt_.control_path.c_str());
  }
}

// Fractional milliseconds since construction. The gateways are given this clock, so their wire
// timing resolves below one millisecond.
double SimServer::now_precise() const { return static_cast<double>(mono_ns() - t0_ns_) / 1e6; }

// Opens the pty master non-blocking, then opens and configures the slave itself. cfmakeraw turns
// off echo and line editing, so frame bytes pass through unchanged.
bool SimServer::open_line(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[256];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    error = "ptsname failed";
    return false;
  }
  slave_path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave_ < 0) {
    error = std::string("cannot open ") + name + ": " + std::strerror(errno);
    return false;
  }
  termios t{};
  tcgetattr(slave_, &t);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  tcsetattr(slave_, TCSANOW, &t);
  link_line();
  return true;
}

// Only an existing symbolic link at a target is removed before linking; anything else there makes
// symlink fail. A failure is reported on stderr and is not fatal. Only links that were made are
// remembered, so unlink_line removes nothing it did not create.
void SimServer::link_line() {
  std::vector<std::string> targets = opt_.links;
  if (opt_.com > 0) {
    const std::filesystem::path dir = std::filesystem::path(opt_.workdir) / "ports";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    targets.push_back((dir / ("COM" + std::to_string(opt_.com))).string());
  }
  for (const auto& t : targets) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(t, ec))) std::filesystem::remove(t, ec);
    if (::symlink(slave_path_.c_str(), t.c_str()) == 0) {
      made_links_.push_back(t);
    } else {
      std::fprintf(stderr, "kvl_simulator: cannot link %s: %s\n", t.c_str(), std::strerror(errno));
    }
  }
}

void SimServer::unlink_line() {
  for (const auto& l : made_links_) ::unlink(l.c_str());
  made_links_.clear();
}

// False when no line is open. Removing the links and closing both ends makes the device port
// disappear, which is how a vanish fault shows on the pseudo-terminal.
bool SimServer::close_line() {
  if (master_ < 0) return false;
  unlink_line();
  ::close(slave_);
  ::close(master_);
  slave_ = master_ = -1;
  slave_path_.clear();
  return true;
}

// The new pseudo-terminal may get a different name; link_line points the same links at it.
bool SimServer::reopen_line(std::string& error) {
  close_line();
  return open_line(error);
}

// Any answer not starting with "OK" stops startup, and error then names the command and its
// answer. The line opens only after the startup commands have all succeeded, and the gateways and
// the control socket are set up after that.
bool SimServer::start(std::string& error) {
  for (const auto& line : opt_.startup) {
    const std::string answer = control_.execute(line);
    if (answer.rfind("OK", 0) != 0) {
      error.assign("'").append(line).append("': ").append(answer);
      return false;
    }
  }
  if (!open_line(error)) return false;
  for (const auto& [framing, endpoint] :
       {std::pair{GatewayFraming::rtu, opt_.tcp_rtu}, std::pair{GatewayFraming::mbtcp, opt_.tcp_mbtcp}}) {
    if (endpoint.empty()) continue;
    auto gw = std::make_unique<Gateway>(framing, bus_, wire_, opt_.frame_gap_ms, [this] { return now_precise(); });
    if (!gw->listen(endpoint, error)) return false;
    gateways_.push_back(std::move(gw));
  }
  if (!opt_.control_path.empty()) {
    ::unlink(opt_.control_path.c_str());
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating NUL, so the path must be shorter than the
    // array.
    if (opt_.control_path.size() >= sizeof sa.sun_path) {
      error = "control socket path too long";
      return false;
    }
    std::strcpy(sa.sun_path, opt_.control_path.c_str());
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(listen_, 8) != 0) {
      error = "cannot listen on " + opt_.control_path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void SimServer::write_line(const std::uint8_t* data, std::size_t n) {
  if (master_ < 0) return;
  write_all(master_, std::string(reinterpret_cast<const char*>(data), n));
}

// With timing, it first sleeps until the request's last character would have arrived: a frame that
// started at 1000 ms with 8 bytes at 1.146 ms per character ends at 1009.168 ms. Then comes the
// extra delay, then the answer one character at a time. The loop stops early if the line closes
// while it writes.
void SimServer::send_reply(const Reply& r, double frame_start_ms) {
  if (r.vanish) {
    close_line();
    return;
  }
  if (r.bytes.empty()) return;
  if (wire_.timing) {
    // The request needed its own time on the wire before the device could have seen its end.
    const double rx_end = frame_start_ms + static_cast<double>(r.request_len) * wire_.char_ms;
    sleep_ms(rx_end - now_precise());
  }
  sleep_ms(wire_.delay_ms);
  if (!wire_.timing) {
    write_line(r.bytes.data(), r.bytes.size());
    return;
  }
  const double start = now_precise();
  std::size_t sent = 0;
  while (sent < r.bytes.size() && master_ >= 0) {
    const double elapsed = now_precise() - start;
    // Character k is written once floor(elapsed / char_ms) exceeds k: after 3.5 ms at 1.146 ms per
    // character, 3 characters are due.
    auto due = static_cast<std::size_t>(std::floor(elapsed / wire_.char_ms));
    due = std::min(due, r.bytes.size());
    if (due > sent) {
      write_line(r.bytes.data() + sent, due - sent);
      sent = due;
    }
    // Sleeps until the next character is due, not a fixed step, so rounding errors do not add up.
    if (sent < r.bytes.size()) sleep_ms(static_cast<double>(sent + 1) * wire_.char_ms - (now_precise() - start));
  }
}

void SimServer::on_line_readable() {
  std::uint8_t buf[1024];
  for (;;) {
    // Taken before each read. Bytes that join a pending partial frame take that frame's start
    // time; otherwise they begin a new frame now.
    const double since = bus_.has_partial() ? static_cast<double>(bus_.partial_since()) : now_precise();
    const ssize_t n = ::read(master_, buf, sizeof buf);
    // Covers EAGAIN on the non-blocking master, which ends the drain.
    if (n <= 0) return;
    for (const Reply& r : bus_.feed(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)), now_ms())) {
      send_reply(r, since);
      // A vanish reply closed the line; master_ can no longer be read.
      if (master_ < 0) return;
    }
  }
}

// One read for each poll event. Every complete line in the buffer is run in order, and each answer
// goes back followed by a newline. On end of input or an error, fd is set to -1 and run erases the
// entry after its loop.
void SimServer::serve_client(std::size_t index) {
  Client& c = clients_[index];
  char buf[4096];
  const ssize_t n = ::read(c.fd, buf, sizeof buf);
  if (n <= 0) {
    ::close(c.fd);
    c.fd = -1;
    return;
  }
  c.buf.append(buf, static_cast<std::size_t>(n));
  if (c.buf.size() > kMaxCommandLine && c.buf.find('\n') == std::string::npos) {
    ::close(c.fd);  // no command is that long: a confused client
    c.fd = -1;
    return;
  }
  std::size_t p;
  while ((p = c.buf.find('\n')) != std::string::npos) {
    const std::string line = c.buf.substr(0, p);
    c.buf.erase(0, p + 1);
    write_all(c.fd, control_.execute(line) + "\n");
  }
}

int SimServer::run() {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Written on one line so a controlling program can read the pseudo-terminal path, the control
  // path ("-" when there is none) and the gateway addresses before it talks to the simulator.
  std::string ready = "READY pty=" + slave_path_ + " control=" + (opt_.control_path.empty() ? "-" : opt_.control_path);
  for (const auto& gw : gateways_) {
    ready += (gw->framing() == GatewayFraming::rtu ? " tcp-rtu=" : " mbtcp=") + gw->address();
  }
  std::printf("%s\n", ready.c_str());
  std::fflush(stdout);

  while (!quit_ && !g_stop) {
    std::vector<pollfd> fds;
    // Indexes are taken while fds is built, because which descriptors are present changes from
    // pass to pass.
    const int line_idx = master_ >= 0 ? static_cast<int>(fds.size()) : -1;
    if (master_ >= 0) fds.push_back({master_, POLLIN, 0});
    const int listen_idx = listen_ >= 0 ? static_cast<int>(fds.size()) : -1;
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    const int stdin_idx = opt_.use_stdin ? static_cast<int>(fds.size()) : -1;
    if (opt_.use_stdin) fds.push_back({STDIN_FILENO, POLLIN, 0});
    const std::size_t client_base = fds.size();
    const std::size_t polled_clients = clients_.size();  // an accept below adds one not polled yet
    for (const auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
    for (const auto& gw : gateways_) gw->add_pollfds(fds);

    // Half a second when nothing is due. A partial frame wakes the loop 1 ms after its gap ends:
    // started at 200 ms with a 15 ms gap and now at 210 ms gives 6 ms. Each gateway's next_due can
    // shorten this; ceil keeps the loop from waking before that time.
    int timeout = 500;
    if (bus_.has_partial()) {
      timeout = static_cast<int>(std::max<std::int64_t>(0, bus_.partial_since() + opt_.frame_gap_ms - now_ms()) + 1);
    }
    for (const auto& gw : gateways_) {
      const double due = gw->next_due();
      if (due < std::numeric_limits<double>::infinity()) {
        timeout = std::min(timeout, static_cast<int>(std::max(0.0, std::ceil(due - now_precise()))));
      }
    }
    const int rc = ::poll(fds.data(), fds.size(), timeout);
    // EINTR falls through, so the loop condition can see g_stop.
    if (rc < 0 && errno != EINTR) break;

    if (line_idx >= 0 && (fds[line_idx].revents & POLLIN)) on_line_readable();
    // Checked after every poll, not only on a timeout, so a frame of unknown layout ends once the
    // line has been quiet for the gap.
    if (bus_.has_partial() && now_ms() - bus_.partial_since() >= opt_.frame_gap_ms) {
      const double since = static_cast<double>(bus_.partial_since());
      for (const Reply& r : bus_.line_idle(now_ms())) send_reply(r, since);
    }
    if (listen_idx >= 0 && (fds[listen_idx].revents & POLLIN)) {
      const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) clients_.push_back({fd, {}});
    }
    if (stdin_idx >= 0 && (fds[stdin_idx].revents & (POLLIN | POLLHUP))) {
      char buf[4096];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;  // the controlling program is gone
      stdin_buf_.append(buf, static_cast<std::size_t>(n));
      // Unlike a socket client, standard input is not closed for this; the partial line is dropped
      // and reading goes on.
      if (stdin_buf_.size() > kMaxCommandLine && stdin_buf_.find('\n') == std::string::npos) stdin_buf_.clear();
      std::size_t p;
      while ((p = stdin_buf_.find('\n')) != std::string::npos) {
        const std::string line = stdin_buf_.substr(0, p);
        stdin_buf_.erase(0, p + 1);
        std::printf("%s\n", control_.execute(line).c_str());
        std::fflush(stdout);
      }
    }
    // Only clients that were in fds are checked, so each index matches its own pollfd.
    for (std::size_t i = 0; i < polled_clients; ++i) {
      if (fds[client_base + i].revents & (POLLIN | POLLHUP | POLLERR)) serve_client(i);
    }
    // Erased only after the indexed loop above, so removing a closed client cannot shift the
    // indexes still in use.
    std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
    // on_poll reads the positions recorded by add_pollfds in this pass. on_time runs on every pass
    // and checks itself whether anything is due.
    for (const auto& gw : gateways_) {
      gw->on_poll(fds);
      gw->on_time();
    }
  }
  // The loop's end by signal, quit, end of standard input or a failed poll all return 0.
  return 0;
}

}  // namespace kvl::sim
