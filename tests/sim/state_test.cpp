// Device state as a configuration-style file, and the control commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/device_model.h"
#include "sim_control.h"
#include "sim_state_file.h"
#include "sim_test_helpers.h"

using namespace kvl::sim;
using simtest::TempDir;
namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so CR/LF pairs and the 0x1A byte come back exactly as
// written.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SimState, SaveLoadRoundTrip) {
  TempDir tmp;
  DeviceConfig c{.addr = 42,
                 .model = kvl::m_kyr3_dp_hiv,
                 .fw = 407,
                 .jumper = kJumperVoltage,
                 .serial = "SN-77",
                 .tag = "PT-9",
                 .text = "Trafo | Süd\r\nZeile 2",
                 .settle = SettleMode::oscillate,
                 .settle_reads = 6,
                 .loop_closed = false,
                 .errors = 0x48,
                 .input_permille = 250};
  SimDevice d(c);
  // The cast stores -1234 as 64302 in two's complement, so a signed value must survive the round
  // trip as its 16-bit pattern.
  d.set_reg(1080, static_cast<std::uint16_t>(-1234));
  d.set_reg(1126, 0x3938);
  // Register 6 is what error_memory() reports after loading, as the check against 0x4C below
  // shows.
  d.set_reg(6, 0x4C);
  const fs::path file = tmp.path / "device.kyr";
  std::string err;
  ASSERT_TRUE(save_state(d, file.string(), err)) << err;

  // Address 0 keeps the address stored in the file, here 42.
  auto back = load_state(file.string(), 0, err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->address(), 42);
  EXPECT_EQ(back->model(), d.model());
  EXPECT_EQ(back->fw(), 407);
  EXPECT_EQ(back->jumper(), kJumperVoltage);
  EXPECT_EQ(back->params(), d.params());
  EXPECT_EQ(back->description(), d.description());
  // Compares every text register rather than only description(), so the padding after the text
  // must round-trip too.
  for (int a = kTextBase; a < kTextBase + kTextRegs; ++a) ASSERT_EQ(back->reg(a), d.reg(a)) << a;
  EXPECT_EQ(back->settle(), SettleMode::oscillate);
  EXPECT_EQ(back->settle_reads(), 6);
  EXPECT_FALSE(back->loop_closed());
  EXPECT_EQ(back->errors(), 0x48);
  EXPECT_EQ(back->error_memory(), 0x4C);
  EXPECT_EQ(back->input_permille(), 250);
  EXPECT_EQ(back->reg(0), d.reg(0));
  EXPECT_EQ(back->reg(2), d.reg(2));

  // Another address replaces the stored one, in the bus and in parameter register 113.
  auto moved = load_state(file.string(), 9, err);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->address(), 9);
  // The high byte of parameter 113 carries the bus address: after moving to 9, (reg >> 8) is 9.
  EXPECT_EQ(moved->reg(1113) >> 8, 9);
}

TEST(SimState, FileIsTheToolsConfigurationFormat) {
  SimDevice d(DeviceConfig{.addr = 3, .model = kvl::m_vaq21, .fw = 412, .text = "Kessel 3"});
  const std::string data = container_wrap(state_payload(d));
  // The header holds the marker, the text, firmware 412, model bit 4 for VAQ21, output mode 0 and
  // then empty fields.
  const std::string head = "\xFE|Kessel 3|412|4|0||||||||";
  ASSERT_EQ(data.substr(0, head.size()), head);
  // Exactly the model's parameter count follows, each ending in "|".
  std::string rest = data.substr(head.size());
  // VAQ21 has 140 parameters, the same count param_block_text gives in the configuration tests.
  for (int r = 0; r < 140; ++r) {
    const auto p = rest.find('|');
    ASSERT_NE(p, std::string::npos);
    // Values are written signed, so the raw register is read as int16_t before comparing.
    EXPECT_EQ(std::stoi(rest.substr(0, p)), static_cast<std::int16_t>(d.reg(1000 + r))) << r;
    rest.erase(0, p + 1);
  }
  // Simulator-only fields follow the parameter block, each starting with "sim:".
  EXPECT_EQ(rest.rfind("sim:", 0), 0u);
  // Checksum: sum of (code XOR 0x5555) over the payload, after the 0x1A.
  EXPECT_EQ(container_wrap("abc"), std::string("abc\x1A") + "65441");
  EXPECT_EQ(container_wrap(""), std::string("\x1A") + "0");
}

TEST(SimState, PlainConfigurationLoadsAsADevice) {
  // A configuration as the tool saves it: no simulator fields; the address comes from P113.
  std::string payload = "\xFE|Pumpe|405|128|1||||||||";
  // Mode 128 selects QOR20 with its 127 values; P113 is (12<<8)|3 = 3075, whose high byte gives
  // address 12, and every other value is r-10.
  for (int r = 0; r < 127; ++r) payload += std::to_string(r == 113 ? (12 << 8) | 3 : r - 10) + "|";
  std::string err;
  auto d = device_from_payload(payload, 0, err);
  ASSERT_TRUE(d) << err;
  EXPECT_EQ(d->model(), kvl::m_qor20);
  EXPECT_EQ(d->address(), 12);
  EXPECT_EQ(d->fw(), 405);
  EXPECT_LE(d->jumper(), 20);  // output mode 1: voltage
  EXPECT_EQ(d->description(), "Pumpe");
  EXPECT_EQ(static_cast<std::int16_t>(d->reg(1000)), -10);
}

TEST(SimState, DamagedFilesAreRefused) {
  TempDir tmp;
  SimDevice d(DeviceConfig{.addr = 1, .model = kvl::m_vaq20});
  const fs::path file = tmp.path / "d.vaq";
  std::string err;
  ASSERT_TRUE(save_state(d, file.string(), err));
  const std::string good = slurp(file);

  struct Case {
    const char* what;
    std::string data;
  };
  std::string flipped = good;
  // Flipping one bit inside the payload leaves the stored checksum stale.
  flipped[5] ^= 1;
  // Only three values for a model bit 1 device, fewer than its parameter count.
  std::string short_block = container_wrap("\xFE|x|412|1|0||||||||1|2|3|");
  const Case cases[] = {{"checksum does not match", flipped},
                        {"no 0x1A", good.substr(0, good.find('\x1A'))},
                        {"line break after the checksum", good + "\r\n"},
                        {"too few parameters", short_block},
                        {"legacy layout", container_wrap("x|y|4.12|21|1|2|3")},
                        {"bad simulator field", container_wrap(state_payload(d) + "sim:loop=yes|")}};
  for (const auto& c : cases) {
    { std::ofstream(file, std::ios::binary | std::ios::trunc) << c.data; }
    EXPECT_FALSE(load_state(file.string(), 0, err)) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
  }
  EXPECT_FALSE(load_state((tmp.path / "missing").string(), 0, err));
  // A failed save keeps the old file.
  { std::ofstream(file, std::ios::binary | std::ios::trunc) << good; }
  // Saving into a directory that does not exist must fail without touching the file written just
  // before.
  EXPECT_FALSE(save_state(d, (tmp.path / "no_such_dir" / "x").string(), err));
  EXPECT_EQ(slurp(file), good);
}

TEST(SimControlCommands, SteerTheBus) {
  SimBus bus;
  WireOptions wire;
  SimControl ctl(bus, wire, nullptr, [] { return std::int64_t{0}; });
  // Values are percent-escaped, so %2C gives a comma inside the serial and %20 a blank in the
  // text.
  EXPECT_EQ(ctl.execute("add addr=3,model=KYR-DX,serial=S%2C1,text=Halle%203"), "OK");
  EXPECT_EQ(ctl.execute("add addr=4,model=VAQ20,settle=rise,loop=open,input=250"), "OK");
  EXPECT_EQ(ctl.execute("devices"), "OK 3:KYR-DX 4:VAQ20");
  // The serial is padded with blanks to eight characters.
  EXPECT_EQ(bus.device(3)->serial(), "S,1     ");
  EXPECT_EQ(bus.device(3)->description(), "Halle 3");
  EXPECT_FALSE(bus.device(4)->loop_closed());

  // Covers a duplicate address, an address out of range, an unknown model, an unknown key, an
  // unknown command, an absent device and values out of range, and every one must answer with a
  // reply starting "ERR ".
  for (const char* bad : {"add addr=3", "add addr=300", "add model=NOPE", "add addr=5,colour=red", "frobnicate",
                          "get 9 0", "timing maybe", "delay -1", "fault 3 melt", "fault 999 silence", "set 3 x",
                          "settle 3 wobble", "loop 3 half", "input 3 2000", "load /nonexistent/file"}) {
    EXPECT_EQ(ctl.execute(bad).rfind("ERR ", 0), 0u) << bad;
  }
  EXPECT_EQ(ctl.execute("timing on"), "OK");
  EXPECT_TRUE(wire.timing);
  EXPECT_EQ(ctl.execute("delay 25"), "OK");
  EXPECT_EQ(wire.delay_ms, 25);
  // Writes 1, 2 and 65535 into consecutive registers 1080 to 1082, which the following get reads
  // back.
  EXPECT_EQ(ctl.execute("set 3 1080 1 2 65535"), "OK");
  EXPECT_EQ(ctl.execute("get 3 1080 3"), "OK 1 2 65535");
  EXPECT_EQ(ctl.execute("errors 3 0x20"), "OK");
  // Register 5 and the error memory in register 6 both show 0x20 = 32 after the errors command.
  EXPECT_EQ(ctl.execute("get 3 5 2"), "OK 32 32");
  EXPECT_EQ(ctl.execute("fault * silence count=1"), "OK");
  EXPECT_EQ(ctl.execute("faults").rfind("OK * silence", 0), 0u);
  EXPECT_EQ(ctl.execute("fault * clear"), "OK");
  EXPECT_EQ(ctl.execute("faults"), "OK");
  EXPECT_EQ(ctl.execute("jumper 3 voltage"), "OK");
  EXPECT_EQ(bus.device(3)->jumper(), kJumperVoltage);
  EXPECT_EQ(ctl.execute("log"), "OK 0");
  EXPECT_EQ(ctl.execute("vanish").rfind("ERR", 0), 0u);  // no line without a shell
  EXPECT_EQ(ctl.execute("remove 4"), "OK");
  EXPECT_EQ(ctl.execute("remove 4").rfind("ERR", 0), 0u);

  TempDir tmp;
  const std::string f = (tmp.path / "three.kyr").string();
  EXPECT_EQ(ctl.execute("save 3 " + f), "OK");
  // Loading with a new address answers with that address, so the copy sits beside device 3.
  EXPECT_EQ(ctl.execute("load " + f + " 8"), "OK 8");
  EXPECT_EQ(ctl.execute("get 8 1080 3"), "OK 1 2 65535");
  // A state= file gives the added device its model and registers, while addr=11 decides where it
  // sits.
  EXPECT_EQ(ctl.execute("add addr=11,state=" + f), "OK");
  EXPECT_EQ(ctl.execute("devices"), "OK 3:KYR-DX 8:KYR-DX 11:KYR-DX");
}

}  // namespace
