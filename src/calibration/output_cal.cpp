#include "calibration/output_cal.h"

#include "device/device_access.h"
#include "device/port_messages.h"
#include "modbus/serial_io.h"
#include "texts/text_table.h"

namespace kvl {

t_forced_output forced_output;
std::function<void()> forced_output_hook;

namespace {

void forced_output_changed() {
  if (forced_output_hook) forced_output_hook();
}

// A force was sent to the device at com_num / mod_addr (ok: with a good answer). The forced
// value shown is the last one the device confirmed; a first force without an answer shows the
// value sent.
void note_force(int com_num, int mod_addr, int value, bool ok) {
  t_forced_output& s = forced_output;
  const bool known = s.may_be_forced && s.com_num == com_num && s.mod_addr == mod_addr;
  s.may_be_forced = true;
  s.trimming = true;
  s.failure_told = false;
  s.com_num = com_num;
  s.mod_addr = mod_addr;
  if (ok || !known) s.value = value;
  forced_output_changed();
}

// A release was sent; the trim is over either way.
void note_release(bool ok) {
  forced_output.trimming = false;
  if (ok) {
    forced_output.may_be_forced = false;
    forced_output.failure_told = false;
  }
  forced_output_changed();
}

int write_force(TModbSerial& port, int mod_addr, int value) {
  dev_regs[kRegForceValue] = value;
  dev_regs[kRegForceOn] = 1;
  return port.set_mod_regs(mod_addr, kRegForceValue, 2, &dev_regs[kRegForceValue]);
}

// Register 52 goes out with whatever dev_regs holds for it.
int write_release(TModbSerial& port, int mod_addr) {
  dev_regs[kRegForceOn] = 0;
  return port.set_mod_regs(mod_addr, kRegForceOn, 2, &dev_regs[kRegForceOn]);
}

// One release write at a device, the port opened for it and closed again.
bool release_once(TModbSerial& port, int com_num, int mod_addr) {
  bool ok = false;
  if (port.setup_port(com_num, 2, 2)) ok = write_release(port, mod_addr) == 0;
  port.close_com();
  return ok;
}

// The frame shared by the forced-output write and the state read: the access guard, the port
// opened for one transaction and closed again, the polling timer on afterwards.
template <class F>
bool with_device(TModbSerial& port, F&& transaction) {
  if (!begin_device_access(device_use::trim)) return false;
  bool ok = false;
  if (port.setup_port(common_setup.com_num, 2, 2)) {
    ok = transaction(port, common_setup.mod_addr);
    port.close_com();
  }
  end_device_access();
  return ok;
}

QString release_before(device_use use) {
  switch (use) {
    case device_use::operation:
      return release_forced_output(release_reason::operation);
    case device_use::polling:
      return release_forced_output(release_reason::polling);
    case device_use::trim:
      return release_forced_output(release_reason::trim_write);
  }
  return {};
}

}  // namespace

bool set_output_override(bool on, int value) {
  return with_device(modb_serial, [&](TModbSerial& port, int addr) {
    if (on) {
      const bool ok = write_force(port, addr, value) == 0;
      note_force(common_setup.com_num, addr, value, ok);
      return ok;
    }
    const bool ok = write_release(port, addr) == 0;
    note_release(ok);
    return ok;
  });
}

bool read_output_state() {
  return with_device(modb_serial,
                     [](TModbSerial& port, int addr) { return port.get_mod_regs(addr, 25, 3, &dev_regs[25]) == 0; });
}

// ---------------------------------------------------------------------------------------------

t_release_plan release_plan(const t_forced_output& s, release_reason why, int com_num, int mod_addr) {
  if (!s.may_be_forced) {
    if (why == release_reason::leave_bar) return {1, false};
    return {};
  }
  switch (why) {
    case release_reason::polling:
      if (s.trimming) return {};
      return {2, !s.failure_told};
    case release_reason::trim_write:
      if (s.com_num == com_num && s.mod_addr == mod_addr) return {};
      return {2, true};
    default:
      return {2, true};
  }
}

QString release_forced_output(release_reason why) {
  const t_release_plan plan = release_plan(forced_output, why, common_setup.com_num, common_setup.mod_addr);
  if (plan.attempts == 0) return {};
  // The release goes where the force went, even when another port or address has been chosen
  // since.
  const bool forced = forced_output.may_be_forced;
  const int com = forced ? forced_output.com_num : common_setup.com_num;
  const int addr = forced ? forced_output.mod_addr : common_setup.mod_addr;
  bool ok = false;
  TModbSerial& port = modb_serial;  // the window's master
  for (int i = 0; i < plan.attempts && !ok; ++i) ok = release_once(port, com, addr);
  note_release(ok);
  if (ok || !plan.tell_failure) return {};
  forced_output.failure_told = true;
  return msg_text(kMsgOutputMayBeForced).arg(port_label(port, com)).arg(addr);
}

bool release_output(release_reason why) {
  // Nothing due: the polling timer is left as it is.
  if (release_plan(forced_output, why, common_setup.com_num, common_setup.mod_addr).attempts == 0) return true;
  device_access_scope access(device_use::trim);
  if (!access) {
    // A polling cycle has the line: it is not a trim any more, so the next cycle releases.
    forced_output.trimming = false;
    forced_output_changed();
    return !forced_output.may_be_forced;
  }
  if (const QString m = release_forced_output(why); !m.isEmpty()) device_error(m);
  return !forced_output.may_be_forced;
}

void install_output_release() { before_access_hook = release_before; }

int trim_position_reg(int point, int aout_mode) {
  const int base = aout_mode == 1 ? 1051 : 1057;
  return base + (point == trim_upper ? 1 : 0);
}

int trim_measure_reg(int point, int aout_mode) {
  const int base = aout_mode == 1 ? 1053 : 1065;
  return base + (point == trim_upper ? 1 : 0);
}

void record_output_point(int point, int aout_mode, int position, reg_image& img) {
  img[1059] = img[26] & 0xFF;
  img[1062] = img[25];
  img[trim_position_reg(point, aout_mode)] = position;
  img[trim_measure_reg(point, aout_mode)] = img[27];
}

}  // namespace kvl
