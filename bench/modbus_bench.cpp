// Round trip of a 125-register read (function 3) over a pseudo-terminal against an in-process
// slave. On a pty there is no line time, so the figure is the master's own overhead plus the
// kernel's hand-over; the processor time per transaction shows that waiting does not spin.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "../tests/modbus/pty_device.h"
#include "modbus/serial_io.h"

namespace {

void BM_ReadHolding125(benchmark::State& state) {
  kvl_test::pty_device dev;
  kvl_test::ports_folder folder;
  folder.link(1, dev.slave_path());
  for (int i = 0; i < 125; ++i) dev.set_reg(1000 + i, static_cast<std::uint16_t>(i * 517));
  kvl::TModbSerial master;
  master.set_ports_dir(folder.path());
  if (!master.setup_port(1, 2, kvl::parity_even)) {
    state.SkipWithError("cannot open the pseudo-terminal");
    return;
  }
  std::array<std::int32_t, 125> tab{};
  std::int64_t failed = 0;
  for (auto _ : state) {
    if (master.get_mod_regs(1, 1000, 125, tab.data()) != 0) ++failed;
    benchmark::DoNotOptimize(tab.data());
  }
  state.counters["failed"] = static_cast<double>(failed);
  state.counters["bytes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * (8 + 255), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadHolding125)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RequestCrc(benchmark::State& state) {
  std::array<std::uint8_t, 255> buf{};
  for (std::size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<std::uint8_t>(i * 7);
  std::uint8_t hi = 0, lo = 0;
  for (auto _ : state) {
    kvl::TModbSerial::calc_crc(buf.data(), static_cast<int>(buf.size()), hi, lo);
    benchmark::DoNotOptimize(hi);
    benchmark::DoNotOptimize(lo);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 255);
}
BENCHMARK(BM_RequestCrc);

}  // namespace

BENCHMARK_MAIN();
