// The network port dialog in the real main window, worked with keys and clicks: what it refuses,
// a port added and then in the port box, selected, used and saved; a port removed; the network
// ports of the settings in the box at start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "modbus/serial_io.h"
#include "shell_fixture.h"
#include "storage/settings.h"
#include "ui/net_port_dlg.h"

namespace kvl::net_ports_ui {
namespace {

using ports_t = std::vector<std::string>;

class NetPortsUi : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    modb_serial.set_network_ports({});
    modb_serial.set_network_timeouts({});
  }
  void TearDown() override {
    ShellTest::TearDown();
    modb_serial.set_network_ports({});
    modb_serial.set_network_timeouts({});
  }

  // Opens the dialog through its menu item; `act` works it while it is open. False when the
  // dialog did not open or was still open after `act`.
  bool with_dialog(const std::function<void(Tnet_port_dlg&)>& act) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<Tnet_port_dlg*>(QApplication::activeModalWidget());
      if (!d) return;
      acted = true;
      act(*d);
    });
    QTimer guard;
    guard.setSingleShot(true);
    bool left_open = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
      left_open = true;
      while (QWidget* m = QApplication::activeModalWidget()) m->close();
    });
    guard.start(5000);
    form().ctl<QAction>("menm_net_ports")->trigger();
    return acted && !left_open;
  }

  QComboBox* port_box() { return form().ctl<QComboBox>("cmb_com_num"); }
  QStringList box_items() {
    QStringList items;
    for (int i = 0; i < port_box()->count(); ++i) items << port_box()->itemText(i);
    return items;
  }
  // The network part of the saved settings, and the port they select.
  t_net_setup saved(int* com_num) {
    t_common_setup s;
    t_net_setup net;
    apply_settings_payload(read_work_file(kSettingsFile), s, &net);
    *com_num = s.com_num;
    return net;
  }
  void write_settings(int com_num, const t_net_setup& net) {
    t_common_setup s;
    s.com_num = com_num;
    s.dev_mode = 1;
    ASSERT_TRUE(write_work(QStringLiteral("Korvalis_8.cfg"), settings_payload(s, net)));
  }
};

void replace_text(QWidget* field, const QString& text) {
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty())
    QTest::keyClick(field, Qt::Key_Delete);
  else
    QTest::keyClicks(field, text);
}

void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

void select_row(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

QStringList rows(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Fault caught: a port the master cannot open added to the table, a refusal without a word of
// why, the user sent to the wrong field, or the default TCP port not following the framing.
TEST_F(NetPortsUi, RefusesWhatCannotBeAPortAndSaysWhy) {
  write_settings(3, {{"mbtcp:10.0.0.5:502"}, {}});
  start();
  struct Case {
    const char* host;
    const char* port;
    QString message;
    const char* focus;
  };
  const Case cases[] = {
      {"", "502", QString::fromUtf8("Bitte den Host des Gateways eingeben: einen Namen oder eine IP-Adresse."),
       "txt_net_host"},
      {"10.0.0.7", "70000", QString::fromUtf8("Der TCP-Port muss eine Zahl von 1 bis 65535 sein."), "txt_net_tcp_port"},
      {"10.0.0.7", "", QString::fromUtf8("Der TCP-Port muss eine Zahl von 1 bis 65535 sein."), "txt_net_tcp_port"},
      {"gate way", "502", QString::fromUtf8("„gate way“ ist weder ein gültiger Hostname noch eine gültige IP-Adresse."),
       "txt_net_host"},
      {"10.0.0.5", "502", QString::fromUtf8("Der Netzwerkanschluss mbtcp:10.0.0.5:502 ist bereits eingerichtet."),
       "txt_net_host"},
  };
  dlg_auto_answer answers;
  QStringList defaults;
  ASSERT_TRUE(with_dialog([&](Tnet_port_dlg& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Netzwerkanschlüsse"));
    EXPECT_EQ(rows(d.lst_net_ports), QStringList{"mbtcp:10.0.0.5:502"});
    EXPECT_FALSE(d.cmd_net_remove->isEnabled()) << "nothing selected, nothing to remove";
    // The default port follows the framing until the user types one.
    defaults << d.cmb_net_framing->currentText() << d.txt_net_tcp_port->text();
    QTest::keyClick(d.cmb_net_framing, Qt::Key_Down);
    defaults << d.cmb_net_framing->currentText() << d.txt_net_tcp_port->text();
    replace_text(d.txt_net_tcp_port, "5020");
    QTest::keyClick(d.cmb_net_framing, Qt::Key_Up);
    defaults << d.txt_net_tcp_port->text();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.host + std::string(" / ") + c.port);
      answers.clear();
      replace_text(d.txt_net_host, QString::fromUtf8(c.host));
      replace_text(d.txt_net_tcp_port, QString::fromUtf8(c.port));
      click(d.cmd_net_add);
      ASSERT_EQ(answers.shown().size(), 1u);
      EXPECT_EQ(answers.last().form_mode, form_error);
      EXPECT_EQ(answers.last().message, c.message);
      EXPECT_EQ(d.focusWidget() ? d.focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
      EXPECT_EQ(rows(d.lst_net_ports), QStringList{"mbtcp:10.0.0.5:502"});
    }
    // OK with a refused port still typed: the message, and the dialog stays.
    answers.clear();
    replace_text(d.txt_net_tcp_port, "0");
    click(d.cmd_ok);
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(d.isVisible());
    click(d.cmd_abort);
  }));
  EXPECT_EQ(defaults, (QStringList{"Modbus TCP (Modbus-Gateway)", "502",
                                   QString::fromUtf8("RTU über TCP (transparentes Gateway)"), "4001", "5020"}));
  EXPECT_EQ(modb_serial.network_ports(), ports_t{"mbtcp:10.0.0.5:502"});
  int com = 0;
  EXPECT_EQ(saved(&com).ports, ports_t{"mbtcp:10.0.0.5:502"});
  EXPECT_EQ(com, 3) << "a cancelled dialog changed the settings";
}

// Fault caught: an added port missing from the port box, not selected, selected under another
// number, lost at the next start, or the box pick of a network port not reaching com_num.
TEST_F(NetPortsUi, AddedPortIsInTheBoxSelectedAndSaved) {
  start();
  auto* comm = form().findChild<QMenu*>(QStringLiteral("menm_comm"));
  ASSERT_TRUE(comm);
  QStringList items;
  for (QAction* a : comm->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  EXPECT_EQ(items, (QStringList{"menm_dev_read", "menm_prog_param", "-", "menm_prog_cal", "-", "menm_connected",
                                "menm_trend", "-", "menm_net_ports", "menm_traffic"}));
  EXPECT_EQ(form().ctl<QAction>("menm_net_ports")->text(), QString::fromUtf8("Netzwerkanschlüsse..."));
  const QStringList serial = box_items();

  dlg_auto_answer answers;
  ASSERT_TRUE(with_dialog([&](Tnet_port_dlg& d) {
    EXPECT_EQ(d.focusWidget(), d.txt_net_host);
    QTest::keyClick(d.cmb_net_framing, Qt::Key_Down);  // RTU over TCP
    QTest::keyClicks(d.txt_net_host, "192.168.1.20");
    click(d.cmd_net_add);
    EXPECT_EQ(rows(d.lst_net_ports), QStringList{"tcp:192.168.1.20:4001"});
    EXPECT_TRUE(d.txt_net_host->text().isEmpty());
    // The next one typed and confirmed with Return: added at OK.
    QTest::keyClick(d.cmb_net_framing, Qt::Key_Up);  // Modbus TCP
    QTest::keyClicks(d.txt_net_host, " gw2 ");
    replace_text(d.txt_net_tcp_port, "1502");
    replace_text(d.spn_net_connect_ms, "2500");
    replace_text(d.spn_net_answer_ms, "300");
    QTest::keyClick(d.spn_net_answer_ms, Qt::Key_Return);
  }));
  EXPECT_TRUE(answers.shown().empty()) << answers.last().message.toStdString();
  const ports_t want{"tcp:192.168.1.20:4001", "mbtcp:gw2:1502"};
  EXPECT_EQ(modb_serial.network_ports(), want);
  EXPECT_EQ(modb_serial.network_timeouts().connect_ms, 2500);
  EXPECT_EQ(modb_serial.network_timeouts().answer_ms, 300);
  EXPECT_EQ(box_items(), serial + QStringList({"tcp:192.168.1.20:4001", "mbtcp:gw2:1502"}));
  EXPECT_EQ(port_box()->currentText(), QStringLiteral("mbtcp:gw2:1502")) << "the port added last is selected";
  EXPECT_EQ(common_setup.com_num, kNetPortFirst + 1);
  EXPECT_TRUE(form().ctl<QPushButton>("cmd_read_param")->isEnabled());
  int com = 0;
  const t_net_setup net = saved(&com);
  EXPECT_EQ(net.ports, want);
  EXPECT_EQ(net.timeouts.connect_ms, 2500);
  EXPECT_EQ(net.timeouts.answer_ms, 300);
  EXPECT_EQ(com, kNetPortFirst + 1);

  // The other network port picked in the box by keyboard.
  QTest::keyClick(port_box(), Qt::Key_Up);
  EXPECT_EQ(port_box()->currentText(), QStringLiteral("tcp:192.168.1.20:4001"));
  EXPECT_EQ(common_setup.com_num, kNetPortFirst);
}

// Fault caught: the network ports of the settings missing at start-up; after a removal, the
// selection jumping to the port that took the removed one's number, a removed port still in
// the box or still used, or a cancelled removal applied.
TEST_F(NetPortsUi, RemovedPortsLeaveTheBoxAndTheSelection) {
  write_settings(kNetPortFirst + 1, {{"tcp:a:4001", "mbtcp:b:502", "mbtcp:c:502"}, {}});
  start();
  const ports_t abc{"tcp:a:4001", "mbtcp:b:502", "mbtcp:c:502"};
  ASSERT_EQ(modb_serial.network_ports(), abc);
  EXPECT_EQ(port_box()->currentText(), QStringLiteral("mbtcp:b:502")) << "the saved network port at start-up";
  EXPECT_EQ(common_setup.com_num, kNetPortFirst + 1);

  // Removing c and cancelling changes nothing.
  ASSERT_TRUE(with_dialog([&](Tnet_port_dlg& d) {
    select_row(d.lst_net_ports, 2);
    EXPECT_TRUE(d.cmd_net_remove->isEnabled());
    click(d.cmd_net_remove);
    EXPECT_EQ(rows(d.lst_net_ports), (QStringList{"tcp:a:4001", "mbtcp:b:502"}));
    QTest::keyClick(d.lst_net_ports, Qt::Key_Escape);
  }));
  EXPECT_EQ(modb_serial.network_ports(), abc);

  // Removing a: b keeps its selection under its new number.
  ASSERT_TRUE(with_dialog([&](Tnet_port_dlg& d) {
    select_row(d.lst_net_ports, 0);
    click(d.cmd_net_remove);
    EXPECT_FALSE(d.cmd_net_remove->isEnabled());
    click(d.cmd_ok);
  }));
  EXPECT_EQ(modb_serial.network_ports(), (ports_t{"mbtcp:b:502", "mbtcp:c:502"}));
  EXPECT_EQ(common_setup.com_num, kNetPortFirst);
  EXPECT_EQ(port_box()->currentText(), QStringLiteral("mbtcp:b:502"));
  EXPECT_FALSE(box_items().contains(QStringLiteral("tcp:a:4001")));

  // Removing b, the port in use: no port is selected and nothing can be read.
  ASSERT_TRUE(with_dialog([&](Tnet_port_dlg& d) {
    select_row(d.lst_net_ports, 0);
    click(d.cmd_net_remove);
    click(d.cmd_ok);
  }));
  EXPECT_EQ(modb_serial.network_ports(), ports_t{"mbtcp:c:502"});
  EXPECT_EQ(common_setup.com_num, 0);
  EXPECT_EQ(port_box()->currentIndex(), -1);
  EXPECT_FALSE(form().ctl<QPushButton>("cmd_read_param")->isEnabled());
  int com = -1;
  EXPECT_EQ(saved(&com).ports, ports_t{"mbtcp:c:502"});
  EXPECT_EQ(com, 0);
}

// Fault caught: two network ports looking alike in the closed port box, the name cut off before
// the part that tells them apart (the TCP port of one gateway, the address of two gateways), and
// the full name nowhere to be seen when that part is lost all the same.
TEST_F(NetPortsUi, NetworkPortsCanBeToldApartInTheClosedBox) {
  struct Case {
    std::string names[2];
    bool look_different;  // else only the tooltips tell them apart
  };
  const Case cases[] = {
      {{"mbtcp:192.168.100.200:502", "mbtcp:192.168.100.200:503"}, true},
      {{"mbtcp:192.168.100.21:502", "mbtcp:192.168.100.22:502"}, true},
      {{"tcp:gateway-hall-3.plant.example:4001", "tcp:gateway-hall-4.plant.example:4001"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    write_settings(kNetPortFirst, {{c.names[0], c.names[1]}, {}});
    start();
    form().show();
    QApplication::processEvents();
    QComboBox* box = port_box();
    ASSERT_GT(box->fontMetrics().horizontalAdvance(QString::fromStdString(c.names[0])), box->width())
        << "the name fits the box: nothing to shorten";
    QImage looks[2];
    QString tips[2];
    for (int i = 0; i < 2; ++i) {
      box->setCurrentIndex(box->findText(QString::fromStdString(c.names[i])));
      ASSERT_GE(box->currentIndex(), 0);
      looks[i] = box->grab().toImage();
      const QPoint at = box->rect().center();
      QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
      QApplication::sendEvent(box, &hover);
      tips[i] = QToolTip::text();
      QToolTip::hideText();
    }
    EXPECT_EQ(looks[0] != looks[1], c.look_different);
    EXPECT_EQ(tips[0], QString::fromStdString(c.names[0]));
    EXPECT_EQ(tips[1], QString::fromStdString(c.names[1]));
  }
}

}  // namespace
}  // namespace kvl::net_ports_ui
