// The bus scan over the whole address range, as a technician runs it on an unknown bus:
// korvalis8-cli scan as a process against the simulator with 9600-baud 8E1 wire timing (1.146 ms
// per character) and three devices of the three families at addresses 1, 123 and 247, each
// answering 20 ms late on top of the wire time (the devices' own delay). Measured with the
// short settings (60 ms time-out, 20 ms pause) and, with "full" as argument, with the classic
// defaults (the port's own time-out, 200 ms pause), which take over a minute.
//
//   scan_bench [full]
//
// Prints the wall time, the devices found and the share of the classic walk; never fails on a
// figure.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "sim_process.h"

namespace {

using kvl::bench::run_cli;

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct run_figures {
  double wall_ms = 0;
  int found = 0;
  bool ok = false;
};

run_figures scan(const std::string& cfg, const std::vector<std::string>& settings) {
  std::vector<std::string> args{"scan", "--port", "COM5"};
  args.insert(args.end(), settings.begin(), settings.end());
  std::string out;
  run_figures f;
  const double t0 = now_ms();
  f.ok = run_cli(cfg, args, &out) == 0;
  f.wall_ms = now_ms() - t0;
  // One line per device after the title line.
  for (std::size_t p = 0; (p = out.find('\n', p)) != std::string::npos; ++p) ++f.found;
  if (f.found > 0) --f.found;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const bool full = argc > 1 && std::strcmp(argv[1], "full") == 0;
  const std::string base = std::filesystem::temp_directory_path() / ("kvl_scan_bench_" + std::to_string(getpid()));
  const std::string cfg = base + "/cfg";
  const std::string work = cfg + "/Halvorn/Korvalis8";
  std::filesystem::create_directories(work);

  const std::vector<std::string> args = {"--device",  "addr=1,model=VAQ21,serial=10000001",
                                         "--device",  "addr=123,model=QOR20,serial=10000123",
                                         "--device",  "addr=247,model=KYR-DX,serial=10000247",
                                         "--workdir", work,
                                         "--com",     "5",
                                         "--timing",  "--delay",
                                         "20"};
  kvl::test::SimProcess sim;
  std::string error;
  if (!sim.start(args, &error)) {
    std::fprintf(stderr, "simulator did not start: %s\n", error.c_str());
    return 1;
  }
  std::printf("Bus scan of addresses 1..247, 9600 baud wire timing, 3 devices answering 20 ms late\n");
  std::printf("%-34s %10s %7s\n", "settings", "wall ms", "found");
  const run_figures fast = scan(cfg, {"--from", "1", "--to", "247", "--timeout", "60", "--pause", "20"});
  std::printf("%-34s %10.0f %7d%s\n", "time-out 60 ms, pause 20 ms", fast.wall_ms, fast.found,
              fast.ok ? "" : "  (scan failed)");
  if (full) {
    const run_figures slow = scan(cfg, {});
    std::printf("%-34s %10.0f %7d%s\n", "defaults (own time-out, 200 ms)", slow.wall_ms, slow.found,
                slow.ok ? "" : "  (scan failed)");
    if (slow.wall_ms > 0) std::printf("share of the classic walk: %.2f\n", fast.wall_ms / slow.wall_ms);
  } else {
    std::printf("classic walk for comparison: scan_bench full\n");
  }
  sim.stop();
  std::filesystem::remove_all(base);
  return 0;
}
