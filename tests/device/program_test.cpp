// Programming a device on the simulator: request sequence of both variants for each family, the
// serial-number switch, register 56, the description, the jumper check, the serial-number
// question and the failure paths.
#include <gtest/gtest.h>

#include "core/conversions.h"
#include "device/program_device.h"
#include "device/read_device.h"
#include "device_fixture.h"
#include "storage/config_file.h"
#include "texts/text_table.h"

namespace kvl::test {
namespace {

using shape = req_shape;

// ---------------------------------------------------------------------------------------------
// Plain functions

TEST(ProgramPlan, WriteBlocksOfBothVariants) {
  struct row {
    int n;
    bool with_cal, serial;
    std::vector<t_reg_block> want;
  };
  const row rows[] = {
      {127, true, false, {{1000, 123}, {56, 1}}},
      {127, false, false, {{1070, 53}, {56, 1}}},
      {127, false, true, {{1070, 53}, {1123, 4}, {56, 1}}},
      {140, true, false, {{1000, 123}, {1127, 13}, {56, 1}}},
      {140, false, true, {{1070, 53}, {1123, 4}, {1127, 13}, {56, 1}}},
  };
  for (const row& r : rows)
    EXPECT_EQ(param_write_blocks(r.n, r.with_cal, r.serial), r.want) << r.n << r.with_cal << r.serial;
  EXPECT_EQ(split_blocks(2000, 31, 30), (std::vector<t_reg_block>{{2000, 30}, {2030, 1}}));
  EXPECT_TRUE(split_blocks(2000, 0, 30).empty());
}

TEST(ProgramPlan, DescriptionPacking) {
  struct row {
    QString text;
    std::vector<int> head;  // first registers expected
    int count;
  };
  const row rows[] = {
      {"", {0x0300}, 1},
      {"A", {0x4103}, 1},
      {"AB", {0x4142, 0x0300}, 2},
      {QString(58, 'x'), {0x7878}, 30},
      {QString(60, 'x'), {0x7878}, 31},
      {u"Käse"_qs, {0x4BE4, 0x7365, 0x0300}, 3},
      {"a\nb", {0x610D, 0x0A62, 0x0300}, 3},  // a line break is stored as CR LF
      {"a\r\nb", {0x610D, 0x0A62, 0x0300}, 3},
      {u"Kühler"_qs, {0x4B75, 0x6568, 0x6C65, 0x7203}, 4},  // 252 would end the text: "ue"
      {u"a\u0103b"_qs, {0x613F, 0x6203}, 2},  // above 255: "?" (its low byte 3 would end the text)
      {u"a\tb"_qs, {0x6120, 0x6203}, 2},
  };
  for (const row& r : rows) {
    reg_image img{};
    EXPECT_EQ(pack_description(r.text, img), r.count) << r.text.toStdString();
    for (std::size_t i = 0; i < r.head.size(); ++i)
      EXPECT_EQ(img[kTextBase + i], r.head[i]) << r.text.toStdString() << i;
  }
  // An odd count leaves a low byte of 0 in the last register; 60 characters end in 0x0300.
  reg_image img{};
  pack_description(QString(60, 'x'), img);
  EXPECT_EQ(img[kTextBase + 30], 0x0300);
  // At most 1000 registers: the text is cut to 1999 characters plus the end code.
  EXPECT_EQ(pack_description(QString(2500, 'y'), img), 1000);
  EXPECT_EQ(img[kTextBase + 999], 0x7903);
  EXPECT_EQ(img[kTextBase + 1000], 0);
  // Read back by the reader rules, every packed text comes back as stored.
  for (const QString& t : {QString("Kessel 3\r\nHalle B"), QString(1999, 'z'), QString()}) {
    reg_image im{};
    pack_description(t, im);
    EXPECT_EQ(decode_description(im), t);
  }
}

// ---------------------------------------------------------------------------------------------
// On the simulator

class ProgramDevice : public DeviceSimTest {
 protected:
  // Starts a device and reads it, so that dev_regs holds its set; the log is cleared.
  void read_first(const std::string& spec, int model, int aout = 0) {
    sim_.stop();
    start_sim({spec});
    set_model(model, aout);
    common_setup.compare_str.clear();
    ASSERT_EQ(read_device(), read_outcome::ok) << msgs_.texts().join('/').toStdString();
    sim_.clear_log();
    msgs_.clear();
    timer_switches_.clear();
  }
  // The function-16 requests seen since the log was cleared.
  std::vector<shape> writes() { return request_shapes(sim_, 16); }
  std::vector<int> device(int reg, int n) { return sim_.regs(1, reg, n); }
  // The serial number the simulated device holds now.
  QString device_serial() {
    reg_image img{};
    const std::vector<int> w = device(kParamBase + 123, 4);
    for (std::size_t i = 0; i < w.size(); ++i) img[i] = w[i];
    return unpack_text(img, 0, 8);
  }
  static std::vector<int> image(int reg, int n) { return image_words(dev_regs, reg, n); }
};

TEST_F(ProgramDevice, RequestSequenceOfBothVariants) {
  struct row {
    const char* spec;
    int model;
    bool with_cal;
    bool serial;
    std::vector<shape> want;
  };
  const row rows[] = {
      {"addr=1,model=QOR20,serial=11112222", m_qor20, false, false, {{16, 1070, 53}, {16, 56, 1}}},
      {"addr=1,model=QOR21,serial=11112222", m_qor21, true, false, {{16, 1000, 123}, {16, 56, 1}}},
      {"addr=1,model=KYR-DX,serial=11112222", m_kyr_dx, true, true, {{16, 1000, 123}, {16, 1123, 4}, {16, 56, 1}}},
      {"addr=1,model=KYR4-DP,serial=11112222", m_kyr4_dp, false, true, {{16, 1070, 53}, {16, 1123, 4}, {16, 56, 1}}},
      {"addr=1,model=VAQ21,serial=11112222", m_vaq21, false, false, {{16, 1070, 53}, {16, 1127, 13}, {16, 56, 1}}},
      {"addr=1,model=VAQ20,serial=11112222",
       m_vaq20,
       true,
       true,
       {{16, 1000, 123}, {16, 1123, 4}, {16, 1127, 13}, {16, 56, 1}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.spec) + (r.with_cal ? " with calibration" : " parameters") +
                 (r.serial ? " serial" : ""));
    read_first(r.spec, r.model);
    serial_editable_ = r.serial;
    const int n = param_count();
    const std::vector<int> cal_before = device(kParamBase, 70);
    // Edits everywhere: calibration registers, parameters, the tail of a vaq set.
    for (int reg : {5, 69, 70, 97, 122}) dev_regs[kParamBase + reg] = 1000 + reg;
    if (n > 127) dev_regs[kParamBase + n - 1] = 1000 + n;
    ol_params_read = true;
    msgs_.answer({kDlgConfirm});

    EXPECT_EQ(program_device(r.with_cal), program_outcome::ok);

    std::vector<shape> want = {{3, 0, 27}, {3, 1123, 4}};
    want.insert(want.end(), r.want.begin(), r.want.end());
    EXPECT_EQ(request_shape(), want);
    const auto log = requests();
    EXPECT_EQ(log.back().values, std::vector<int>{1});  // register 56 := 1
    EXPECT_EQ(dev_regs[56], 1);
    EXPECT_EQ(device(kParamBase + 70, 53), image(kParamBase + 70, 53));
    if (n > 127) {
      EXPECT_EQ(device(kParamBase + 127, 13), image(kParamBase + 127, 13));
    }
    if (r.with_cal)
      EXPECT_EQ(device(kParamBase, 70), image(kParamBase, 70));
    else
      EXPECT_EQ(device(kParamBase, 70), cal_before);  // the device keeps its calibration
    ASSERT_EQ(msgs_.shown().size(), 2u) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(msgs_.shown()[0].text, msg_text(24));
    EXPECT_EQ(msgs_.shown()[1].form, form_info);
    EXPECT_EQ(msgs_.shown()[1].text, msg_text(29));
    EXPECT_EQ(common_setup.compare_str, param_block_text());
    EXPECT_FALSE(ol_params_read);
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));
    EXPECT_FALSE(modb_serial.is_open());  // closed before the message; the next cycle opens it
    EXPECT_FALSE(cursor_busy_);
  }
}

TEST_F(ProgramDevice, SerialNumberQuestionAnsweredBothWays) {
  for (bool editable : {false, true}) {
    SCOPED_TRACE(editable ? "serial editable" : "serial read-only");
    read_first("addr=1,model=QOR21,serial=12345678", m_qor21);
    serial_editable_ = editable;
    pack_text(kParamBase + 123, 8, "87654321");  // the set of another device

    // Declined: nothing is written and nothing more is said.
    msgs_.answer({kDlgConfirm, kDlgCancel});
    EXPECT_EQ(program_device(false), program_outcome::serial_kept);
    EXPECT_TRUE(writes().empty());
    ASSERT_EQ(msgs_.shown().size(), 2u);
    const QString br = "\r\n";
    EXPECT_EQ(msgs_.shown()[1].form, form_question);
    EXPECT_EQ(msgs_.shown()[1].text,
              msg_text(26) + br + "12345678" + br + msg_text(27) + br + "87654321" + br + msg_text(28));
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));

    // Confirmed: written; the serial number only with the editable field.
    sim_.clear_log();
    msgs_.clear();
    msgs_.answer({kDlgConfirm, kDlgConfirm});
    EXPECT_EQ(program_device(false), program_outcome::ok);
    EXPECT_EQ(msgs_.shown().back().text, msg_text(29));
    EXPECT_EQ(device_serial(), editable ? "87654321" : "12345678");
  }
}

TEST_F(ProgramDevice, EqualOrEmptySerialNumbersAskNothing) {
  read_first("addr=1,model=QOR21,serial=%20%20%20%20%20%20%20%20", m_qor21);
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(false), program_outcome::ok);
  EXPECT_EQ(msgs_.texts(), (QStringList{msg_text(24), msg_text(29)}));
}

TEST_F(ProgramDevice, JumperMismatchWritesNothing) {
  read_first("addr=1,model=QOR21,output=voltage", m_qor21, 1);
  ASSERT_EQ(common_setup.aout_mode, 1);
  common_setup.aout_mode = 0;  // current output chosen in the program
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(false), program_outcome::jumper);
  EXPECT_EQ(request_shape(), (std::vector<shape>{{3, 0, 27}, {3, 1123, 4}}));
  ASSERT_EQ(msgs_.shown().size(), 2u);
  EXPECT_EQ(msgs_.shown()[1].form, form_error);
  EXPECT_EQ(msgs_.shown()[1].text, msg_text(25));

  // The other way round, and with matching jumpers it goes through.
  ASSERT_TRUE(sim_.ok("jumper 1 current"));
  common_setup.aout_mode = 1;
  msgs_.clear();
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(false), program_outcome::jumper);
  ASSERT_TRUE(sim_.ok("jumper 1 20"));  // high byte 20: still voltage
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(false), program_outcome::ok);
}

TEST_F(ProgramDevice, DescriptionIsWrittenInRequestsOf30) {
  struct row {
    QString memo;
    std::vector<shape> want;
  };
  const row rows[] = {
      {"", {{16, 2000, 1}}},
      {QString(58, 'D'), {{16, 2000, 30}}},
      {QString(60, 'D'), {{16, 2000, 30}, {16, 2030, 1}}},
      {u"Zähler 4\nHalle B"_qs, {{16, 2000, 9}}},  // 17 bytes with CR LF, plus the end code
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.memo.toStdString());
    read_first("addr=1,model=QOR21,text=alt", m_qor21);
    memo_ = r.memo;
    common_setup.comment_chg = true;
    msgs_.answer({kDlgConfirm});
    EXPECT_EQ(program_device(false), program_outcome::ok);
    std::vector<shape> w = writes();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - r.want.size() - 1], (shape{16, 56, 1}));  // after register 56
    EXPECT_EQ(std::vector<shape>(w.end() - r.want.size(), w.end()), r.want);
    EXPECT_FALSE(common_setup.comment_chg);
    if (r.memo.isEmpty()) {
      EXPECT_EQ(requests().back().values, std::vector<int>{0x0300});
    }

    // Reading the device gives the description back (line breaks as CR LF).
    common_setup.compare_str.clear();
    ASSERT_EQ(read_device(), read_outcome::ok);
    QString expect = r.memo;
    expect.replace("\n", "\r\n");
    EXPECT_EQ(common_setup.comment_str, expect);
  }
}

TEST_F(ProgramDevice, UnchangedDescriptionIsNotWritten) {
  read_first("addr=1,model=QOR21,text=alt", m_qor21);
  memo_ = "neu";
  common_setup.comment_chg = false;
  msgs_.answer({kDlgConfirm});
  EXPECT_EQ(program_device(true), program_outcome::ok);
  for (const auto& s : writes()) EXPECT_LT(std::get<1>(s), 2000);
}

TEST_F(ProgramDevice, FailuresBeforeWritingWriteNothing) {
  struct row {
    const char* name;
    std::string fault;
    int com;
    std::vector<int> answers;
    program_outcome want;
    std::vector<int> msgs;  // texts shown in order
  };
  const row rows[] = {
      {"declined", "", kCom, {kDlgCancel}, program_outcome::declined, {24}},
      {"no port", "", 200, {kDlgConfirm}, program_outcome::no_port, {24, 78}},
      {"no answer to the identification", "fault 1 silence", kCom, {kDlgConfirm}, program_outcome::no_answer, {24, 73}},
      {"no answer to the serial number",
       "fault 1 bad_crc reg=1123",
       kCom,
       {kDlgConfirm},
       program_outcome::no_answer,
       {24, 73}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    read_first("addr=1,model=QOR21", m_qor21);
    const QString snapshot = common_setup.compare_str;
    dev_regs[kParamBase + 97] += 5;
    memo_ = QString(60, 'M');
    common_setup.comment_chg = true;
    if (!r.fault.empty()) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    common_setup.com_num = r.com;
    ol_params_read = true;
    for (int a : r.answers) msgs_.answer({a});

    EXPECT_EQ(program_device(false), r.want);

    QStringList want, shown;
    for (int m : r.msgs) want << msg_text(m);
    for (const QString& t : msgs_.texts()) shown << first_line(t);  // details: port_messages_test
    EXPECT_EQ(shown, want);
    EXPECT_EQ(common_setup.compare_str, snapshot);
    EXPECT_TRUE(common_setup.comment_chg);
    EXPECT_FALSE(ol_params_read);
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));
    EXPECT_FALSE(cursor_busy_);
    EXPECT_TRUE(writes().empty());
    common_setup.com_num = kCom;
  }
}

// Fault caught: a set of one model half-written into a device of another model (its registers
// mean something else there), with the user told only "Parameter wurden nicht übertragen".
TEST_F(ProgramDevice, SetOfAnotherModelIsRefusedBeforeAnythingIsWritten) {
  struct row {
    const char* spec;
    int set_model;
    program_outcome want;
    QString text;
  };
  const QString br = "\r\n";
  const row rows[] = {
      {"addr=1,model=QOR21", m_vaq21, program_outcome::wrong_model,
       u"Programmierung nicht möglich!"_qs + br +
           u"Das angeschlossene Gerät ist ein QOR21, die Parameter im Fenster gehören zu einem VAQ21. "
           u"Es wurde nichts übertragen."_qs},
      {"addr=1,model=VAQ21", m_kyr_dx, program_outcome::wrong_model,
       u"Programmierung nicht möglich!"_qs + br +
           u"Das angeschlossene Gerät ist ein VAQ21, die Parameter im Fenster gehören zu einem KYR-DX. "
           u"Es wurde nichts übertragen."_qs},
      {"addr=1,model=QOR21,code=115,variant=3", m_qor21, program_outcome::unknown_device,
       msg_text(17) + br +
           u"Das angeschlossene Gerät wurde nicht erkannt (Gerätecode 115, Variante 3), die Parameter im Fenster "
           u"gehören zu einem QOR21. Es wurde nichts übertragen."_qs},
      {"addr=1,model=QOR20,fw=399", m_qor20, program_outcome::bad_firmware,
       msg_text(18) + br +
           u"Die Firmware-Version 3.99 des angeschlossenen Geräts (QOR20) wird nicht unterstützt. "
           u"Es wurde nichts übertragen."_qs},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.spec);
    sim_.stop();
    start_sim({r.spec});
    set_model(r.set_model, 0);
    set_default_params();
    common_setup.cfg_loaded = true;
    common_setup.comment_chg = true;
    serial_editable_ = true;
    const std::vector<int> before = device(kParamBase, 127);
    msgs_.clear();
    msgs_.answer({kDlgConfirm});

    EXPECT_EQ(program_device(true), r.want);

    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(device(kParamBase, 127), before);
    ASSERT_EQ(msgs_.shown().size(), 2u) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(msgs_.shown()[1].form, form_error);
    EXPECT_EQ(msgs_.shown()[1].text.toStdString(), r.text.toStdString());
    EXPECT_TRUE(common_setup.comment_chg);
  }
}

// Fault caught: a write failing after the first request said "Parameter wurden nicht
// übertragen" although the device already holds part of the new set; the user must hear that
// it may be partly programmed, and at which step it stopped.
TEST_F(ProgramDevice, FailedWriteNamesTheStepAndWhetherTheDeviceIsPartlyProgrammed) {
  struct row {
    const char* name;
    const char* spec;
    int model;
    bool serial;
    std::string fault;
    program_outcome want;
    bool first_block_arrived;
    QString step;
    bool comment_chg_after;
  };
  const row rows[] = {
      {"first block", "addr=1,model=QOR21", m_qor21, false, "fault 1 silence fn=16", program_outcome::write_failed,
       false, "Parameterblock (Register 1070 bis 1122)", true},
      {"serial number", "addr=1,model=QOR21", m_qor21, true, "fault 1 silence fn=16 after=1",
       program_outcome::partly_written, true, "Seriennummer (Register 1123 bis 1126)", true},
      {"second parameter block", "addr=1,model=VAQ21", m_vaq21, false, "fault 1 silence fn=16 after=1",
       program_outcome::partly_written, true, "Parameterblock (Register 1127 bis 1139)", true},
      {"register 56", "addr=1,model=QOR21", m_qor21, false, "fault 1 exception 4 fn=16 reg=56",
       program_outcome::partly_written, true, "Speicherbefehl (Register 56)", true},
      // The description did not arrive: it stays marked for the next programming.
      {"description", "addr=1,model=QOR21", m_qor21, false, "fault 1 silence fn=16 reg=2030",
       program_outcome::partly_written, true, "Beschreibung", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    read_first(r.spec, r.model);
    serial_editable_ = r.serial;
    const QString snapshot = common_setup.compare_str;
    const int edited = dev_regs[kParamBase + 97] + 5;
    dev_regs[kParamBase + 97] = edited;
    memo_ = QString(60, 'M');
    common_setup.comment_chg = true;
    ASSERT_TRUE(sim_.ok(r.fault));
    msgs_.answer({kDlgConfirm});

    EXPECT_EQ(program_device(false), r.want);

    const QString first = r.first_block_arrived
                              ? u"Übertragung unvollständig! Das Gerät ist möglicherweise nur teilweise programmiert "
                                u"und muss erneut programmiert werden."_qs
                              : msg_text(30);
    ASSERT_EQ(msgs_.shown().size(), 2u) << msgs_.texts().join('/').toStdString();
    EXPECT_EQ(msgs_.shown()[1].form, form_error);
    EXPECT_EQ(msgs_.shown()[1].text.toStdString(), (first + "\r\nAbgebrochen bei: " + r.step).toStdString());
    // What the device holds: the first block only when the message says so.
    EXPECT_EQ(device(kParamBase + 97, 1)[0] == (edited & 0xFFFF), r.first_block_arrived);
    EXPECT_EQ(common_setup.compare_str, snapshot);
    EXPECT_EQ(common_setup.comment_chg, r.comment_chg_after);
    EXPECT_FALSE(ol_params_read);
    EXPECT_EQ(timer_switches_, (std::vector<bool>{false, true}));
    EXPECT_FALSE(cursor_busy_);
  }
}

// Fault caught: a message or question of the programming waiting while the port is still open,
// so that a crash meanwhile would leave the line locked for every other program.
TEST_F(ProgramDevice, EveryMessageAndQuestionShowsWithThePortReleased) {
  struct row {
    const char* name;
    const char* spec;
    int model;
    int aout;
    std::string fault;
    program_outcome want;
    std::size_t messages;
  };
  const row rows[] = {
      {"no answer", "addr=1,model=QOR21", m_qor21, 0, "fault 1 silence count=1", program_outcome::no_answer, 2},
      {"jumpers", "addr=1,model=QOR21,output=voltage", m_qor21, 0, "", program_outcome::jumper, 2},
      {"wrong model", "addr=1,model=QOR21", m_vaq21, 0, "", program_outcome::wrong_model, 2},
      {"first write fails", "addr=1,model=QOR21", m_qor21, 0, "fault 1 silence fn=16 count=1",
       program_outcome::write_failed, 3},
      {"later write fails", "addr=1,model=QOR21", m_qor21, 0, "fault 1 silence fn=16 reg=56 count=1",
       program_outcome::partly_written, 3},
      {"programmed", "addr=1,model=QOR21", m_qor21, 0, "", program_outcome::ok, 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    sim_.stop();
    start_sim({std::string(r.spec) + ",serial=11112222"});
    set_model(r.model, r.aout);
    set_default_params();
    pack_text(kParamBase + 123, 8, "87654321");  // the serial-number question comes up as well
    if (!r.fault.empty()) {
      ASSERT_TRUE(sim_.ok(r.fault));
    }
    watch_port_during_messages();
    port_free_at_msg_.clear();
    msgs_.clear();
    msgs_.answer({kDlgConfirm, kDlgConfirm});

    EXPECT_EQ(program_device(false), r.want);

    ASSERT_EQ(port_free_at_msg_.size(), r.messages) << msgs_.texts().join('/').toStdString();
    for (const auto& [text, free] : port_free_at_msg_) EXPECT_TRUE(free) << text.toStdString();
  }
}

TEST_F(ProgramDevice, RefusedWhilePollingRuns) {
  read_first("addr=1,model=QOR21", m_qor21);
  poll_busy = true;
  ol_params_read = true;
  EXPECT_EQ(program_device(false), program_outcome::busy);
  EXPECT_TRUE(msgs_.shown().empty());
  EXPECT_TRUE(requests().empty());
  EXPECT_TRUE(ol_params_read);
}

}  // namespace
}  // namespace kvl::test
