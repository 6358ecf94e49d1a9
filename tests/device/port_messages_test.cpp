// The messages of reading, programming and the bus scan name the line: a port that does not open
// shows text 78 with the port (its number and device file) and the reason on a further line; a
// device that does not answer shows text 73 with the port and the Modbus address.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "device/program_device.h"
#include "device/read_device.h"
#include "device_fixture.h"
#include "tcp_ports.h"
#include "texts/text_table.h"
#include "ui/scan_devices.h"

namespace kvl::test {
namespace {

const QString kText78 = u"Serial Port kann nicht geöffnet werden. Funktion abgebrochen."_qs;
const QString kText73 = u"Gerät nicht angeschlossen. Bitte Verbindung und Kommunikationseinstellungen prüfen"_qs;
const QString kBr = QStringLiteral("\r\n");

class PortMessages : public DeviceSimTest {
 protected:
  void SetUp() override {
    DeviceSimTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(ports()));
  }
  void TearDown() override {
    if (pty_fd_ >= 0) ::close(pty_fd_);
    DeviceSimTest::TearDown();
  }
  QString ports() const { return tmp_.path() + "/ports"; }
  // ports/COM<n> -> target
  QString link_port(int n, const QString& target) {
    const QString link = ports() + "/COM" + QString::number(n);
    EXPECT_TRUE(QFile::link(target, link));
    return link;
  }
  // A pseudo-terminal of our own that nobody answers on; its slave device file.
  QString own_pty() {
    pty_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(pty_fd_, 0);
    ::grantpt(pty_fd_);
    ::unlockpt(pty_fd_);
    return QString::fromLocal8Bit(::ptsname(pty_fd_));
  }

  // The operations that open the port, each as the user starts it; the message of interest is
  // the last one shown.
  struct operation {
    const char* name;
    std::function<void()> run;
  };
  std::vector<operation> operations() {
    return {
        {"read", [] { read_device(); }},
        {"program",
         [this] {
           msgs_.answer({kDlgConfirm});
           program_device(false);
         }},
        {"bus scan", [] { scan_devices().cmd_controlClick(); }},
    };
  }

  int pty_fd_ = -1;
};

// Fault caught: text 78 alone, which leaves the user guessing which port was meant and whether
// the adapter is missing, another program holds it or the user lacks the right to open it.
TEST_F(PortMessages, PortThatDoesNotOpenIsNamedWithTheReason) {
  ensure_test_app("kvl_test_device");
  struct row {
    const char* name;
    std::function<int()> prepare;  // returns the port number to use
    std::function<QString()> detail;
  };
  TModbSerial other;  // another program holding a line
  other.set_ports_dir(ports().toStdString());
  QString link9, plain;
  const std::vector<row> rows = {
      {"adapter unplugged",
       [&] {
         link9 = link_port(9, tmp_.path() + "/gone/ttyUSB0");
         return 9;
       },
       [&] {
         return "COM9 (" + link9 + u") ist nicht vorhanden: Adapter nicht eingesteckt oder Gerätedatei fehlt."_qs;
       }},
      {"number without a device file", [] { return 200; },
       [] { return u"Für COM200 ist keine Gerätedatei eingerichtet."_qs; }},
      {"not a serial port",
       [&] {
         plain = tmp_.path() + "/notes.txt";
         QFile f(plain);
         EXPECT_TRUE(f.open(QIODevice::WriteOnly));
         link_port(10, plain);
         return 10;
       },
       [&] { return "COM10 (" + QFileInfo(plain).canonicalFilePath() + ") ist keine serielle Schnittstelle."; }},
      {"in use by another program",
       [&] {
         start_sim({"addr=1,model=QOR21"});
         EXPECT_TRUE(other.setup_port(kCom, 2, parity_even));
         return kCom;
       },
       [&] {
         return "COM5 (" + QString::fromStdString(sim_.pty_path()) +
                u") wird bereits von einem anderen Programm benutzt, vielleicht von einer zweiten Instanz dieses "
                u"Programms."_qs;
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    common_setup.com_num = r.prepare();
    for (const operation& op : operations()) {
      SCOPED_TRACE(op.name);
      msgs_.clear();
      op.run();
      ASSERT_FALSE(msgs_.shown().empty());
      EXPECT_EQ(msgs_.shown().back().form, form_error);
      EXPECT_EQ(msgs_.shown().back().text, kText78 + kBr + r.detail());
    }
  }
}

constexpr const char* kPermissionEnv = "KVL_PORT_PERMISSION_PORTS";

// Runs only as the unprivileged program that NoPermissionNamesTheGroupThatGivesAccess starts
// when the tests run as root: reads from COM11 and prints the message shown.
TEST(PortPermissionProgram, Read) {
  const char* ports = ::getenv(kPermissionEnv);
  if (!ports) GTEST_SKIP() << "runs as the program started by PortMessages.NoPermission...";
  modb_serial.set_ports_dir(ports);
  common_setup.com_num = 11;
  common_setup.mod_addr = 1;
  set_message_handler([](int, const QString& text) {
    std::printf("OUT %s\n", QString(text).replace("\r\n", "|").toStdString().c_str());
    return kDlgCancel;
  });
  read_device();
}

// Fault caught: a permission problem reported like any other failure, without the group whose
// members may open the port. Root opens every device file, so as root the read runs in this
// test program started once more as the user "nobody".
TEST_F(PortMessages, NoPermissionNamesTheGroupThatGivesAccess) {
  const QString pty = own_pty();
  const bool root = ::geteuid() == 0;
  // Nobody but the owner may open it (as root: nobody else than root).
  ASSERT_EQ(::chmod(pty.toLocal8Bit().constData(), root ? 0600 : 0), 0);
  link_port(11, pty);
  const std::string group = device_group_name(pty.toStdString());
  ASSERT_FALSE(group.empty());
  const QString want = kText78 + kBr + u"Keine Berechtigung für COM11 ("_qs + pty +
                       u"). Zugriff haben Mitglieder der Gruppe „"_qs + QString::fromStdString(group) + u"“."_qs;
  if (!root) {
    common_setup.com_num = 11;
    EXPECT_EQ(read_device(), read_outcome::no_port);
    ASSERT_EQ(msgs_.shown().size(), 1u);
    EXPECT_EQ(msgs_.shown()[0].text, want);
    return;
  }
  for (QString d = ports(); d.startsWith(tmp_.path()); d = QFileInfo(d).path())
    ASSERT_EQ(::chmod(d.toLocal8Bit().constData(), 0755), 0);  // the ports folder is readable for all
  const std::vector<std::string> out =
      run_test_program_again("PortPermissionProgram.Read", std::string(kPermissionEnv) + "=" + ports().toStdString(),
                             "setpriv --reuid=65534 --regid=65534 --clear-groups");
  ASSERT_EQ(out.size(), 1u) << "setpriv missing or the program did not run as nobody";
  EXPECT_EQ(QString::fromStdString(out[0]), QString(want).replace(kBr, "|"));
}

// Fault caught: text 73 alone, which does not say which port and address were asked - the most
// common cause is simply the wrong address or port picked.
TEST_F(PortMessages, DeviceThatDoesNotAnswerIsNamedWithPortAndAddress) {
  start_sim({"addr=1,model=QOR21"});
  common_setup.mod_addr = 7;  // nobody there
  const QString want = kText73 + kBr + "Keine Antwort vom Gerät mit Adresse 7 an COM5 (" +
                       QString::fromStdString(sim_.pty_path()) + ").";
  EXPECT_EQ(read_device(), read_outcome::no_answer);
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(false), program_outcome::no_answer);
  EXPECT_EQ(msgs_.texts(), (QStringList{want, msg_text(24), want}));
}

// Fault caught: a network port named as "COM257" or by an empty device file, and a failed
// connect worded like a serial port's fault (or as the system's bare error text), which leaves
// the user guessing whether the address, the port number or the gateway is wrong.
TEST_F(PortMessages, NetworkPortIsNamedByItsAddressWithTheReason) {
  kvl_test::deaf_tcp_port deaf;
  kvl_test::full_tcp_port full;
  ASSERT_GT(deaf.port(), 0);
  ASSERT_GT(full.port(), 0);
  const QString refused = "tcp:127.0.0.1:" + QString::number(deaf.port());
  const QString hanging = "mbtcp:127.0.0.1:" + QString::number(full.port());
  struct row {
    QString name;
    QString detail;
  };
  const std::vector<row> rows = {
      {refused, "Die Verbindung zu " + refused +
                    u" wurde abgelehnt: an diesem Port nimmt niemand Verbindungen an, oder das Gateway ist mit einer "
                    u"anderen Verbindung belegt. Adresse und Port des Gateways prüfen."_qs},
      {hanging, hanging + u" antwortet nicht: keine Verbindung innerhalb von 300 ms. Ist das Gateway eingeschaltet "
                          u"und im Netzwerk erreichbar?"_qs},
      {"mbtcp:no-such-host.invalid:502",
       u"Der Rechnername „no-such-host.invalid“ von mbtcp:no-such-host.invalid:502 ist unbekannt."_qs},
      {"COM7", u"„COM7“ ist keine Netzwerkschnittstelle der Form tcp:HOST:PORT oder mbtcp:HOST:PORT."_qs},
  };
  std::vector<std::string> table;
  for (const row& r : rows) table.push_back(r.name.toStdString());
  modb_serial.set_network_ports(table);
  modb_serial.set_network_timeouts({.connect_ms = 300, .answer_ms = 1000});
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name.toStdString());
    common_setup.com_num = kNetPortFirst + static_cast<int>(i);
    msgs_.clear();
    EXPECT_EQ(read_device(), read_outcome::no_port);
    ASSERT_FALSE(msgs_.shown().empty());
    EXPECT_EQ(msgs_.shown().back().text, kText78 + kBr + rows[i].detail);
  }

  // Connected through the simulator's Modbus TCP gateway: a read goes through, and an address
  // nobody answers at is named with the network port.
  SimProcess gw;
  std::string err;
  ASSERT_TRUE(gw.start({"--device", "addr=1,model=QOR21"}, SimGateways{.tcp_rtu = false}, &err)) << err;
  const std::string name = "mbtcp:127.0.0.1:" + std::to_string(gw.mbtcp().port);
  common_setup.com_num = modb_serial.network_port_number(name);
  common_setup.mod_addr = 1;
  msgs_.clear();
  EXPECT_EQ(read_device(), read_outcome::ok);
  common_setup.mod_addr = 7;
  msgs_.clear();
  EXPECT_EQ(read_device(), read_outcome::no_answer);
  EXPECT_EQ(msgs_.texts(), QStringList{kText73 + kBr + "Keine Antwort vom Gerät mit Adresse 7 an " +
                                       QString::fromStdString(name) + "."});
  modb_serial.close_com();
  modb_serial.set_network_ports({});
  modb_serial.set_network_timeouts({});
}

}  // namespace
}  // namespace kvl::test
