// The network ports in the settings file: they come back as they were saved, an older file gives
// none, an older version reading a newer file sees port 0 and everything else unchanged, and
// whatever the network fields hold, reading them gives usable values.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "core/common_data.h"
#include "modbus/serial_io.h"
#include "storage/net_settings.h"
#include "storage/settings.h"
#include "storage_fixture.h"

namespace kvl::test {
namespace {

using ports_t = std::vector<std::string>;

class NetSettings : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    dir_ = make_work_dir();
    common_setup = t_common_setup{};
    modb_serial.set_network_ports({});
    modb_serial.set_network_timeouts({});
  }
  void TearDown() override {
    modb_serial.set_network_ports({});
    modb_serial.set_network_timeouts({});
    StorageTest::TearDown();
  }
  QString settings_path() const { return dir_ + "/Korvalis_8.cfg"; }
  QString dir_;
};

// A record with something in every field an older version knows.
t_common_setup sample_setup(int com_num) {
  t_common_setup s;
  s.com_num = com_num;
  s.mod_addr = 17;
  s.dev_mode = 1 << 4;
  s.aout_mode = 1;
  s.pass_1 = QStringLiteral("geheim");
  s.pass_2 = QStringLiteral("4711");
  return s;
}

// What an older version makes of a payload: the first seven fields, then the empty rest it
// always wrote and ignored.
t_common_setup read_as_older_version(const QString& payload) {
  const QStringList fields = payload.split(QLatin1Char('|'));
  const QString first_seven = fields.mid(0, 7).join(QLatin1Char('|')) + QStringLiteral("|||||||");
  t_common_setup s;
  apply_settings_payload(first_seven, s);
  return s;
}

void expect_same_old_fields(const t_common_setup& got, const t_common_setup& want) {
  EXPECT_EQ(got.mod_addr, want.mod_addr);
  EXPECT_EQ(got.dev_mode, want.dev_mode);
  EXPECT_EQ(got.aout_mode, want.aout_mode);
  EXPECT_EQ(got.pass_1, want.pass_1);
  EXPECT_EQ(got.pass_2, want.pass_2);
}

// Fault caught: the table, the selection or a time-out lost or changed on the way through the
// file, or the selection tied to a number that moved.
TEST_F(NetSettings, TableSelectionAndTimeoutsComeBackFromTheFile) {
  struct Case {
    const char* what;
    ports_t ports;
    t_net_timeouts timeouts;
    int com_num;
    QString pass_1;
  };
  const Case cases[] = {
      {"a serial port, one network port", {"mbtcp:10.0.0.5:502"}, {}, 3, "geheim"},
      {"the first network port", {"tcp:192.168.1.20:4001", "mbtcp:gw-2.local:1502"}, {2500, 300}, kNetPortFirst, ""},
      {"the second one, IPv6", {"tcp:host:4001", "mbtcp:[fe80::1]:502"}, {100, 10000}, kNetPortFirst + 1, ""},
      {"no port at all", {"mbtcp:a:1"}, {30000, 20}, 0, ""},
      {"escaped password", {"mbtcp:a:1", "tcp:b:2"}, {}, kNetPortFirst + 1, "y|%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common_setup = sample_setup(c.com_num);
    common_setup.pass_1 = c.pass_1;
    modb_serial.set_network_ports(c.ports);
    modb_serial.set_network_timeouts(c.timeouts);
    ASSERT_TRUE(save_settings());

    common_setup = t_common_setup{};
    modb_serial.set_network_ports({"tcp:stale:1"});
    modb_serial.set_network_timeouts({1, 1});
    load_settings();
    EXPECT_EQ(modb_serial.network_ports(), c.ports);
    EXPECT_EQ(modb_serial.network_timeouts().connect_ms, c.timeouts.connect_ms);
    EXPECT_EQ(modb_serial.network_timeouts().answer_ms, c.timeouts.answer_ms);
    EXPECT_EQ(common_setup.com_num, c.com_num);
    t_common_setup want = sample_setup(c.com_num);
    want.pass_1 = c.pass_1;
    expect_same_old_fields(common_setup, want);
  }
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

// Fault caught: a file of an older version (network fields empty, or not there at all) giving
// network ports, a time-out of 0, or a port other than the one it names.
TEST_F(NetSettings, OlderFilesHaveNoNetworkPortsAndDefaultTimeouts) {
  const QString older[] = {
      "3|12|4|1|b`m`lh|1244||||||||",  // as older versions write it
      "3|12|4|1|b`m`lh|1244|",  // cut after the passwords
      "3|12|4|1|b`m`lh|1244",
  };
  for (const QString& payload : older) {
    SCOPED_TRACE(payload.toStdString());
    t_common_setup s;
    t_net_setup net{{"tcp:stale:1"}, {1, 1}};
    apply_settings_payload(payload, s, &net);
    EXPECT_EQ(s.com_num, 3);
    EXPECT_EQ(s.pass_1, QStringLiteral("geheim"));
    EXPECT_TRUE(net.ports.empty());
    EXPECT_EQ(net.timeouts.connect_ms, t_net_timeouts{}.connect_ms);
    EXPECT_EQ(net.timeouts.answer_ms, t_net_timeouts{}.answer_ms);
  }
  // Without network ports and with the default time-outs, a file keeps the older layout.
  EXPECT_EQ(settings_payload(sample_setup(3), t_net_setup{}), "3|17|16|1|b`m`lh|1244||||||||");
}

// Fault caught: an older version that finds a network port selected opening a serial port by
// the network port's number (or failing on the file), or losing any other setting.
TEST_F(NetSettings, AnOlderVersionReadsPortZeroAndEverythingElseAsBefore) {
  const t_net_setup net{{"tcp:192.168.1.20:4001", "mbtcp:10.0.0.5:502"}, {5000, 2000}};
  for (int com : {kNetPortFirst, kNetPortFirst + 1}) {
    SCOPED_TRACE(com);
    const QString payload = settings_payload(sample_setup(com), net);
    EXPECT_TRUE(payload.startsWith(QStringLiteral("0|17|"))) << payload.toStdString();
    EXPECT_EQ(payload.count(QLatin1Char('|')), 13) << "the field count of the older layout";
    t_common_setup old_view = read_as_older_version(payload);
    EXPECT_EQ(old_view.com_num, 0);
    expect_same_old_fields(old_view, sample_setup(com));
    // The same payload read by today's rules without its network part.
    t_common_setup plain;
    apply_settings_payload(payload, plain);
    EXPECT_EQ(plain.com_num, 0);
    expect_same_old_fields(plain, sample_setup(com));
  }
}

// Fault caught: damaged network fields crashing the start-up, leaving a port that does not open
// in the table, a time-out no connection could live with, or a selection of the wrong port.
TEST_F(NetSettings, DamagedNetworkFieldsGiveUsableValues) {
  const t_net_timeouts d;
  std::string many;
  ports_t first_32;
  for (int i = 1; i <= 40; ++i) {
    const std::string name = "tcp:h" + std::to_string(i) + ":4001";
    many += name + ",";
    if (i <= kNetPortCount) first_32.push_back(name);
  }
  struct Case {
    const char* what;
    QString fields;  // fields 8 to 11 (and whatever follows)
    ports_t ports;
    int connect_ms, answer_ms;
    int com_num;  // field 1 is 0
  };
  const Case cases[] = {
      {"not port names",
       "|x,tcp:,tcp:h:0,tcp:h:70000,COM3,/dev/ttyS0,mbtcp:a b:502,tcp:[zz]:1|||",
       {},
       d.connect_ms,
       d.answer_ms,
       0},
      {"blanks, empty entries and repeats",
       "| mbtcp:H:502 ,,,MBTCP:H:502,tcp:H:502|||",
       {"mbtcp:H:502", "tcp:H:502"},
       d.connect_ms,
       d.answer_ms,
       0},
      {"more entries than the table holds", "|" + QString::fromStdString(many) + "|||", first_32, d.connect_ms,
       d.answer_ms, 0},
      {"time-outs not numbers", "||abc|1e3|", {}, d.connect_ms, d.answer_ms, 0},
      {"time-outs out of bounds", "||99|10001|", {}, d.connect_ms, d.answer_ms, 0},
      {"time-outs negative and huge", "||-3000|99999999999|", {}, d.connect_ms, d.answer_ms, 0},
      {"time-outs at their bounds", "||30000|20|", {}, 30000, 20, 0},
      {"selection not in the table", "tcp:b:2|tcp:a:1|||", {"tcp:a:1"}, d.connect_ms, d.answer_ms, 0},
      {"selection no port name", "%%\x01|tcp:a:1|||", {"tcp:a:1"}, d.connect_ms, d.answer_ms, 0},
      {"selection written another way",
       " TCP:a:1 |x,tcp:a:1|||",
       {"tcp:a:1"},
       d.connect_ms,
       d.answer_ms,
       kNetPortFirst},
      {"cut inside the list", "tcp:a:1|tcp:a:1,mbt", {"tcp:a:1"}, d.connect_ms, d.answer_ms, kNetPortFirst},
      {"cut after the selection", "tcp:a:1", {}, d.connect_ms, d.answer_ms, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_common_setup s;
    t_net_setup net{{"tcp:stale:1"}, {1, 1}};
    apply_settings_payload("0|17|16|1|b`m`lh|1244||" + c.fields, s, &net);
    EXPECT_EQ(net.ports, c.ports);
    EXPECT_EQ(net.timeouts.connect_ms, c.connect_ms);
    EXPECT_EQ(net.timeouts.answer_ms, c.answer_ms);
    EXPECT_EQ(s.com_num, c.com_num);
    expect_same_old_fields(s, sample_setup(0));
  }
}

// Fault caught: a table entry that names no port (the master keeps such entries so that the
// numbers behind them stay put) written into the file, or selected by its number.
TEST_F(NetSettings, OnlyPortNamesAreWrittenAndSelected) {
  const t_net_setup net{{"tcp:a:1", "garbage", "tcp:a:1", "mbtcp:b:2"}, {}};
  const t_net_fields f = net_fields_of(net, kNetPortFirst + 3);
  EXPECT_EQ(f.ports, QStringLiteral("tcp:a:1,mbtcp:b:2"));
  EXPECT_EQ(f.selected, QStringLiteral("mbtcp:b:2"));
  EXPECT_TRUE(net_fields_of(net, kNetPortFirst + 1).selected.isEmpty());
  EXPECT_TRUE(net_fields_of(net, kNetPortFirst + 9).selected.isEmpty());
  int selected = -1;
  const t_net_setup back = net_setup_of(f, &selected);
  EXPECT_EQ(back.ports, (ports_t{"tcp:a:1", "mbtcp:b:2"}));
  EXPECT_EQ(selected, kNetPortFirst + 1) << "the selection follows its name to its new number";
}

}  // namespace
}  // namespace kvl::test
