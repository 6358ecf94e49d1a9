// Programming one configuration file into eight devices with read-back verify, as a technician
// commissioning a plant runs it: korvalis8-cli as a process against the simulator holding eight
// VAQ21 transmitters with 9600-baud 8E1 wire timing (1.146 ms per character). Measured over the
// serial line (the simulator's pseudo-terminal) and, where the build has them, over the
// simulator's transparent TCP gateway and its Modbus TCP gateway (the same wire time behind).
//
// The wall time is set against the wire time of the same transactions as the simulator logged
// them: each request and answer frame at 1.146 ms per character, and the 3.5 characters of quiet
// line (4.01 ms) before each request, the least a Modbus serial line allows. What is left is the
// devices' own answer delay, the master's turnaround and the program's work.
//
//   program_bus_bench [rounds]
//
// Prints the figures; never fails on a figure.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "sim_process.h"

namespace {

using kvl::bench::run_cli;

constexpr double kCharMs = 11.0 * 1000.0 / 9600.0;
constexpr double kSilenceMs = 3.5 * kCharMs;
constexpr int kDevices = 8;

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Bytes of a logged transaction's request and answer frames in RTU.
std::pair<int, int> frame_bytes(const kvl::test::SimLogEntry& e) {
  switch (e.fn) {
    case 3:
      return {8, 5 + 2 * e.count};
    case 16:
      return {9 + 2 * e.count, 8};
    case 200:
      return {8, 5 + 128};
    default:
      return {8, 5};
  }
}

struct figures {
  double wall_ms = 0;
  double wire_ms = 0;
  int requests = 0;
  int writes = 0;
  bool ok = false;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const std::string base = std::filesystem::temp_directory_path() / ("kvl_program_bench_" + std::to_string(getpid()));
  const std::string cfg = base + "/cfg";
  const std::string work = cfg + "/Halvorn/Korvalis8";
  std::filesystem::create_directories(work);

  std::vector<std::string> args;
  for (int a = 1; a <= kDevices; ++a)
    args.insert(args.end(), {"--device", "addr=" + std::to_string(a) + ",model=VAQ21,serial=" +
                                             std::to_string(10000000 + a) + ",tag=TT" + std::to_string(100 + a)});
  args.insert(args.end(), {"--workdir", work, "--com", "5", "--timing"});
  kvl::test::SimProcess sim;
  std::string error;
  if (!sim.start(args, kvl::test::SimGateways{}, &error)) {
    std::fprintf(stderr, "simulator did not start: %s\n", error.c_str());
    return 1;
  }
  const std::string file = base + "/plant.vaq";
  if (run_cli(cfg, {"read", "--port", "COM5", "--addr", "1", "-o", file}) != 0) {
    std::fprintf(stderr, "reading the file's set from device 1 failed\n");
    return 1;
  }

  struct link {
    const char* name;
    std::string port;
  };
  const std::vector<link> links = {
      {"serial line (pty)", "COM5"},
      {"RTU over TCP", "tcp:" + sim.tcp_rtu().host + ":" + std::to_string(sim.tcp_rtu().port)},
      {"Modbus TCP", "mbtcp:" + sim.mbtcp().host + ":" + std::to_string(sim.mbtcp().port)},
  };
  std::printf("Programming one file into %d VAQ21 with read-back verify, 9600 baud wire timing, %d round(s)\n",
              kDevices, rounds);
  std::printf("%-20s %10s %10s %8s %9s %7s\n", "link", "wall ms", "wire ms", "ratio", "requests", "writes");
  for (const link& l : links) {
    std::vector<figures> runs;
    for (int r = 0; r < rounds; ++r) {
      sim.clear_log();
      figures f;
      const double t0 = now_ms();
      f.ok = run_cli(cfg, {"program", "--port", l.port, "--addr", "1-8", "--yes", file}) == 0;
      f.wall_ms = now_ms() - t0;
      for (const auto& e : sim.log()) {
        const auto [q, a] = frame_bytes(e);
        f.wire_ms += kSilenceMs + (q + a) * kCharMs;
        ++f.requests;
        f.writes += e.fn == 16;
      }
      runs.push_back(f);
    }
    std::sort(runs.begin(), runs.end(), [](const figures& a, const figures& b) { return a.wall_ms < b.wall_ms; });
    const figures& m = runs[runs.size() / 2];
    if (!m.ok) {
      std::printf("%-20s programming failed\n", l.name);
      continue;
    }
    std::printf("%-20s %10.0f %10.0f %7.2fx %9d %7d\n", l.name, m.wall_ms, m.wire_ms, m.wall_ms / m.wire_ms, m.requests,
                m.writes);
  }
  sim.stop();
  std::filesystem::remove_all(base);
  return 0;
}
