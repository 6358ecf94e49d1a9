// Network ports as the user adds and removes them: what is typed for a new port, the table, the
// port selection after the table changed, and the port box's items and numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/message_ids.h"
#include "device/net_ports.h"
#include "device/port_select.h"
#include "device_fixture.h"

namespace kvl::test {
namespace {

using ports_t = std::vector<std::string>;

// Fault caught: a name the master cannot open accepted, a good entry refused, or a refusal that
// sends the user to the wrong field.
TEST(NetPortEntry, TypedHostAndPortBecomeANameOrAReason) {
  struct Case {
    net_framing framing;
    const char* host;
    const char* port;
    const char* name;  // "" when refused
    int msg;
    const char* arg;
  };
  const Case cases[] = {
      {net_framing::modbus_tcp, "192.168.1.20", "502", "mbtcp:192.168.1.20:502", 0, ""},
      {net_framing::rtu_over_tcp, "  gw-3.plant.local ", " 4001 ", "tcp:gw-3.plant.local:4001", 0, ""},
      {net_framing::rtu_over_tcp, "fe80::1", "4001", "tcp:[fe80::1]:4001", 0, ""},
      {net_framing::modbus_tcp, "[::1]", "65535", "mbtcp:[::1]:65535", 0, ""},
      {net_framing::modbus_tcp, "", "502", "", kMsgNetHostEmpty, ""},
      {net_framing::modbus_tcp, "   ", "502", "", kMsgNetHostEmpty, ""},
      {net_framing::modbus_tcp, "h", "", "", kMsgNetTcpPortRange, ""},
      {net_framing::modbus_tcp, "h", "0", "", kMsgNetTcpPortRange, ""},
      {net_framing::modbus_tcp, "h", "65536", "", kMsgNetTcpPortRange, ""},
      {net_framing::modbus_tcp, "h", "50x", "", kMsgNetTcpPortRange, ""},
      {net_framing::modbus_tcp, "h", "-1", "", kMsgNetTcpPortRange, ""},
      {net_framing::modbus_tcp, "my gateway", "502", "", kMsgNetHostInvalid, "my gateway"},
      {net_framing::modbus_tcp, "gw/1", "502", "", kMsgNetHostInvalid, "gw/1"},
      {net_framing::modbus_tcp, "gw:502", "502", "", kMsgNetHostInvalid, "gw:502"},
      {net_framing::modbus_tcp, "gw|x", "502", "", kMsgNetHostInvalid, "gw|x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " / " + c.port);
    const t_net_entry e = check_net_entry(c.framing, QString::fromUtf8(c.host), QString::fromUtf8(c.port));
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.msg, c.msg);
    EXPECT_EQ(e.arg, QString::fromUtf8(c.arg));
  }
  EXPECT_EQ(default_tcp_port(net_framing::modbus_tcp), 502);
  EXPECT_EQ(default_tcp_port(net_framing::rtu_over_tcp), 4001);
}

// Fault caught: one port twice in the table (two numbers for one gateway) or a table that grows
// beyond the port numbers the master has.
TEST(NetPortEntry, AddingKeepsEachPortOnceAndStopsAtTheTableSize) {
  ports_t ports{"tcp:a:4001"};
  t_net_add r = add_net_port(ports, "mbtcp:b:502");
  EXPECT_EQ(r.msg, 0);
  EXPECT_EQ(r.index, 1);
  r = add_net_port(ports, "TCP:a:4001");
  EXPECT_EQ(r.msg, kMsgNetPortExists);
  EXPECT_EQ(r.index, 0);
  r = add_net_port(ports, "tcp:b:502");  // the same gateway address in the other framing is another port
  EXPECT_EQ(r.msg, 0);
  EXPECT_EQ(ports, (ports_t{"tcp:a:4001", "mbtcp:b:502", "tcp:b:502"}));

  while (ports.size() < static_cast<std::size_t>(kNetPortCount))
    ASSERT_EQ(add_net_port(ports, "tcp:h" + std::to_string(ports.size()) + ":1").msg, 0);
  r = add_net_port(ports, "tcp:one-more:1");
  EXPECT_EQ(r.msg, kMsgNetTableFull);
  EXPECT_EQ(r.index, -1);
  EXPECT_EQ(ports.size(), static_cast<std::size_t>(kNetPortCount));
}

// Fault caught: after an entry before it was removed, the selection landing on the port that
// took its number; a removed port staying selected; a serial port lost.
TEST(NetPortEntry, SelectionAfterTheTableChanged) {
  const ports_t before{"tcp:a:1", "tcp:b:2", "tcp:c:3"};
  const ports_t without_a{"tcp:b:2", "tcp:c:3"};
  const ports_t with_d{"tcp:a:1", "tcp:b:2", "tcp:c:3", "mbtcp:d:502"};
  struct Case {
    const char* what;
    int com_num;
    ports_t after;
    const char* pick;
    int want;
  };
  const Case cases[] = {
      {"serial port stays", 4, without_a, "", 4},
      {"no port stays none", 0, without_a, "", 0},
      {"network port follows its name", kNetPortFirst + 2, without_a, "", kNetPortFirst + 1},
      {"removed network port: none", kNetPortFirst, without_a, "", 0},
      {"the added port is picked", 4, with_d, "mbtcp:d:502", kNetPortFirst + 3},
      {"picked port removed again", kNetPortFirst + 1, without_a, "tcp:a:1", kNetPortFirst},
      {"number beyond the old table", kNetPortFirst + 7, with_d, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(port_after_table_change(c.com_num, before, c.after, c.pick), c.want);
  }
}

class NetPortBox : public DeviceSimTest {
 protected:
  void TearDown() override {
    modb_serial.set_network_ports({});
    DeviceSimTest::TearDown();
  }
};

// Fault caught: network ports missing from the port box or mixed into the serial ports; an item
// picked in the box giving another port's number.
TEST_F(NetPortBox, NetworkPortsFollowTheSerialPortsAndMapToTheirNumbers) {
  start_sim({"addr=1,model=QOR21"});
  modb_serial.set_network_ports({"mbtcp:10.0.0.5:502", "not a port", "tcp:[::1]:4001"});
  const std::vector<std::string> items = port_box_items();
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(items.end() - 2, items.end()),
            (std::vector<std::string>{"mbtcp:10.0.0.5:502", "tcp:[::1]:4001"}));
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.end() - 2), probe_com_items());
  EXPECT_NE(std::find(items.begin(), items.end(), "COM5"), items.end());

  const struct {
    const char* item;
    int num;
  } rows[] = {{"COM5", 5},
              {"mbtcp:10.0.0.5:502", kNetPortFirst},
              {"tcp:[::1]:4001", kNetPortFirst + 2},
              {"tcp:10.0.0.5:502", 0},
              {"", 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.item);
    EXPECT_EQ(port_num_of_item(r.item), r.num);
    if (r.num != 0) {
      EXPECT_EQ(port_item_text(r.num), r.item);
    }
  }
  EXPECT_EQ(port_item_text(kNetPortFirst + 5), "");
  EXPECT_EQ(port_item_text(0), "");
}

}  // namespace
}  // namespace kvl::test
