#pragma once
// A main window talking to the simulator process over a pseudo-terminal linked as COM5, with
// messages answered by the auto-answer hook, for the calibration tests. Each test starts its own
// simulator with the device it needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calibration/output_cal.h"
#include "core/common_data.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "device/device_access.h"
#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "texts/text_table.h"
#include "ui/calib_in.h"
#include "ui/dlg_box.h"
#include "ui/form_state_ui.h"
#include "ui/main_form.h"

namespace kvl::test {

constexpr int kSimCom = 5;

inline void calib_test_app() {
  ensure_test_app("kvl_test_calibration_window");
  apply_visual_style(QStringLiteral("Windows"));
}

class CalibWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calib_test_app();
    init_texts();
    ASSERT_TRUE(dir_.isValid());
    home_ = std::make_unique<config_home_scope>(dir_.path());
    work_dir.clear();  // the private work directory, as the start-up creates it
    ASSERT_TRUE(create_work_dir());
    poll_busy = false;
    form_busy = false;
    forced_output = {};  // no output forced by an earlier test
    timer_log_.clear();
    poll_timer_hook = [this](bool on) { timer_log_.push_back(on); };
  }

  void TearDown() override {
    modb_serial.close_com();
    modb_serial.set_ports_dir({});
    poll_timer_hook = {};
    forced_output = {};
    poll_busy = false;
    form_busy = false;
    if (form_) {
      set_main_window(nullptr);
      form_.reset();
    }
    work_dir.clear();
    home_.reset();
  }

  // Simulator with one device at address 1, and the window set up for that model with a loaded
  // configuration at full access.
  void start(const std::string& model, const std::string& extra = {}, int aout_mode = 0) {
    std::string spec = "addr=1,model=" + model + (aout_mode == 1 ? ",output=voltage" : "") + extra;
    ASSERT_TRUE(start_sim_on(sim, {spec}, dir_.path(), kSimCom));
    modb_serial.set_ports_dir(dir_.path().toStdString() + "/ports");
    const int m = model_by_name(model);
    ASSERT_GE(m, 0) << model;
    open_window(m, aout_mode);
  }

  // The window alone (no simulator), for model m.
  void open_window(int m, int aout_mode = 0) {
    common_setup.com_num = kSimCom;
    common_setup.mod_addr = 1;
    common_setup.dev_mode = model_bit(m);
    common_setup.aout_mode = aout_mode;
    set_default_params();
    common_setup.cfg_loaded = true;
    common_setup.acc_level = 2;
    if (form_) {
      set_main_window(nullptr);
      form_.reset();
    }
    form_ = std::make_unique<TMain_Form>();
    set_main_window(form_.get());
    form_->resize(1109, 629);
    model_changed(*form_);
  }

  static int model_by_name(const std::string& name) {
    for (int i = 0; i < kModelCount; ++i)
      if (name == dev_tab[i].name) return i;
    return -1;
  }

  TMain_Form& f() { return *form_; }
  template <class T>
  T* w(const char* name) {
    T* c = form_->ctl<T>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Shows the window, makes it the active one and brings a page of pg_main / pg_calib to front.
  void show_page(const char* calib_page) {
    form_->show();
    QApplication::setActiveWindow(form_.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    form_->select_page(QStringLiteral("tab_calib"));
    form_->select_page(QString::fromLatin1(calib_page));
  }

  // Runs `action` once the progress dialog shows (polled every 20 ms while the test waits in it).
  void when_progress_shows(std::function<void(TCalib_in&)> action) {
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, action] {
      TCalib_in& d = Calib_in();
      if (!d.isVisible()) return;
      t->stop();
      t->deleteLater();
      action(d);
    });
    t->start();
  }

  // Requests of the log that are not reads of the live block by the calibration ticks.
  static bool is_tick(const SimLogEntry& e) { return e.fn == 3 && e.start == 25 && e.count == 20; }
  int tick_count() {
    int n = 0;
    for (const auto& e : sim.log()) n += is_tick(e);
    return n;
  }
  std::vector<SimLogEntry> writes() {
    std::vector<SimLogEntry> out;
    for (const auto& e : sim.log())
      if (e.fn == 16) out.push_back(e);
    return out;
  }
  int sim_reg(int reg) {
    const auto v = sim.regs(1, reg, 1);
    return v.empty() ? -1 : v[0];
  }
  // Messages shown so far, as their texts.
  std::vector<QString> messages(const dlg_auto_answer& a) const {
    std::vector<QString> out;
    for (const auto& r : a.shown()) out.push_back(r.message);
    return out;
  }

  SimProcess sim;
  std::vector<bool> timer_log_;  // polling timer switched off (false) / on (true)

 private:
  QTemporaryDir dir_;
  std::unique_ptr<config_home_scope> home_;
  std::unique_ptr<TMain_Form> form_;
};

}  // namespace kvl::test
