// Start-up time and resident memory of the program against the smallest Qt Widgets program
// built in the same tree, both on the same private virtual X server (Xvfb).
//
// Each run starts the program as a separate process with a fresh per-user folder and measures
// the time from fork to the first viewable top-level window of that process (found through
// _NET_WM_PID), the CPU time the process used until then, the resident memory at that moment, and the resident memory
// and its peak one second later. The median of several runs is printed for each program, then the ratios.
//
//   startup_bench [runs]      (default 9; prints, never fails on a figure)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// "VmRSS" or "VmHWM" of a process in KiB (0 when unknown).
long status_kib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// CPU time a process has run so far in ms (all its threads, from /proc/<pid>/schedstat;
// precise to the nanosecond, and unlike wall time it hardly depends on other load).
double cpu_ms(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  if (!(in >> ns)) return 0;
  double total = ns;
  // Threads other than the main one.
  std::error_code ec;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    if (t.path().filename() == std::to_string(pid)) continue;
    std::ifstream ts(t.path() / "schedstat");
    double tns = 0;
    if (ts >> tns) total += tns;
  }
  return total / 1e6;
}

struct xvfb {
  pid_t pid = -1;
  std::string display;

  bool start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string got;
    const auto t0 = clock_type::now();
    while (got.find('\n') == std::string::npos && ms_since(t0) < 20000) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 500) <= 0) continue;
      char buf[32];
      const ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (got.find('\n') == std::string::npos) return false;
    display = ":" + got.substr(0, got.find('\n'));
    return true;
  }

  ~xvfb() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// True when a viewable top-level window carries _NET_WM_PID == pid.
bool has_window_of(Display* dpy, pid_t pid) {
  const Atom wm_pid = XInternAtom(dpy, "_NET_WM_PID", True);
  if (wm_pid == None) return false;
  Window root = DefaultRootWindow(dpy), parent = 0, *kids = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &kids, &n)) return false;
  bool found = false;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a) || a.map_state != IsViewable) continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, kids[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
            Success &&
        data) {
      if (format == 32 && items == 1) found = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
    }
  }
  if (kids) XFree(kids);
  return found;
}

struct run_figures {
  double shown_ms = 0;
  double cpu_ms = 0;
  double rss_shown_mib = 0;
  double rss_settled_mib = 0;
  double peak_mib = 0;
};

bool run_once(const std::string& program, const std::string& display, const fs::path& scratch, run_figures& out) {
  std::error_code ec;
  fs::remove_all(scratch, ec);
  fs::create_directories(scratch / "config");
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  const auto t0 = clock_type::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(scratch.c_str()) != 0) ::_exit(126);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool shown = false;
  while (!shown && ms_since(t0) < 30000) {
    shown = has_window_of(dpy, pid);
    if (!shown) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (shown) {
    out.shown_ms = ms_since(t0);
    out.cpu_ms = cpu_ms(pid);
    out.rss_shown_mib = status_kib(pid, "VmRSS") / 1024.0;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    out.rss_settled_mib = status_kib(pid, "VmRSS") / 1024.0;
    out.peak_mib = status_kib(pid, "VmHWM") / 1024.0;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  XCloseDisplay(dpy);
  return shown;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct summary {
  double shown_ms, cpu_ms, rss_shown, rss_settled, peak;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const fs::path build = KVL_BUILD_DIR;
  const std::string programs[2] = {(build / "src/ui/korvalis8").string(),
                                   (build / "bench/kvl_minimal_widgets").string()};
  const char* names[2] = {"korvalis8", "minimal Qt Widgets"};
  for (const auto& p : programs)
    if (!fs::exists(p)) {
      std::printf("startup_bench: %s is not built; nothing measured\n", p.c_str());
      return 0;
    }
  xvfb x;
  if (!x.start()) {
    std::printf("startup_bench: no virtual X server (Xvfb, Debian package xvfb); nothing measured\n");
    return 0;
  }
  const fs::path scratch = fs::temp_directory_path() / ("kvl_startup_bench_" + std::to_string(::getpid()));
  std::vector<double> shown[2], cpu[2], rss[2], settled[2], peak[2];
  // One warm-up run each (page cache, font cache), then the runs alternate between the two.
  run_figures f;
  for (int k = 0; k < 2; ++k) run_once(programs[k], x.display, scratch, f);
  for (int r = 0; r < runs; ++r)
    for (int k = 0; k < 2; ++k) {
      if (!run_once(programs[k], x.display, scratch, f)) {
        std::printf("startup_bench: %s showed no window within 30 s\n", names[k]);
        continue;
      }
      shown[k].push_back(f.shown_ms);
      cpu[k].push_back(f.cpu_ms);
      rss[k].push_back(f.rss_shown_mib);
      settled[k].push_back(f.rss_settled_mib);
      peak[k].push_back(f.peak_mib);
    }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  summary s[2];
  for (int k = 0; k < 2; ++k)
    s[k] = {median(shown[k]), median(cpu[k]), median(rss[k]), median(settled[k]), median(peak[k])};
  std::printf("Start-up on Xvfb %s, median of %d runs (fork to first viewable window)\n", x.display.c_str(), runs);
  std::printf("%-20s %11s %9s %14s %18s %9s\n", "program", "shown (ms)", "CPU (ms)", "RSS shown MiB",
              "RSS after 1 s MiB", "peak MiB");
  for (int k = 0; k < 2; ++k)
    std::printf("%-20s %11.1f %9.1f %14.1f %18.1f %9.1f\n", names[k], s[k].shown_ms, s[k].cpu_ms, s[k].rss_shown,
                s[k].rss_settled, s[k].peak);
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  std::printf(
      "ratio korvalis8 / minimal: start-up %.2fx (CPU %.2fx), RSS shown %.2fx, RSS after 1 s %.2fx, peak %.2fx\n",
      ratio(s[0].shown_ms, s[1].shown_ms), ratio(s[0].cpu_ms, s[1].cpu_ms), ratio(s[0].rss_shown, s[1].rss_shown),
      ratio(s[0].rss_settled, s[1].rss_settled), ratio(s[0].peak, s[1].peak));
  return 0;
}
