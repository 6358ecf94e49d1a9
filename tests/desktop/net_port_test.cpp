// Network ports on a real desktop: one added through "Kommunikation" -> "Netzwerkanschlüsse...",
// typed and clicked as a user does, then shown in the port box, picked there and saved; and,
// once the program can open network ports, a device read through the simulator's Modbus TCP
// gateway.
#include <QString>
#include <memory>
#include <string>

#include "desktop_fixture.h"
#include "modbus/serial_io.h"
#include "storage/settings.h"
#include "storage/sum_file.h"
#include "test_env.h"

namespace kvl::desktop {
namespace {

// COM3 carries a VAQ21 at address 1; the same bus is reachable through the simulator's Modbus
// TCP gateway. The settings start on COM3.
class DesktopNetPort : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (HasFatalFailure()) return;
    auto sim = std::make_unique<test::SimProcess>();
    std::string why;
    ASSERT_TRUE(sim->start(test::sim_args({sim_device{1, "VAQ21", "11111111"}.spec()}, work_dir(), 3),
                           test::SimGateways{}, &why))
        << "simulator did not start: " << why;
    ASSERT_GT(sim->mbtcp().port, 0) << "the simulator opened no Modbus TCP gateway";
    net_name_ = "mbtcp:127.0.0.1:" + std::to_string(sim->mbtcp().port);
    buses_[3] = std::move(sim);
    ASSERT_TRUE(write_settings(3, 1, "VAQ21"));
    ASSERT_TRUE(start_program());
    ASSERT_TRUE(shows_text("cmb_com_num", "COM3", {""})) << "the program does not start on the port of its settings";
  }

  // The network port added as a user does: the menu item clicked, host and TCP port typed,
  // "Hinzufügen" clicked, OK by Return.
  void add_network_port() {
    ASSERT_TRUE(click_menu(QStringLiteral("menm_comm")));
    const auto menu = wait_popup();
    ASSERT_TRUE(menu) << "the menu does not open; screen: " << snapshot("no_menu");
    const auto look = ref_->menu_popup(QStringLiteral("menm_comm"), QStringLiteral("menm_net_ports"));
    ASSERT_FALSE(look.item.isEmpty()) << "no network port item among " << look.items.join(' ').toStdString();
    ASSERT_EQ(menu->rect.size(), look.size)
        << "the menu is not laid out as the reference's; screen: " << snapshot("menu_size");
    snapshot("menu_open");
    ASSERT_TRUE(click_at(menu->rect.topLeft() + look.item.center(), "Netzwerkanschlüsse..."));

    auto d = wait_dialog();
    ASSERT_TRUE(d) << "no dialog after the menu item; screen: " << snapshot("no_dialog");
    ASSERT_EQ(caption_of(*d), "Netzwerkanschlüsse") << snapshot("wrong_dialog");
    ASSERT_TRUE(wait_for([&] { return x_.active_window() == d->id; }, 5000)) << "the dialog does not get the keyboard";
    // Its final place (the window manager may have moved it after it appeared).
    for (const x_window& w : dialogs())
      if (w.id == d->id) d = w;
    const auto add = ref_->net_port_dialog(QStringLiteral("cmd_net_add"));
    ASSERT_EQ(d->rect.size(), add.size) << "the dialog is not laid out as the reference's; screen: "
                                        << snapshot("dialog_size");
    snapshot("dialog_open");
    // The host field has the keyboard; Tab selects the default TCP port, which the typing replaces.
    ASSERT_TRUE(x_.type("127.0.0.1"));
    ASSERT_TRUE(keys({"Tab"}));
    ASSERT_TRUE(x_.type(std::to_string(bus(3).mbtcp().port)));
    ASSERT_TRUE(click_at(d->rect.topLeft() + add.control.center(), "Hinzufügen"));
    // The list shows the new port (selected, as the reference draws it).
    const auto list = ref_->net_port_dialog(QStringLiteral("lst_net_ports"), {net_name_});
    double distance = 100;
    const bool listed = wait_for(
        [&] {
          const QImage seen = screen().copy(QRect(d->rect.topLeft() + list.control.topLeft(), list.control.size()));
          distance = ink_distance(seen, list.look);
          return distance < 1.0;
        },
        kDialogDeadlineMs, 200);
    ASSERT_TRUE(listed) << "the list does not show " << net_name_ << " after \"Hinzufügen\" (ink differs in "
                        << distance << " %); screen: " << snapshot("not_listed");
    snapshot("dialog_port_added");
    ASSERT_TRUE(keys({"Return"}));
    ASSERT_TRUE(wait_no_dialog()) << "the dialog stays after Return; screen: " << snapshot("dialog_stays");
    ref_->mirror_network_ports({net_name_}, kNetPortFirst);
  }

  // Picks an item of the port box with the mouse.
  void pick_port(const QString& item) {
    ASSERT_TRUE(click_control(QStringLiteral("cmb_com_num")));
    const auto list = wait_popup();
    ASSERT_TRUE(list) << "the port list does not open; screen: " << snapshot("no_list");
    const auto look = ref_->combo_popup(QStringLiteral("cmb_com_num"), item);
    ASSERT_FALSE(look.item.isEmpty()) << item.toStdString() << " is not among the ports "
                                      << look.items.join(' ').toStdString();
    ASSERT_EQ(list->rect.size(), look.size)
        << "the port list is not the reference's (items " << look.items.join(' ').toStdString()
        << "); screen: " << snapshot("list_size");
    snapshot("port_list_open");
    ASSERT_TRUE(click_at(list->rect.topLeft() + look.item.center(), item.toStdString() + " in the port list"));
    ASSERT_TRUE(wait_no_popup()) << "the list stays open after the pick";
  }

  // Does the program of this build open a network port at all? (Asked of a master of the test
  // process, built from the same libraries, against the same gateway.)
  bool network_open_supported() {
    TModbSerial probe;
    probe.set_network_ports({net_name_});
    const bool opened = probe.Open_Com(kNetPortFirst, 2, 2);  // the line settings of the device operations
    probe.close_com();
    return opened;
  }

  std::string net_name_;
};

// Fault caught: the added port missing from the box or not selected, a pick of it in the box
// not kept (or the box rebuilt without it when the list opens), the table not saved.
TEST_F(DesktopNetPort, AddedPortIsSelectedInTheBoxAndPickedAgainAfterComThree) {
  ASSERT_NO_FATAL_FAILURE(add_network_port());
  const QString name = QString::fromStdString(net_name_);
  EXPECT_TRUE(shows_text("cmb_com_num", name, {"COM3", ""})) << "the port added is not selected in the box";

  ASSERT_NO_FATAL_FAILURE(pick_port(QStringLiteral("COM3")));
  EXPECT_TRUE(shows_text("cmb_com_num", "COM3", {name, ""}));
  ASSERT_NO_FATAL_FAILURE(pick_port(name));
  EXPECT_TRUE(shows_text("cmb_com_num", name, {"COM3", ""}));
  snapshot("network_port_picked");

  // Saved at OK: the table, and the selection by name (port 0 for an older version).
  t_common_setup s;
  t_net_setup net;
  const QString payload = read_sum_file(work_dir() + QStringLiteral("/Korvalis_8.cfg"));
  apply_settings_payload(payload, s, &net);
  EXPECT_EQ(net.ports, std::vector<std::string>{net_name_});
  EXPECT_EQ(s.com_num, kNetPortFirst);
  EXPECT_TRUE(payload.startsWith(QStringLiteral("0|1|"))) << payload.toStdString();
}

// Fault caught: a read that still goes to the serial line (or nowhere) after a network port was
// picked. Needs the program to open network ports; skipped (with the reason) while it cannot.
TEST_F(DesktopNetPort, ReadGoesThroughTheModbusTcpGateway) {
  ASSERT_NO_FATAL_FAILURE(add_network_port());
  if (!network_open_supported())
    GTEST_SKIP() << "this build cannot open network ports yet (Open_Com of " << net_name_ << " fails)";
  EXPECT_TRUE(shows_text("cmb_com_num", QString::fromStdString(net_name_), {"COM3", ""}));
  bus(3).clear_log();
  ASSERT_TRUE(read_device());
  const auto reads = requests(bus(3), 3);
  ASSERT_FALSE(reads.empty()) << "the device was not read";
  for (const auto& r : reads) EXPECT_EQ(r.via, "mbtcp") << "a request came by the line:" << describe(reads);
  EXPECT_TRUE(shows_text("pnl_dev_type", "VAQ21", {"QOR21"}));
  snapshot("read_over_network");
}

}  // namespace
}  // namespace kvl::desktop
