// What the traffic monitor costs a device read: the whole read of the window (read_device: the
// identification block, the parameter block, the description text, the restore point) of a
// VAQ21 in the simulator on a pseudo-terminal, with the traffic window shown (its log attached
// to the master, its timer taking the entries between reads) and a second reader doing the
// window's work (taking the entries and making them rows) every 100 ms while the read runs,
// against the same read with no monitor. Measured on a line without wire timing (the program's
// own time shows most) and with the simulator's 9600-baud wire timing (the time a user waits).
// The two kinds of read take turns, so a slow phase of the machine hits both.
//
//   traffic_bench [reads without timing] [reads with timing]
//
// Prints the median wall time per read and the processor time of the thread that reads (the
// transactions and their capture, not the second reader), and their ratios; never fails on a
// figure.
#include <time.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common_data.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "device/read_device.h"
#include "device/traffic_rows.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/traffic_window.h"

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);  // the read's own thread: what the transactions cost
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int confirm_all(int, const QString&) { return kvl::kDlgConfirm; }

// The window's work on the log from another thread: every 100 ms the new entries, made rows.
class concurrent_reader {
 public:
  explicit concurrent_reader(const kvl::traffic_log& log) : log_(log), thread_([this] { run(); }) {}
  ~concurrent_reader() {
    stop_ = true;
    thread_.join();
  }

 private:
  void run() {
    std::vector<kvl::traffic_entry> batch;
    std::uint64_t taken = 0;
    while (!stop_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kvl::kTrafficPullMs));
      batch.clear();
      const auto t = log_.take(taken, batch);
      taken += t.lost + t.count;
      for (const auto& e : batch) {
        const kvl::traffic_row r = kvl::traffic_row_of(e);
        chars_ += static_cast<std::uint64_t>(r.hex.size() + r.summary.size());
      }
    }
  }
  const kvl::traffic_log& log_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> chars_{0};
  std::thread thread_;
};

constexpr int kPauseMs = 150;

struct sample {
  double wall = 0;
  double cpu = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One read_device; false when it did not read the device.
bool one_read(sample& s) {
  const double w0 = now_ms();
  const double c0 = cpu_ms();
  const bool ok = kvl::read_device() == kvl::read_outcome::ok;
  s.cpu = cpu_ms() - c0;
  s.wall = now_ms() - w0;
  return ok;
}

bool measure(const char* name, int com, int reads, kvl::Ttraffic_window& window) {
  kvl::common_setup.com_num = com;
  std::vector<double> wall[2], cpu[2];
  std::uint64_t entries = 0;
  int failed = 0;
  for (int i = 0; i < 2 * reads + 2; ++i) {
    const bool monitored = i % 2 == 1;
    std::unique_ptr<concurrent_reader> reader;
    if (monitored) {
      window.show();
      reader = std::make_unique<concurrent_reader>(window.log());
    } else {
      window.hide();
    }
    // The same pause before every read: a read that follows another at once waits longer for the
    // line than one after a pause, whatever is attached.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    const std::uint64_t before = window.log().last_seq();
    sample s;
    const bool ok = one_read(s);
    if (monitored) entries = window.log().last_seq() - before;
    reader.reset();
    // A read that failed (the simulator late on a busy machine) is left out and counted.
    if (!ok) {
      ++failed;
      continue;
    }
    if (i < 2) continue;  // the first of each kind warms up
    wall[monitored].push_back(s.wall);
    cpu[monitored].push_back(s.cpu);
  }
  const double w0 = median(wall[0]), w1 = median(wall[1]), c0 = median(cpu[0]), c1 = median(cpu[1]);
  std::printf("%-26s %6d %10.2f %10.2f %7.3fx %9.2f %9.2f %7.3fx %8llu %7d\n", name, reads, w0, w1, w1 / w0, c0, c1,
              c1 / c0, static_cast<unsigned long long>(entries), failed);
  return !wall[0].empty() && !wall[1].empty();
}

// What one entry costs the master's thread: traffic_log::record of a 135-byte answer frame
// (a 65-register read), with the ring full, in ns.
double record_ns() {
  kvl::traffic_log log;
  std::vector<std::uint8_t> frame(135, 0x5A);
  constexpr int kRecords = 1000000;
  const double t0 = now_ms();
  for (int i = 0; i < kRecords; ++i)
    log.record(kvl::traffic_kind::answer, kvl::traffic_framing::rtu, kvl::transaction_result::ok, frame);
  return (now_ms() - t0) * 1e6 / kRecords;
}

}  // namespace

int main(int argc, char** argv) {
  const int fast_reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  const int timed_reads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir tmp;
  qputenv("XDG_CONFIG_HOME", (tmp.path() + QStringLiteral("/config")).toLocal8Bit());
  QApplication app(argc, argv);

  kvl::init_texts();
  kvl::set_message_handler(&confirm_all);
  if (!kvl::create_work_dir()) {
    std::fprintf(stderr, "no work directory\n");
    return 1;
  }
  kvl::modb_serial.set_ports_dir((tmp.path() + QStringLiteral("/ports")).toStdString());
  kvl::common_setup = kvl::t_common_setup{};
  kvl::common_setup.mod_addr = 1;
  kvl::common_setup.dev_mode = kvl::model_bit(kvl::m_vaq21);
  kvl::set_default_params();

  kvl::test::SimProcess fast, timed;
  std::string error;
  const std::string dir = tmp.path().toStdString();
  const std::vector<std::string> device = {"--device", "addr=1,model=VAQ21,text=Kessel%203%20Vorlauf", "--workdir",
                                           dir};
  auto args = [&](int com, bool timing) {
    std::vector<std::string> a = device;
    a.insert(a.end(), {"--com", std::to_string(com)});
    if (timing) a.push_back("--timing");
    return a;
  };
  if (!fast.start(args(5, false), &error) || !timed.start(args(6, true), &error)) {
    std::fprintf(stderr, "simulator did not start: %s\n", error.c_str());
    return 1;
  }

  kvl::Ttraffic_window window(kvl::modb_serial);
  std::printf(
      "Device read (read_device) of a VAQ21, median per read; monitor: traffic window shown and a\n"
      "second reader taking and formatting the log every %d ms during the read\n",
      kvl::kTrafficPullMs);
  std::printf("%-26s %6s %10s %10s %8s %9s %9s %8s %8s %7s\n", "line", "reads", "wall ms", "+monitor", "ratio",
              "cpu ms", "+monitor", "ratio", "entries", "failed");
  const bool fast_ok = measure("pty, no wire timing", 5, fast_reads, window);
  const bool timed_ok = measure("pty, 9600 baud timing", 6, timed_reads, window);
  window.hide();
  const double ns = record_ns();
  std::printf("one entry recorded (135-byte frame): %.0f ns; a transaction records two or three\n", ns);
  return fast_ok && timed_ok ? 0 : 1;
}
