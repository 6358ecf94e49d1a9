// The port box tells why it is empty or short: the hint under it (no permission, with the group
// that gives access; in use by another program; no serial ports at all), refreshed whenever the
// list is filled again, and the device file behind each port as the tooltip of its item.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <filesystem>
#include <string>
#include <vector>

#include "device/port_messages.h"
#include "device/port_select.h"
#include "modbus/port_diag.h"
#include "modbus/serial_io.h"
#include "shell_fixture.h"
#include "silent_pty.h"

namespace kvl::port_hint_ui {
namespace {

// A pseudo-terminal nobody answers on, its device file as the window names it.
class own_pty : public test::silent_pty {
 public:
  QString path() const { return QString::fromStdString(silent_pty::path()); }
};

constexpr int kFree = 150;  // above the built-in table: named by the ports folder only
constexpr int kHeld = 151;

class PortHintUi : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_FALSE(free_.path().isEmpty());
    ASSERT_FALSE(held_.path().isEmpty());
    ASSERT_TRUE(QDir().mkpath(work_path(QStringLiteral("ports"))));
    ASSERT_TRUE(QFile::link(free_.path(), work_path(QStringLiteral("ports/COM%1").arg(kFree))));
    ASSERT_TRUE(QFile::link(held_.path(), work_path(QStringLiteral("ports/COM%1").arg(kHeld))));
  }
  void TearDown() override {
    other_.release_claim();
    ShellTest::TearDown();
  }
  QComboBox* box() { return form().ctl<QComboBox>("cmb_com_num"); }
  QLabel* hint() { return form().ctl<QLabel>("xlbl_port_hint"); }
  int item_of(int n) { return box()->findText(QStringLiteral("COM%1").arg(n)); }
  // Another program holds the line of kHeld (an exclusive lock of its own).
  void hold_line() {
    other_.set_ports_dir(work_path(QStringLiteral("ports")).toStdString());
    ASSERT_TRUE(other_.claim_port(kHeld));
  }

  own_pty free_;
  own_pty held_;
  TModbSerial other_;
};

// Fault caught: a port held by another program vanishes from the list without a word, and the
// word stays after the other program has let it go (the hint not refreshed with the list).
TEST_F(PortHintUi, LineInUseIsNamedUnderThePortBoxUntilItIsFree) {
  hold_line();
  start();
  form().show();
  const QString busy = QStringLiteral("%1 wird von einem anderen Programm benutzt").arg(held_.path());
  EXPECT_GE(item_of(kFree), 0);
  EXPECT_LT(item_of(kHeld), 0);
  EXPECT_TRUE(hint()->isVisible());
  EXPECT_TRUE(hint()->text().split('\n').contains(busy)) << hint()->text().toStdString();

  // The list is filled again when the box gets the focus: the line is free now.
  other_.release_claim();
  form().cmb_com_numEnter();
  EXPECT_GE(item_of(kHeld), 0);
  EXPECT_FALSE(hint()->text().contains(held_.path())) << hint()->text().toStdString();
  EXPECT_EQ(hint()->isVisible(), !hint()->text().isEmpty());
  // What the window says is what the probe gives, from the same code as the command line's list.
  EXPECT_EQ(hint()->text(), port_hint_text(port_problems(com_probe), box()->count() == 0));
}

// Fault caught: the user cannot tell which adapter a COM number is.
TEST_F(PortHintUi, EachSerialPortShowsItsDeviceFileAsTooltip) {
  start();
  for (const auto& [n, path] : {std::pair{kFree, free_.path()}, std::pair{kHeld, held_.path()}}) {
    const int i = item_of(n);
    ASSERT_GE(i, 0) << n;
    const QString dev = QString::fromStdString(std::filesystem::canonical(path.toStdString()).string());
    EXPECT_EQ(box()->itemData(i, Qt::ToolTipRole).toString(), QStringLiteral("COM%1: %2").arg(n).arg(dev));
  }
  // The stable by-id name is put in brackets behind the device file.
  EXPECT_EQ(port_item_tip(33, "/dev/ttyUSB0", {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0"}),
            QStringLiteral("COM33: /dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0)"));
}

// The hint for every kind of problem, shown by the window (tests run as root, whom file modes do
// not stop: the refusals are given as data). Fault caught: a hard-coded group, an empty list
// without a word, a hint that shifts the controls below the port box while there is nothing to say.
TEST_F(PortHintUi, HintTellsEachProblemAndTakesNoRoomWhenThereIsNone) {
  start();
  form().resize(1109, 700);
  form().show();
  auto problem = [](port_problem_kind k, const char* dev, const char* group = "") {
    return t_port_problem{k, 33, dev, group};
  };
  using k = port_problem_kind;
  struct row {
    const char* what;
    std::vector<t_port_problem> problems;
    bool box_empty;
    QString text;
  };
  const std::vector<row> rows = {
      {"nothing to say", {}, false, ""},
      {"no serial port at all", {}, true, "Keine seriellen Schnittstellen gefunden"},
      {"no permission",
       {problem(k::permission, "/dev/ttyUSB0", "dialout")},
       true,
       u"Keine Berechtigung für /dev/ttyUSB0 – Benutzer zur Gruppe dialout hinzufügen und neu anmelden"_qs},
      {"no permission, two groups, group unknown",
       {problem(k::permission, "/dev/ttyS0", "dialout"), problem(k::permission, "/dev/ttyACM0", "plugdev"),
        problem(k::permission, "/dev/ttyS1", "dialout"), problem(k::permission, "/dev/ttyX", "")},
       false,
       u"Keine Berechtigung für /dev/ttyS0, /dev/ttyS1 – Benutzer zur Gruppe dialout hinzufügen und neu anmelden\n"
       u"Keine Berechtigung für /dev/ttyACM0 – Benutzer zur Gruppe plugdev hinzufügen und neu anmelden\n"
       u"Keine Berechtigung für /dev/ttyX – der Benutzer braucht Lese- und Schreibrecht auf die Gerätedatei"_qs},
      {"in use", {problem(k::busy, "/dev/ttyUSB1")}, false, "/dev/ttyUSB1 wird von einem anderen Programm benutzt"},
      {"many in use",
       {problem(k::busy, "/dev/ttyUSB1"), problem(k::busy, "/dev/ttyUSB2"), problem(k::busy, "/dev/ttyUSB3"),
        problem(k::busy, "/dev/ttyUSB4"), problem(k::busy, "/dev/ttyUSB5")},
       true,
       "/dev/ttyUSB1, /dev/ttyUSB2, /dev/ttyUSB3 und 2 weitere werden von anderen Programmen benutzt"},
  };
  QWidget* com = box();
  QWidget* addr = form().ctl<QWidget>("cmb_mod_addr");
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const QString text = port_hint_text(r.problems, r.box_empty);
    EXPECT_EQ(text, r.text);
    form().show_port_hint(text);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    EXPECT_EQ(hint()->text(), r.text);
    EXPECT_EQ(hint()->isVisible(), !r.text.isEmpty());
    const int gap = addr->geometry().top() - com->geometry().bottom() - 1;
    if (r.text.isEmpty()) {
      EXPECT_EQ(gap, 6) << "the hidden hint still takes room";
    } else {
      // Between the port box and the address box, every line shown in full.
      EXPECT_GT(hint()->geometry().top(), com->geometry().bottom());
      EXPECT_LT(hint()->geometry().bottom(), addr->geometry().top());
      EXPECT_GE(hint()->height(), hint()->heightForWidth(hint()->width()));
    }
  }
}

}  // namespace
}  // namespace kvl::port_hint_ui
