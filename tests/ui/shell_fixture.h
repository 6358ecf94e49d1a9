#pragma once
// Runs the real main window's start-up in a temporary current directory and a temporary per-user
// configuration folder, with the message dialog answering by itself and the plain message box of
// the file layer recorded instead of shown.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/common_data.h"
#include "core/device_model.h"
#include "modbus/serial_io.h"
#include "storage/startup_log.h"
#include "storage/sum_file.h"
#include "storage/work_dir.h"
#include "texts/text_table.h"
#include "ui/access.h"
#include "ui/dlg_box.h"
#include "ui/file_dialogs.h"
#include "ui/main_form.h"
#include "ui/startup.h"

namespace kvl {

void mainwin_test_app();

namespace shell_test {

// The program's file dialogs answered from a queue while the object lives: every request is
// kept, the answers are taken in turn, and once they are used up a dialog counts as cancelled.
class queued_picks {
 public:
  queued_picks()
      : old_(set_pick_hook([this](const t_pick_request& r) {
          requests.push_back(r);
          if (answers.empty()) return QString();
          QString a = answers.front();
          answers.erase(answers.begin());
          return a;
        })) {}
  ~queued_picks() { set_pick_hook(old_); }
  queued_picks(const queued_picks&) = delete;
  queued_picks& operator=(const queued_picks&) = delete;

  std::vector<QString> answers;
  std::vector<t_pick_request> requests;

 private:
  pick_hook_t old_;
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainwin_test_app();
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QDir(tmp_.path()).mkpath(QStringLiteral("cwd")));
    ASSERT_TRUE(QDir(tmp_.path()).mkpath(QStringLiteral("cfg")));
    old_cwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd()));
    had_xdg_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    old_xdg_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", cfg().toLocal8Bit());
    common_setup = t_common_setup{};
    ol_status = t_ol_status{};
    work_dir.clear();
    startup_log.clear();
    set_critical_box([this](const QString& text) { critical_.append(text); });
  }

  void TearDown() override {
    form_.reset();
    set_critical_box({});
    set_file_error_hook({});
    set_access_status_sink({});
    param_crc_hook = nullptr;
    set_main_window(nullptr);
    modb_serial.close_com();
    modb_serial.set_ports_dir(std::string());
    QDir::setCurrent(old_cwd_);
    if (had_xdg_)
      qputenv("XDG_CONFIG_HOME", old_xdg_);
    else
      qunsetenv("XDG_CONFIG_HOME");
    work_dir.clear();
    init_texts();
  }

  QString cwd() const { return tmp_.path() + QStringLiteral("/cwd"); }
  QString cfg() const { return tmp_.path() + QStringLiteral("/cfg"); }
  // A file of the default work directory.
  QString work_path(const QString& name) const { return cfg() + QStringLiteral("/Halvorn/Korvalis8/") + name; }
  bool write_work(const QString& name, const QString& payload) {
    QDir().mkpath(cfg() + QStringLiteral("/Halvorn/Korvalis8"));
    return write_sum_file(work_path(name), payload);
  }
  static bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
  }

  // Creates the main window and runs its initialisation; messages are answered by `answers`.
  TMain_Form& start(std::vector<int> answers = {}) {
    form_ = std::make_unique<TMain_Form>();
    dlg_auto_answer auto_answer(std::move(answers));
    form_->FormCreate();
    startup_messages_ = auto_answer.shown();
    return *form_;
  }
  TMain_Form& form() { return *form_; }

  // Questions among recorded messages.
  static int questions(const std::vector<t_dlg_record>& shown, const QString& text) {
    int n = 0;
    for (const auto& r : shown)
      if (r.form_mode == form_question && r.message == text) ++n;
    return n;
  }

  QTemporaryDir tmp_;
  QString old_cwd_;
  QByteArray old_xdg_;
  bool had_xdg_ = false;
  QStringList critical_;
  std::vector<t_dlg_record> startup_messages_;
  std::unique_ptr<TMain_Form> form_;
};

}  // namespace shell_test
}  // namespace kvl
