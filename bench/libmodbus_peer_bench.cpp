// Processor time of the serial master per 125-register read (function 3), ours against the RTU
// master of libmodbus as a peer. Both talk to the same simulator process (tools/kvl_sim,
// answering at once: no wire timing) over the same pseudo-terminal at 9600 baud 8E1, in
// alternating rounds, so that both see the same machine load. The time counted is user + system
// time of this process (the simulator is another process); a pseudo-terminal has no line time,
// so what remains is each master's own work and the kernel calls it makes.
//
//   libmodbus_peer_bench [rounds] [reads per round]
//
// libmodbus sends each request as soon as it is asked to; ours first keeps the line quiet for 3.5
// character times after the last answer, as the Modbus serial line asks of a master, and that wait
// costs a timed sleep. So libmodbus is measured twice: back to back, and with the benchmark itself
// keeping the same quiet time before each of its requests (what a caller of libmodbus that
// honours the line rule has to do). Two ratios follow.
//
// Prints the figures and the ratios ours / libmodbus; never fails on a figure.
#include <modbus.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "modbus/serial_io.h"
#include "sim_process.h"

namespace {

constexpr int kCom = 1;
constexpr int kAddr = 1;
constexpr int kStart = 1000;  // parameter block of the simulated VAQ21: 140 registers
constexpr int kCount = 125;

// getrusage splits the processor time into user and system time by sampling at the clock
// tick, far too coarsely for some ten microseconds a read, so only the sum is taken.
struct usage {
  double cpu_us = 0;  // user + system (CLOCK_PROCESS_CPUTIME_ID)
  double wall_us = 0;
  long vol_switches = 0;  // voluntary context switches: how often the master slept
};

double us_of(const timespec& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3; }

usage now() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  timespec cpu{}, wall{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  clock_gettime(CLOCK_MONOTONIC, &wall);
  return {us_of(cpu), us_of(wall), ru.ru_nvcsw};
}

struct per_read {
  double cpu_us = 0;
  double wall_us = 0;
  double switches = 0;
  int failed = 0;
};

template <class F>
per_read measure(int n, F&& read_once) {
  for (int i = 0; i < 5; ++i) read_once();  // warm the caches and the line
  per_read r;
  const usage a = now();
  for (int i = 0; i < n; ++i)
    if (!read_once()) ++r.failed;
  const usage b = now();
  r.cpu_us = (b.cpu_us - a.cpu_us) / n;
  r.wall_us = (b.wall_us - a.wall_us) / n;
  r.switches = static_cast<double>(b.vol_switches - a.vol_switches) / n;
  return r;
}

bool ours_round(const std::string& ports_dir, int n, per_read& out) {
  kvl::TModbSerial master;
  master.set_ports_dir(ports_dir);
  if (!master.setup_port(kCom, 2, kvl::parity_even)) {
    std::fprintf(stderr, "ours: cannot open COM%d (%s)\n", kCom, kvl::port_fault_name(master.last_port_fault()));
    return false;
  }
  std::array<std::int32_t, kCount> tab{};
  out = measure(n, [&] { return master.get_mod_regs(kAddr, kStart, kCount, tab.data()) == 0; });
  master.close_com();
  return true;
}

// The pause a caller of libmodbus keeps before each request: 3.5 characters at 9600 baud.
void keep_line_quiet() {
  const long us = kvl::frame_silence_us(2);
  timespec ts{0, us * 1000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

bool peer_round(const std::string& device, int n, bool quiet_line, per_read& out) {
  modbus_t* ctx = modbus_new_rtu(device.c_str(), 9600, 'E', 8, 1);
  if (ctx == nullptr) return false;
  modbus_set_slave(ctx, kAddr);
  if (modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "libmodbus: cannot open %s: %s\n", device.c_str(), modbus_strerror(errno));
    modbus_free(ctx);
    return false;
  }
  std::array<std::uint16_t, kCount> tab{};
  out = measure(n, [&] {
    if (quiet_line) keep_line_quiet();
    return modbus_read_registers(ctx, kStart, kCount, tab.data()) == kCount;
  });
  modbus_close(ctx);
  modbus_free(ctx);
  return true;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const int n = argc > 2 ? std::max(10, std::atoi(argv[2])) : 400;

  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("kvl_peer_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  kvl::test::SimProcess sim;
  std::string why;
  if (!sim.start(
          {"--device", "addr=1,model=VAQ21", "--workdir", work.string(), "--com", std::to_string(kCom), "--no-timing"},
          &why)) {
    std::fprintf(stderr, "no simulator: %s\n", why.c_str());
    std::filesystem::remove_all(work);
    return 0;
  }
  const std::string ports_dir = (work / "ports").string();
  std::printf("125-register reads (function 3) from the simulator on %s, 9600 8E1, no wire timing\n",
              sim.pty_path().c_str());
  std::printf("%d rounds of %d reads each (%d back to back), ours and libmodbus in turn\n\n", rounds, n, 10 * n);
  // libmodbus back to back is some hundred times faster on the clock: it gets more reads, so
  // that each series runs long enough to be measured.
  const int n_fast = 10 * n;
  std::printf("per read: processor time in microseconds (user + system), wall time in microseconds, sleeps\n");
  std::printf("%-5s | %-24s | %-24s | %-24s\n", "", "ours", "libmodbus back to back", "libmodbus + quiet line");
  std::printf("%-5s |", "round");
  for (int k = 0; k < 3; ++k) std::printf(" %7s %8s %6s |", "cpu", "wall", "sleeps");
  std::printf("\n");

  struct series {
    std::vector<double> cpu, wall, sw;
    void add(const per_read& r) {
      cpu.push_back(r.cpu_us);
      wall.push_back(r.wall_us);
      sw.push_back(r.switches);
    }
    double fewest() const { return *std::min_element(cpu.begin(), cpu.end()); }
  } ours, peer, peer_quiet;
  int failed = 0;
  for (int r = 0; r < rounds; ++r) {
    per_read o, p, q;
    if (!ours_round(ports_dir, n, o) || !peer_round(sim.pty_path(), n_fast, false, p) ||
        !peer_round(sim.pty_path(), n, true, q))
      break;
    failed += o.failed + p.failed + q.failed;
    ours.add(o);
    peer.add(p);
    peer_quiet.add(q);
    std::printf("%-5d |", r + 1);
    for (const per_read* x : {&o, &p, &q}) std::printf(" %7.1f %8.0f %6.2f |", x->cpu_us, x->wall_us, x->switches);
    std::printf("\n");
  }
  if (!ours.cpu.empty()) {
    const double oc = median(ours.cpu), pc = median(peer.cpu), qc = median(peer_quiet.cpu);
    const double of = ours.fewest(), pf = peer.fewest(), qf = peer_quiet.fewest();
    std::printf("\nper read                    %10s %12s %12s\n", "ours", "back to back", "quiet line");
    std::printf("  processor us, median      %10.1f %12.1f %12.1f\n", oc, pc, qc);
    std::printf("  processor us, fewest      %10.1f %12.1f %12.1f\n", of, pf, qf);
    std::printf("  wall us, median           %10.0f %12.0f %12.0f\n", median(ours.wall), median(peer.wall),
                median(peer_quiet.wall));
    std::printf("  sleeps, median            %10.2f %12.2f %12.2f\n", median(ours.sw), median(peer.sw),
                median(peer_quiet.sw));
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("ratio ours/libmodbus back to back: %.2f (medians), %.2f (fewest)\n", ratio(oc, pc), ratio(of, pf));
    std::printf("ratio ours/libmodbus with the quiet line: %.2f (medians), %.2f (fewest)\n", ratio(oc, qc),
                ratio(of, qf));
    std::printf("(processor time on a loaded machine varies from round to round; the fewest is the least disturbed)\n");
  }
  if (failed > 0) std::printf("failed reads: %d\n", failed);
  sim.stop();
  std::filesystem::remove_all(work);
  return 0;
}
