#pragma once
// The real main window (offscreen) started as the program starts it (FormCreate) in a private
// work directory and configuration folder, messages answered by dlg_auto_answer (confirm), and a
// simulator whose line is linked as COM5 in the work directory's ports folder. The test programs
// that include it link the window library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "modbus/serial_io.h"
#include "sim_process.h"
#include "storage/work_dir.h"
#include "test_env.h"
#include "ui/dlg_box.h"
#include "ui/main_form.h"
#include "ui/startup.h"

namespace kvl::test {

using req_shape = std::tuple<int, int, int>;  // function, start, count

// (function, start, count) of the requests the simulator saw since its log was cleared; with
// fn set, only those of that function.
inline std::vector<req_shape> request_shapes(SimProcess& sim, int fn = 0) {
  std::vector<req_shape> v;
  for (const auto& e : sim.log())
    if (fn == 0 || e.fn == fn) v.emplace_back(e.fn, e.start, e.count);
  return v;
}

class MainWindowSimTest : public ::testing::Test {
 protected:
  static constexpr int kCom = 5;

  // The application must exist (ensure_test_app) before this runs.
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    home_ = std::make_unique<config_home_scope>(tmp_.path() + "/config");
    work_dir.clear();
    answers_ = std::make_unique<dlg_auto_answer>(std::vector<int>{}, kDlgConfirm);
    form_ = std::make_unique<TMain_Form>();
    form_->FormCreate();
    ASSERT_FALSE(form_->startup_failed);
    ports_ = work_ports_dir();
    ASSERT_FALSE(ports_.isEmpty());
  }

  void TearDown() override {
    if (form_) form_->Timer1()->stop();
    modb_serial.close_com();
    sim_.stop();
    form_.reset();
    answers_.reset();
    modb_serial.set_ports_dir({});
    work_dir.clear();
    home_.reset();
  }

  // Starts the simulator with these devices on COM5 of the work directory's ports folder.
  ::testing::AssertionResult start_window_sim(const std::vector<std::string>& devices) {
    return start_sim_on(sim_, devices, QFileInfo(ports_).path(), kCom);
  }

  QComboBox* combo(const char* n) const { return form_->ctl<QComboBox>(QString::fromLatin1(n)); }
  QString label(const char* n) const {
    auto* l = form_->ctl<QLabel>(QString::fromLatin1(n));
    return l ? l->text() : QStringLiteral("<none: %1>").arg(QString::fromLatin1(n));
  }
  QString edit(const char* n) const {
    auto* e = form_->ctl<QLineEdit>(QString::fromLatin1(n));
    return e ? e->text() : QStringLiteral("<none: %1>").arg(QString::fromLatin1(n));
  }
  QString panel(int i) const { return form_->status_panel(i)->text(); }
  // The messages shown since the last clear of answers_.
  QStringList shown() const {
    QStringList l;
    for (const auto& r : answers_->shown()) l << r.message;
    return l;
  }

  QTemporaryDir tmp_;
  std::unique_ptr<dlg_auto_answer> answers_;
  std::unique_ptr<TMain_Form> form_;
  SimProcess sim_;
  QString ports_;

 private:
  std::unique_ptr<config_home_scope> home_;
};

}  // namespace kvl::test
