#pragma once
// A pseudo-terminal with a small Modbus slave on its master side, for tests and benchmarks of the
// serial master. The master under test opens the slave side (through a "COM<n>" link in a ports
// folder); a thread here reads each request frame and answers it through a replaceable handler.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_frames.h"

namespace kvl_test {

using bytes = std::vector<std::uint8_t>;

// What the slave does with one request.
struct reply {
  std::vector<bytes> chunks;  // written in order, with `gap` between chunks
  std::chrono::milliseconds gap{0};
  bool vanish = false;  // close the master side instead of answering (the port disappears)
};

class pty_device {
 public:
  using handler = std::function<reply(const bytes& request, pty_device& dev)>;
  using clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC, like the master's own clock

  pty_device() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) throw std::runtime_error("no pty");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
    slave_path_ = name;
    regs_.fill(0);
    thread_ = std::thread([this] { run(); });
  }
  ~pty_device() {
    stop_ = true;
    thread_.join();
    if (master_ >= 0) ::close(master_);
  }
  pty_device(const pty_device&) = delete;
  pty_device& operator=(const pty_device&) = delete;

  const std::string& slave_path() const { return slave_path_; }
  std::uint8_t address = 1;

  void set_handler(handler h) {
    std::lock_guard<std::mutex> l(mu_);
    handler_ = std::move(h);
  }
  std::vector<bytes> requests() const {
    std::lock_guard<std::mutex> l(mu_);
    return requests_;
  }
  // Requests seen so far, waiting up to a second for the n-th to arrive (the slave reads asynchronously).
  std::vector<bytes> requests(std::size_t n) const {
    for (int i = 0; i < 1000 && requests().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return requests();
  }
  void clear_requests() {
    std::lock_guard<std::mutex> l(mu_);
    requests_.clear();
    request_times_.clear();
    answer_times_.clear();
  }
  // When each request was complete at this end (read here, so never earlier than it was sent).
  std::vector<clock::time_point> request_times() const {
    std::lock_guard<std::mutex> l(mu_);
    return request_times_;
  }
  // When the last byte of the answer to each request was handed to the line (taken before the
  // write, so never later than the master could see it); none for a request left unanswered.
  std::vector<clock::time_point> answer_times() const {
    std::lock_guard<std::mutex> l(mu_);
    return answer_times_;
  }
  // Puts bytes on the line now, outside any answer (line noise, a late answer).
  void inject(const bytes& b) {
    std::lock_guard<std::mutex> l(write_mu_);
    write_all(b);
  }
  void set_reg(int a, std::uint16_t v) {
    std::lock_guard<std::mutex> l(mu_);
    regs_[static_cast<std::size_t>(a)] = v;
  }
  std::uint16_t reg(int a) const {
    std::lock_guard<std::mutex> l(mu_);
    return regs_[static_cast<std::size_t>(a)];
  }
  // Closes the master side from the responder thread and waits until it is gone.
  void vanish_now() {
    vanish_req_ = true;
    while (!vanished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // The answer of a well-behaved slave holding regs_ (called with mu_ held). A request too short
  // for what it asks gets no answer.
  bytes standard_answer(const bytes& q) { return kvl_test::standard_answer(q, regs_); }

 private:
  // Length of the request that starts the buffer, 0 while it is incomplete.
  static std::size_t frame_len(const bytes& b) {
    if (b.size() < 2) return 0;
    std::size_t n = b.size();
    if (b[1] == 3 || b[1] == 200)
      n = 8;
    else if (b[1] == 16)
      n = b.size() < 7 ? 0 : 9u + b[6];
    return n != 0 && b.size() >= n ? n : 0;
  }
  void close_master() {
    ::close(master_);
    master_ = -1;
    vanished_ = true;
  }
  void write_all(const bytes& b) {
    std::size_t done = 0;
    while (done < b.size()) {
      const ssize_t w = ::write(master_, b.data() + done, b.size() - done);
      if (w > 0)
        done += static_cast<std::size_t>(w);
      else if (w < 0 && errno != EINTR && errno != EAGAIN)
        return;
    }
  }
  void run() {
    bytes buf;
    while (!stop_) {
      if (master_ < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (vanish_req_) {
        close_master();
        continue;
      }
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      if (!(p.revents & POLLIN)) {  // no slave open at the moment (POLLHUP): idle
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      std::uint8_t tmp[2048];
      const ssize_t n = ::read(master_, tmp, sizeof tmp);
      if (n <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      buf.insert(buf.end(), tmp, tmp + n);
      while (std::size_t len = frame_len(buf)) {
        bytes q(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len));
        if (!crc_valid(q)) {
          // Not a request (bytes the terminal echoed back while its slave side was in its opening
          // settings, line noise): like a real slave, skip it and find the next frame.
          buf.erase(buf.begin());
          continue;
        }
        buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(len));
        reply r;
        {
          std::lock_guard<std::mutex> l(mu_);
          requests_.push_back(q);
          request_times_.push_back(clock::now());
          if (handler_)
            r = handler_(q, *this);
          else if (q[0] == address)
            r.chunks.push_back(standard_answer(q));
        }
        if (r.vanish) {
          close_master();
          break;
        }
        for (std::size_t i = 0; i < r.chunks.size(); ++i) {
          if (i > 0 && r.gap.count() > 0) std::this_thread::sleep_for(r.gap);
          std::lock_guard<std::mutex> w(write_mu_);
          if (i + 1 == r.chunks.size()) {
            std::lock_guard<std::mutex> l(mu_);
            answer_times_.push_back(clock::now());
          }
          write_all(r.chunks[i]);
        }
      }
    }
  }

  int master_ = -1;
  std::string slave_path_;
  mutable std::mutex mu_;
  handler handler_;
  std::vector<bytes> requests_;
  std::vector<clock::time_point> request_times_;
  std::vector<clock::time_point> answer_times_;
  std::mutex write_mu_;  // one writer on the line at a time (answers, injected bytes)
  test_registers regs_{};
  std::atomic<bool> stop_{false};
  std::atomic<bool> vanish_req_{false};
  std::atomic<bool> vanished_{false};
  std::thread thread_;
};

// A temporary ports folder; link(n, target) makes "COM<n>" point at target.
class ports_folder {
 public:
  ports_folder() {
    char tmpl[] = "/tmp/kvl_ports_XXXXXX";
    if (!::mkdtemp(tmpl)) throw std::runtime_error("no temp folder");
    path_ = tmpl;
  }
  ~ports_folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ports_folder(const ports_folder&) = delete;
  ports_folder& operator=(const ports_folder&) = delete;
  const std::string& path() const { return path_; }
  std::string link(int n, const std::string& target) const {
    const std::string entry = path_ + "/COM" + std::to_string(n);
    std::filesystem::remove(entry);
    std::filesystem::create_symlink(target, entry);
    return entry;
  }

 private:
  std::string path_;
};

}  // namespace kvl_test
