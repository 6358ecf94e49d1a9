// Reading a device from the simulator: request sequence, the parameter set and description in
// dev_regs, change snapshot, identity panels, messages and every failure path.
#include <gtest/gtest.h>

#include <QFile>

#include "core/conversions.h"
#include "device/read_device.h"
#include "device_fixture.h"
#include "storage/config_file.h"
#include "storage/restore_file.h"
#include "texts/text_table.h"

namespace kvl::test {
namespace {

using shape = req_shape;

// ---------------------------------------------------------------------------------------------
// Description decoding (no device)

TEST(DescriptionText, EndCharactersAndKeptCharacters) {
  for (int c : {10, 13, 32, 65, 127, 200, 228, 250}) EXPECT_FALSE(is_text_end_char(c)) << c;
  for (int c : {0, 3, 9, 11, 12, 14, 31, 251, 252, 255}) EXPECT_TRUE(is_text_end_char(c)) << c;

  struct row {
    std::vector<int> regs;
    QString text;
  };
  const row rows[] = {
      {{0x0000}, ""},
      {{0x0300}, ""},
      {{0x4142, 0x4300}, "ABC"},
      {{0x4142, 0x0343}, "AB"},  // a high byte ends it even with text after it
      {{0x4142, 0x43FB}, "ABC"},  // 251 ends it
      {{0x4142, 0xFB43}, "AB"},
      {{0x4BE4, 0x7365, 0x0300}, u"Käse"_qs},  // 228 stays
      {{0x410D, 0x0A42, 0x0900}, "A\r\nB"},  // CR LF stay, tab ends
      {{0x4142, 0x1F41}, "AB"},  // other control codes end it
  };
  for (const auto& r : rows) {
    reg_image img{};
    for (std::size_t i = 0; i < r.regs.size(); ++i) img[kTextBase + i] = r.regs[i];
    EXPECT_EQ(decode_description(img), r.text) << r.text.toStdString();
    EXPECT_TRUE(text_block_end(img, kTextBase, 62));
  }
  reg_image full{};
  for (int i = 0; i < 1000; ++i) full[kTextBase + i] = 0x4142;
  EXPECT_FALSE(text_block_end(full, kTextBase, 1000));
  EXPECT_EQ(decode_description(full).size(), 2000);
}

// ---------------------------------------------------------------------------------------------
// Complete reads

class ReadDevice : public DeviceSimTest {
 protected:
  // Parameter block of the simulated device (address 1).
  std::vector<int> device_block(int n, int addr = 1) { return sim_.regs(addr, kParamBase, n); }
  static std::vector<int> image_block(int n) { return image_words(dev_regs, kParamBase, n); }
};

TEST_F(ReadDevice, CompleteReadOfEachFamily) {
  struct fam {
    const char* model;
    int index;
    int aout;  // current
    int n;
  };
  for (const fam& f : {fam{"VAQ21", m_vaq21, 0, 140}, fam{"QOR20", m_qor20, 0, 127}, fam{"KYR-DX", m_kyr_dx, 0, 127}}) {
    SCOPED_TRACE(f.model);
    sim_.stop();
    start_sim({std::string("addr=3,model=") + f.model + ",serial=SN" + std::to_string(f.index) +
               "A,tag=TAG-01,text=Kessel%203%0D%0AHalle%20B,output=current"});
    set_model(f.index, f.aout);
    common_setup.mod_addr = 3;
    common_setup.comment_chg = true;
    common_setup.compare_str.clear();
    msgs_.clear();
    read_refreshes_ = model_changes_ = 0;
    timer_switches_.clear();

    EXPECT_EQ(read_device(), read_outcome::ok);

    const int tail = f.n - 125;
    EXPECT_EQ(request_shape(), (std::vector<shape>{{3, 0, 65}, {3, 1000, 125}, {3, 1125, tail}, {3, 2000, 62}}));
    for (const auto& e : requests()) EXPECT_EQ(e.addr, 3);
    EXPECT_EQ(image_block(f.n), device_block(f.n, 3));
    EXPECT_EQ(common_setup.comment_str, "Kessel 3\r\nHalle B");
    EXPECT_FALSE(common_setup.comment_chg);
    EXPECT_TRUE(common_setup.cfg_loaded);
    EXPECT_EQ(common_setup.compare_str, param_block_text());
    EXPECT_EQ(model_changes_, 0);
    EXPECT_EQ(read_refreshes_, 1);
    ASSERT_EQ(msgs_.shown().size(), 1u) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(msgs_.shown()[0].form, form_info);
    EXPECT_EQ(msgs_.shown()[0].text, msg_text(74));
    // The window side: timer off during the read and on again, port closed, normal cursor.
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));
    EXPECT_FALSE(modb_serial.is_open());
    EXPECT_FALSE(cursor_busy_);
    EXPECT_EQ(status_[1], "");
    // The restore point of this device exists and holds the set as read.
    EXPECT_EQ(read_work_file(restore_file_name(dev_tab[f.index].name, restore_serial_number())), param_block_text());
    EXPECT_EQ(common_setup.param_crc, param_crc_of(dev_regs, f.n));
  }
}

TEST_F(ReadDevice, IdentityPanelsShowTheReadSet) {
  start_sim({"addr=1,model=QOR20,serial=12345678,tag=Pumpe-07,fw=412"});
  set_model(m_qor20, 0);
  ASSERT_EQ(read_device(), read_outcome::ok);
  // The window's refresh shows them from dev_regs.
  show_dev_ident(0);
  EXPECT_EQ(panels_["pnl_ser_num"], "12345678");
  EXPECT_EQ(panels_["pnl_tag_num"], "Pumpe-07");
  EXPECT_EQ(panels_["pnl_fw_version"], "4.12");
}

TEST_F(ReadDevice, IdentityPanelsShowZeroPaddingAsBlanks) {
  start_sim({"addr=1,model=QOR20,serial=12345678,tag=Pumpe-07,fw=412"});
  sim_set(kParamBase + 123, {'A' | ('B' << 8), '1', 0, 0});  // serial number "AB1" padded with zero bytes
  sim_set(kParamBase + 119, {0, 'T' | ('1' << 8), 0x0D, 0});  // tag with leading zero bytes and a CR
  set_model(m_qor20, 0);
  ASSERT_EQ(read_device(), read_outcome::ok);
  show_dev_ident(0);
  EXPECT_EQ(panels_["pnl_ser_num"], "AB1     ");
  EXPECT_EQ(panels_["pnl_tag_num"], "  T1    ");
  EXPECT_EQ(dev_regs[kParamBase + 125], 0);  // the registers keep the zero bytes
  EXPECT_EQ(restore_serial_number(), "AB1");
}

TEST_F(ReadDevice, DescriptionEndingAtTheFirstRegisterIsOneRequest) {
  start_sim({"addr=1,model=QOR21"});
  set_model(m_qor21, 0);
  common_setup.comment_str = "old";
  ASSERT_EQ(read_device(), read_outcome::ok);
  const auto reqs = request_shape();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs.back(), (shape{3, 2000, 62}));
  EXPECT_EQ(std::count_if(reqs.begin(), reqs.end(), [](const shape& s) { return std::get<1>(s) >= 2000; }), 1);
  EXPECT_EQ(common_setup.comment_str, "");
}

TEST_F(ReadDevice, DescriptionWithoutEndByteIsReadIn17Requests) {
  start_sim({"addr=1,model=QOR21"});
  sim_set(2000, std::vector<int>(1000, 0x4B61));  // "Ka" x 1000, no end byte anywhere
  set_model(m_qor21, 0);
  ASSERT_EQ(read_device(), read_outcome::ok);
  std::vector<shape> text_reqs;
  for (const auto& s : request_shape())
    if (std::get<1>(s) >= 2000) text_reqs.push_back(s);
  ASSERT_EQ(text_reqs.size(), 17u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(text_reqs[i], (shape{3, 2000 + 62 * i, 62}));
  EXPECT_EQ(text_reqs[16], (shape{3, 2992, 8}));
  EXPECT_EQ(common_setup.comment_str, QString("Ka").repeated(1000));
}

TEST_F(ReadDevice, DescriptionEndInTheSecondBlockStopsThere) {
  start_sim({"addr=1,model=QOR21"});
  std::vector<int> regs(70, 0x4142);
  regs[65] = 0x43FF;  // "C", then 255 ends it inside the second block
  sim_set(2000, regs);
  set_model(m_qor21, 0);
  ASSERT_EQ(read_device(), read_outcome::ok);
  const auto reqs = request_shape();
  EXPECT_EQ(reqs[reqs.size() - 2], (shape{3, 2000, 62}));
  EXPECT_EQ(reqs.back(), (shape{3, 2062, 62}));
  EXPECT_EQ(common_setup.comment_str, QString("AB").repeated(65) + "C");
}

TEST_F(ReadDevice, DeviceOfAnotherModelSwitchesTheWindowFirst) {
  struct row {
    const char* spec;
    int cur_model, cur_aout;
    int want_model, want_aout;
    int tail;
  };
  const row rows[] = {
      {"addr=1,model=VAQ21,output=current", m_qor21, 0, m_vaq21, 0, 15},  // 127 -> 140 registers
      {"addr=1,model=KYR-DV,output=current", m_vaq20, 0, m_kyr_dv, 0, 2},  // 140 -> 127
      {"addr=1,model=QOR20,output=voltage", m_qor20, 0, m_qor20, 1, 2},  // output mode only
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.spec);
    sim_.stop();
    start_sim({r.spec});
    set_model(r.cur_model, r.cur_aout);
    ol_params_read = true;
    model_changes_ = 0;
    ASSERT_EQ(read_device(), read_outcome::ok);
    EXPECT_EQ(common_setup.dev_mode, model_bit(r.want_model));
    EXPECT_EQ(common_setup.aout_mode, r.want_aout);
    EXPECT_EQ(model_changes_, 1);
    EXPECT_FALSE(ol_params_read);  // the polling re-reads the new device's block
    EXPECT_EQ(request_shape()[2], (shape{3, 1125, r.tail}));
  }
}

TEST_F(ReadDevice, SameModelKeepsThePollingFlag) {
  start_sim({"addr=1,model=QOR21"});
  set_model(m_qor21, 0);
  ol_params_read = true;
  ASSERT_EQ(read_device(), read_outcome::ok);
  EXPECT_TRUE(ol_params_read);
  EXPECT_EQ(model_changes_, 0);
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(ReadDevice, FailuresLeaveTheEditedSetAlone) {
  struct row {
    const char* name;
    std::string spec;
    std::string fault;  // control command before the read ("" none)
    int com;
    read_outcome want;
    int msg;  // message text shown (0: none)
    int status_text;  // status panel 1 text (0: not written)
    int requests;  // requests the device saw
  };
  const row rows[] = {
      {"no port", "addr=1,model=QOR21", "", 200, read_outcome::no_port, 78, 0, 0},
      {"no answer", "addr=1,model=QOR21", "fault 1 silence", kCom, read_outcome::no_answer, 73, 0, 1},
      {"wrong CRC", "addr=1,model=QOR21", "fault 1 bad_crc", kCom, read_outcome::no_answer, 73, 0, 1},
      {"wrong address", "addr=2,model=QOR21", "", kCom, read_outcome::no_answer, 73, 0, 1},
      {"unknown device", "addr=1,model=QOR21,code=115", "", kCom, read_outcome::unknown_device, 0, 17, 1},
      {"unsupported firmware", "addr=1,model=VAQ21,fw=409", "", kCom, read_outcome::bad_firmware, 0, 18, 1},
      {"firmware 5.00", "addr=1,model=QOR21,fw=500", "", kCom, read_outcome::bad_firmware, 0, 18, 1},
      {"block fails", "addr=1,model=QOR21", "fault 1 silence reg=1125", kCom, read_outcome::read_failed, 75, 0, 3},
      {"description fails", "addr=1,model=QOR21", "fault 1 bad_crc reg=2000", kCom, read_outcome::read_failed, 75, 0,
       4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sim_.stop();
    start_sim({r.spec});
    if (!r.fault.empty()) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    set_model(m_qor21, 0);
    set_default_params();
    dev_regs[kParamBase + 10] = 4711;
    const reg_image before = dev_regs;
    common_setup.com_num = r.com;
    common_setup.cfg_loaded = false;
    common_setup.compare_str.clear();
    common_setup.comment_str = "unchanged";
    msgs_.clear();
    status_.clear();
    read_refreshes_ = 0;
    timer_switches_.clear();

    EXPECT_EQ(read_device(), r.want);

    EXPECT_TRUE(dev_regs == before);
    EXPECT_FALSE(common_setup.cfg_loaded);
    EXPECT_TRUE(common_setup.compare_str.isEmpty());
    EXPECT_EQ(common_setup.comment_str, "unchanged");
    EXPECT_EQ(read_refreshes_, 0);
    if (r.msg) {
      ASSERT_EQ(msgs_.shown().size(), 1u);
      EXPECT_EQ(msgs_.shown()[0].form, form_error);
      EXPECT_EQ(first_line(msgs_.shown()[0].text), msg_text(r.msg));  // details: port_messages_test
    } else {
      EXPECT_TRUE(msgs_.shown().empty()) << msgs_.texts().join('/').toStdString();
    }
    if (r.status_text)
      EXPECT_EQ(status_[1], msg_text(r.status_text));
    else
      EXPECT_EQ(status_.count(1), r.want == read_outcome::read_failed ? 1u : 0u);
    EXPECT_EQ(static_cast<int>(requests().size()), r.requests);
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));
    EXPECT_FALSE(modb_serial.is_open());
    EXPECT_FALSE(cursor_busy_);
  }
}

// Fault caught: the change snapshot taken before the window has shown the set. Filling the
// controls can normalise a register (here a list that cannot show the device's value falls back
// to its first entry); a snapshot from before that makes the next read ask "discard changes?"
// although the user changed nothing.
TEST_F(ReadDevice, ReadAfterReadAsksNothingWhenTheWindowNormalisesTheSet) {
  start_sim({"addr=1,model=QOR21"});
  constexpr int kListReg = kParamBase + 20;
  sim_set(kListReg, {77});  // a value the list of this register cannot show
  refresh_effect_ = [] {
    if (dev_regs[kListReg] > 3) dev_regs[kListReg] = 0;
  };
  set_model(m_qor21, 0);

  EXPECT_EQ(read_device(), read_outcome::ok);
  EXPECT_EQ(dev_regs[kListReg], 0);
  EXPECT_EQ(read_device(), read_outcome::ok);
  EXPECT_EQ(msgs_.texts(), (QStringList{msg_text(74), msg_text(74)}));

  // A real edit after the read is still noticed.
  dev_regs[kParamBase + 97] += 1;
  EXPECT_EQ(read_device(), read_outcome::declined);
  EXPECT_EQ(msgs_.texts().last(), msg_text(76));
}

// Fault caught: a message dialog of the read waiting while the port is still open, so that a
// crash meanwhile would leave the line locked for every other program.
TEST_F(ReadDevice, EveryMessageShowsWithThePortReleased) {
  struct row {
    const char* name;
    std::string fault;
    read_outcome want;
  };
  const row rows[] = {
      {"no answer", "fault 1 silence count=1", read_outcome::no_answer},
      {"block fails", "fault 1 silence reg=1125 count=1", read_outcome::read_failed},
      {"description fails", "fault 1 bad_crc reg=2000 count=1", read_outcome::read_failed},
      {"complete", "", read_outcome::ok},
  };
  start_sim({"addr=1,model=QOR21"});
  watch_port_during_messages();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (!r.fault.empty()) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    port_free_at_msg_.clear();
    common_setup.compare_str.clear();
    EXPECT_EQ(read_device(), r.want);
    ASSERT_EQ(port_free_at_msg_.size(), 1u);
    EXPECT_TRUE(port_free_at_msg_[0].second) << port_free_at_msg_[0].first.toStdString();
  }
}

TEST_F(ReadDevice, UnsupportedFirmwareIsShown) {
  start_sim({"addr=1,model=QOR20,fw=399"});
  EXPECT_EQ(read_device(), read_outcome::bad_firmware);
  EXPECT_EQ(panels_["pnl_fw_version"], "3.99");
  EXPECT_EQ(common_setup.dev_mode, model_bit(m_qor21));  // the model is not changed
  EXPECT_EQ(model_changes_, 0);
}

TEST_F(ReadDevice, DeclinedUnsavedChangesTouchNothing) {
  start_sim({"addr=1,model=QOR21"});
  common_setup.compare_str = param_block_text();
  dev_regs[kParamBase + 97] += 1;  // an edit since the snapshot
  msgs_.answer({kDlgCancel});
  EXPECT_EQ(read_device(), read_outcome::declined);
  ASSERT_EQ(msgs_.shown().size(), 1u);
  EXPECT_EQ(msgs_.shown()[0].form, form_question);
  EXPECT_EQ(msgs_.shown()[0].text, msg_text(76));
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(timer_switches_.empty());
  EXPECT_FALSE(modb_serial.is_open());

  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(read_device(), read_outcome::ok);
}

TEST_F(ReadDevice, RefusedWhilePollingRuns) {
  start_sim({"addr=1,model=QOR21"});
  poll_busy = true;
  EXPECT_EQ(read_device(), read_outcome::busy);
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(msgs_.shown().empty());
  EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));  // the running cycle keeps its timer
}

TEST_F(ReadDevice, PollingReadGoesToTheOnlineImageOnly) {
  start_sim({"addr=1,model=VAQ21,serial=ONLINE01"});
  set_model(m_vaq21, 0);
  const reg_image before = dev_regs;
  ASSERT_TRUE(modb_serial.setup_port(kCom, 2, 2));
  ASSERT_TRUE(read_param_regs(modb_serial, true));
  EXPECT_EQ(request_shape(), (std::vector<shape>{{3, 1000, 125}, {3, 1125, 15}}));
  EXPECT_TRUE(dev_regs == before);
  EXPECT_EQ(unpack_text(ol_regs, kParamBase + 123, 8), "ONLINE01");
  EXPECT_FALSE(common_setup.cfg_loaded);
}

}  // namespace
}  // namespace kvl::test
