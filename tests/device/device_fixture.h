#pragma once
// Fixture of the device tests: a transmitter simulator process whose line is linked as COM5 in a
// temporary ports folder, a private work directory (restore points), messages and questions
// answered without a person, and the window side of the device operations recorded through the
// device hooks. DeviceWindowTest drives the real main window (offscreen) instead: it is started
// as the program starts it and its own hooks do the window side; it needs a test program that
// links the window library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>
#include <tuple>

#include <unistd.h>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/common_data.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "core/user_messages.h"
#include "device/device_access.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "texts/text_table.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"
#include "ui/startup.h"
#include "window_sim_fixture.h"

// Readable QString values in test failure output.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kvl::test {

// The first line of a message (the standard text; details follow on further lines).
inline QString first_line(const QString& text) { return text.section(QStringLiteral("\r\n"), 0, 0); }

// Runs this test program once more as a separate process, with only the test `filter`, the
// environment assignment `env` ("NAME=value") and, when not empty, `wrapper` in front (e.g. a
// command that drops privileges). Returns the lines of its output that begin with "OUT ",
// without that mark and the line end.
inline std::vector<std::string> run_test_program_again(const std::string& filter, const std::string& env,
                                                       const std::string& wrapper = {}) {
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::vector<std::string> lines;
  if (n <= 0) return lines;
  const std::string cmd = wrapper + " env '" + env + "' '" + std::string(self, static_cast<std::size_t>(n)) +
                          "' --gtest_filter=" + filter + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return lines;
  char buf[2048];
  while (std::fgets(buf, sizeof buf, p)) {
    std::string line(buf);
    if (line.rfind("OUT ", 0) != 0) continue;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line.substr(4));
  }
  ::pclose(p);
  return lines;
}

// One message or question as the program would have shown it.
struct shown_msg {
  int form;  // form_info, form_error, form_question
  QString text;
};

// Records every message; questions take their answers from a queue (cancel once it is empty).
class message_recorder {
 public:
  message_recorder() {
    current() = this;
    prev_ = set_message_handler(&message_recorder::handle);
  }
  ~message_recorder() {
    set_message_handler(prev_);
    current() = nullptr;
  }
  message_recorder(const message_recorder&) = delete;
  message_recorder& operator=(const message_recorder&) = delete;

  void answer(std::initializer_list<int> a) { answers_.insert(answers_.end(), a); }
  // Runs while each message is showing (before it is answered).
  void on_show(std::function<void(const shown_msg&)> f) { on_show_ = std::move(f); }
  const std::vector<shown_msg>& shown() const { return shown_; }
  void clear() { shown_.clear(); }
  // The texts shown, in order (for readable failure output).
  QStringList texts() const {
    QStringList l;
    for (const auto& m : shown_) l << m.text;
    return l;
  }

 private:
  static message_recorder*& current() {
    static message_recorder* r = nullptr;
    return r;
  }
  static int handle(int form, const QString& msg) {
    message_recorder* r = current();
    if (!r) return kDlgCancel;
    r->shown_.push_back({form, msg});
    if (r->on_show_) r->on_show_(r->shown_.back());
    if (form != form_question) return kDlgConfirm;
    if (r->answers_.empty()) return kDlgCancel;
    const int a = r->answers_.front();
    r->answers_.pop_front();
    return a;
  }

  message_handler prev_ = nullptr;
  std::function<void(const shown_msg&)> on_show_;
  std::deque<int> answers_;
  std::vector<shown_msg> shown_;
};

// Registers reg .. reg + n - 1 of an image as the device holds them (16-bit words).
inline std::vector<int> image_words(const reg_image& img, int reg, int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(img[reg + i] & 0xFFFF);
  return v;
}

class DeviceSimTest : public ::testing::Test {
 protected:
  static constexpr int kCom = 5;

  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    init_texts();  // the default texts, whatever an earlier test loaded
    home_ = std::make_unique<config_home_scope>(tmp_.path() + "/config");
    saved_file_hook_ = set_file_error_hook([this](const QString& t) { file_errors_ << t; });
    work_dir.clear();
    ASSERT_TRUE(create_work_dir());

    modb_serial.close_com();
    modb_serial.set_ports_dir((tmp_.path() + "/ports").toStdString());

    // A clean program state: a QOR21 set from the settings, nothing loaded yet.
    common_setup = t_common_setup{};
    common_setup.com_num = kCom;
    common_setup.mod_addr = 1;
    set_model(m_qor21, 0);
    set_default_params();
    poll_busy = false;
    ol_params_read = true;
    timer_on_ = true;
    timer_switches_.clear();

    poll_timer_hook = [this](bool on) {
      timer_on_ = on;
      timer_switches_.push_back(on);
    };
    busy_cursor_hook = [this](bool on) { cursor_busy_ = on; };
    t_device_hooks h;
    h.status_text = [this](int panel, const QString& text) { status_[panel] = text; };
    h.panel_text = [this](const QString& panel, const QString& text) { panels_[panel] = text; };
    h.model_change = [this] { ++model_changes_; };
    h.read_refresh = [this] {
      ++read_refreshes_;
      if (refresh_effect_) refresh_effect_();
    };
    h.memo_text = [this] { return memo_; };
    h.serial_editable = [this] { return serial_editable_; };
    set_device_hooks(std::move(h));
  }

  void TearDown() override {
    modb_serial.close_com();
    modb_serial.set_ports_dir({});
    sim_.stop();
    set_device_hooks({});
    poll_timer_hook = nullptr;
    busy_cursor_hook = nullptr;
    set_file_error_hook(saved_file_hook_);
    work_dir.clear();
    home_.reset();
  }

  // Starts the simulator with these device specs ("addr=1,model=VAQ21,...").
  void start_sim(const std::vector<std::string>& devices, const std::vector<std::string>& extra = {}) {
    ASSERT_TRUE(start_sim_on(sim_, devices, tmp_.path(), kCom, extra));
  }

  static void set_model(int model, int aout_mode) {
    common_setup.dev_mode = model_bit(model);
    common_setup.aout_mode = aout_mode;
  }

  // True when a second master (another program) could open the simulator's port right now.
  bool port_free_for_others() {
    TModbSerial other;
    other.set_ports_dir(modb_serial.ports_dir());
    const bool ok = other.setup_port(kCom, 2, parity_even);
    other.close_com();
    return ok;
  }
  // From now on, records for every message shown whether the port was free meanwhile.
  void watch_port_during_messages() {
    msgs_.on_show([this](const shown_msg& m) { port_free_at_msg_.push_back({m.text, port_free_for_others()}); });
  }

  // Requests the simulator saw, without the control traffic.
  std::vector<SimLogEntry> requests() { return sim_.log(); }
  // (fn, start, count) of every request, for comparing sequences.
  std::vector<req_shape> request_shape() { return request_shapes(sim_); }

  // Fills registers of the simulated device at address 1 (in pieces the control line takes).
  void sim_set(int reg, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); i += 100) {
      std::string cmd = "set 1 " + std::to_string(reg + static_cast<int>(i));
      for (std::size_t k = i; k < values.size() && k < i + 100; ++k) cmd += " " + std::to_string(values[k]);
      ASSERT_TRUE(sim_.ok(cmd)) << cmd;
    }
  }

  QTemporaryDir tmp_;
  SimProcess sim_;
  message_recorder msgs_;

  // What the window side was asked to do.
  bool timer_on_ = true;
  std::vector<bool> timer_switches_;
  bool cursor_busy_ = false;
  std::map<int, QString> status_;
  std::map<QString, QString> panels_;
  int model_changes_ = 0;
  int read_refreshes_ = 0;
  std::function<void()> refresh_effect_;  // what filling the window's controls does to dev_regs
  QString memo_;
  bool serial_editable_ = false;
  std::vector<std::pair<QString, bool>> port_free_at_msg_;  // message, port free while it showed
  QStringList file_errors_;

 private:
  std::unique_ptr<config_home_scope> home_;
  file_error_hook_t saved_file_hook_;
};

// ---------------------------------------------------------------------------------------------
// The real main window

// One application for the test program, with the program's font.
inline void device_window_app() { ensure_test_app("kvl_device_window_test"); }

// The main window started as the program starts it (FormCreate) in a private work directory;
// messages are answered by dlg_auto_answer (confirm). The polling timer runs as started; the
// simulator's line is linked as COM5 in the work directory's ports folder.
class DeviceWindowTest : public MainWindowSimTest {
 protected:
  void SetUp() override {
    device_window_app();
    MainWindowSimTest::SetUp();
    if (HasFatalFailure()) return;
    answers_->clear();
  }

  // Starts the simulator on COM5; with pick_port the port list is rebuilt and COM5 picked as a
  // user would. The request log is cleared.
  void start_sim(const std::vector<std::string>& devices, bool pick_port = true) {
    ASSERT_TRUE(start_window_sim(devices));
    if (pick_port) {
      form_->fill_com_list();
      QComboBox* c = combo("cmb_com_num");
      const int i = c->findText(QStringLiteral("COM5"));
      ASSERT_GE(i, 0);
      c->setCurrentIndex(i);
      form_->cmb_com_numClick();
      ASSERT_EQ(common_setup.com_num, kCom);
    }
    sim_.clear_log();
  }
};

}  // namespace kvl::test
