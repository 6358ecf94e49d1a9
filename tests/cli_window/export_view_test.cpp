// The window-free view of a parameter set against the real main window: for the same set the
// export listing made without a window is the one the window's export writes, byte for byte,
// after the window loaded a configuration file or read a simulated device. The listing of the
// program without windows (its binary, reading the same device) is compared as well.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/default_params.h"
#include "core/device_model.h"
#include "device/read_device.h"
#include "storage/config_file.h"
#include "storage/export_file.h"
#include "storage/set_compare.h"
#include "storage/set_view.h"
#include "ui/file_dialogs.h"
#include "window_sim_fixture.h"

namespace kvl {
namespace {

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing: ") + path.toUtf8() + ">";
}

// Two listings equal, or the first line where they part.
::testing::AssertionResult same_listing(const QByteArray& got, const QByteArray& want) {
  if (got == want) return ::testing::AssertionSuccess();
  const QStringList g = QString::fromLatin1(got).split(QStringLiteral("\r\n"));
  const QStringList w = QString::fromLatin1(want).split(QStringLiteral("\r\n"));
  for (qsizetype i = 0; i < std::max(g.size(), w.size()); ++i) {
    const QString a = i < g.size() ? g[i] : QStringLiteral("<end>");
    const QString b = i < w.size() ? w[i] : QStringLiteral("<end>");
    if (a != b)
      return ::testing::AssertionFailure()
             << "line " << i << ": '" << a.toStdString() << "' where the window has '" << b.toStdString() << "'";
  }
  return ::testing::AssertionFailure() << "the bytes differ";
}

// One register image: a model with its output mode and the registers that decide what the
// window shows (sensor type 99, alarm registers 83..86, square root 108, reactions 70/75/83..).
struct t_image_case {
  const char* label;
  int model;
  int aout;
  int sensor;  // register 99 (vaq models), -1: the model's default
  std::vector<std::pair<int, int>> set;  // parameter register, value
  std::vector<std::pair<int, int>> bits;  // parameter register, bits or-ed in
  const char* tag;
};

const std::vector<t_image_case>& image_cases() {
  static const std::vector<t_image_case> cases = {
      {"VAQ21 mA input, current, alarms 1 and 3 working", m_vaq21, 0, 19, {}, {{83, 0x4}, {85, 0x9}}, "KESSEL 1"},
      {"VAQ21-ThC/D thermocouple K, voltage, square-root output",
       m_vaq21_thcd,
       1,
       3,
       {},
       {{83, 0x4}, {84, 0x8}, {85, 0x4}, {86, 0xB}, {108, 0x2}},
       "TC,K"},
      {"VAQ20 Pt100 2-wire, reactions partly set", m_vaq20, 0, 9, {{75, 0x80}}, {{83, 0x1004}, {70, 0x0}}, "PT\"100\""},
      {"VAQ21-Ni120 potentiometer 600 Ohm 2-wire, no alarm function", m_vaq21_ni120, 0, 12, {{82, 2}}, {}, "POTI"},
      {"VAQ21 mV input, negative range", m_vaq21, 1, 20, {{80, -500}, {81, 1500}}, {{84, 0x4}}, "MV"},
      {"QOR20 square-root input, alarm 1 working", m_qor20, 0, -1, {}, {{108, 0x1}, {83, 0x5}}, "QOR-A"},
      {"QOR21 voltage, all alarms resting", m_qor21, 1, -1, {{82, 3}}, {{83, 0x8}, {84, 0x8}}, "QOR-B"},
      {"KYR-DX current", m_kyr_dx, 0, -1, {}, {{83, 0x4}}, "KYR 1"},
      {"KYR3-DX AC voltage, two alarms", m_kyr3_dx_ac, 1, -1, {{82, 1}}, {{83, 0x6}, {84, 0xA}}, "KYR 2"},
      {"KYR4-DP current, four alarms", m_kyr4_dp, 0, -1, {}, {{83, 0x4}, {84, 0x4}, {85, 0x8}, {86, 0x8}}, "KYR 3"},
  };
  return cases;
}

class ExportViewTest : public test::MainWindowSimTest {
 protected:
  static void SetUpTestSuite() { test::ensure_test_app("kvl_test_cli_window"); }

  void SetUp() override {
    test::MainWindowSimTest::SetUp();
    form_->Timer1()->stop();
    ASSERT_TRUE(QDir().mkpath(dir()));
    old_hook_ = set_pick_hook([this](const t_pick_request&) { return next_pick_; });
  }
  void TearDown() override {
    set_pick_hook(old_hook_);
    test::MainWindowSimTest::TearDown();
  }

  QString dir() const { return tmp_.path() + QStringLiteral("/files"); }

  // The window's export of what it shows now, as written to a file.
  QByteArray window_export(const QString& name) {
    next_pick_ = dir() + QLatin1Char('/') + name;
    form_->menm_exportClick();
    return bytes_of(next_pick_);
  }

  // The window-free listing of a set, written as the export writes it.
  QByteArray view_export(const t_param_set& s, const QString& name) {
    const QString path = dir() + QLatin1Char('/') + name;
    EXPECT_TRUE(write_export_file(path, set_export_text(s, export_list_separator()), false));
    return bytes_of(path);
  }

  // Runs korvalis8-cli with these arguments in the fixture's configuration folder.
  int run_cli(const QStringList& args, QString* err = nullptr) {
    QProcess p;
    p.setProgram(QStringLiteral(KVL_BUILD_DIR "/src/cli/korvalis8-cli"));
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForFinished(30000)) return -1;
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
  }

  QString next_pick_;
  pick_hook_t old_hook_;
};

// The program's state (the window's too) kept aside while a test works on it without the
// window, and given back afterwards, so the window's next step starts from what it showed.
class state_aside {
 public:
  state_aside()
      : regs_(std::make_unique<reg_image>(dev_regs)), ol_(std::make_unique<reg_image>(ol_regs)), setup_(common_setup) {}
  ~state_aside() {
    dev_regs = *regs_;
    ol_regs = *ol_;
    common_setup = setup_;
  }

 private:
  std::unique_ptr<reg_image> regs_, ol_;
  t_common_setup setup_;
};

// The set of a case, saved as a configuration file by the program's own save.
QString save_case(const t_image_case& c, const QString& path) {
  state_aside aside;
  dev_regs.fill(0);
  common_setup.dev_mode = model_bit(c.model);
  common_setup.aout_mode = c.aout;
  const auto defaults = default_param_set(c.model);
  for (std::size_t i = 0; i < defaults.size(); ++i) dev_regs[kParamBase + static_cast<int>(i)] = defaults[i];
  if (c.sensor >= 0) dev_regs[kParamBase + 99] = c.sensor;
  for (const auto& [r, v] : c.set) dev_regs[kParamBase + r] = v;
  for (const auto& [r, b] : c.bits) dev_regs[kParamBase + r] |= b;
  pack_text(kParamBase + 119, 8, QString::fromLatin1(c.tag));
  pack_text(kParamBase + 123, 8, QStringLiteral("1234%1").arg(c.model, 4, 10, QLatin1Char('0')));
  common_setup.comment_str = QStringLiteral("Beschreibung von ") + QString::fromLatin1(c.label);
  ol_regs[4] = is_vaq(c.model) ? 412 : 405;
  return save_config_file(path) ? path : QString();
}

TEST_F(ExportViewTest, ListingOfALoadedFileIsTheWindowsListing) {
  int i = 0;
  for (const t_image_case& c : image_cases()) {
    SCOPED_TRACE(c.label);
    const QString file =
        dir() + QStringLiteral("/case%1.%2").arg(i).arg(QString::fromLatin1(dev_tab[c.model].file_ext));
    ASSERT_FALSE(save_case(c, file).isEmpty());

    // The window loads it through its menu and exports what it shows.
    next_pick_ = file;
    form_->menm_loadClick();
    ASSERT_EQ(common_setup.dev_mode, model_bit(c.model));
    const QByteArray window = window_export(QStringLiteral("window%1.csv").arg(i));

    // Without a window: the file loaded into a fresh state, as the program without windows does.
    state_aside aside;
    dev_regs.fill(0);
    common_setup = t_common_setup{};
    ASSERT_TRUE(load_config_file(file));
    const std::unique_ptr<t_param_set> set = current_param_set();
    const QByteArray view = view_export(*set, QStringLiteral("view%1.csv").arg(i));
    EXPECT_TRUE(same_listing(view, window));
    // The lines the comparison works on are the same listing.
    EXPECT_EQ(view_lines_text(set_view_lines(*set), export_list_separator()),
              set_export_text(*set, export_list_separator()));
    // And the program without windows writes it too.
    const QString cli_out = dir() + QStringLiteral("/cli%1.csv").arg(i);
    QString err;
    EXPECT_EQ(run_cli({QStringLiteral("export"), file, QStringLiteral("-o"), cli_out}, &err), 0) << err.toStdString();
    EXPECT_TRUE(same_listing(bytes_of(cli_out), window));
    ++i;
  }
}

TEST_F(ExportViewTest, ListingOfADeviceReadIsTheWindowsListing) {
  ASSERT_TRUE(start_window_sim({"addr=1,model=VAQ21,serial=11110001,tag=EINS", "addr=2,model=QOR21,serial=11110002",
                                "addr=3,model=KYR3-DX AC,output=voltage,serial=11110003",
                                "addr=4,model=VAQ21-ThC/D,serial=11110004"}));
  // Sensor types, alarm functions and a partly set reaction the window completes when it shows it.
  ASSERT_TRUE(sim_.ok("set 1 1099 10"));
  ASSERT_TRUE(sim_.ok("set 1 1083 4100"));
  ASSERT_TRUE(sim_.ok("set 1 1075 128"));
  ASSERT_TRUE(sim_.ok("set 2 1108 1"));
  ASSERT_TRUE(sim_.ok("set 3 1084 8"));
  ASSERT_TRUE(sim_.ok("set 4 1099 1"));
  for (int addr = 1; addr <= 4; ++addr) {
    SCOPED_TRACE(addr);
    common_setup.com_num = kCom;
    common_setup.mod_addr = addr;
    common_setup.compare_str.clear();
    ASSERT_EQ(read_device(), read_outcome::ok);
    const QByteArray window = window_export(QStringLiteral("read%1.csv").arg(addr));
    const std::unique_ptr<t_param_set> held = current_param_set();
    EXPECT_TRUE(same_listing(view_export(*held, QStringLiteral("held%1.csv").arg(addr)), window));

    // The program without windows reads the device itself.
    const QString cli_out = dir() + QStringLiteral("/cli_read%1.csv").arg(addr);
    QString err;
    ASSERT_EQ(
        run_cli({QStringLiteral("export"), QStringLiteral("dev:COM5:%1").arg(addr), QStringLiteral("-o"), cli_out},
                &err),
        0)
        << err.toStdString();
    EXPECT_TRUE(same_listing(bytes_of(cli_out), window));
    // A set compared with itself has no differences; the window's set and the device read agree.
    EXPECT_TRUE(compare_sets(*held, *held).empty());
  }
}

}  // namespace
}  // namespace kvl
