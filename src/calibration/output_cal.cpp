#include "calibration/output_cal.h"

#include "device/device_access.h"
#include "modbus/serial_io.h"

namespace kvl {

namespace {

// The frame shared by the forced-output write and the state read: the access guard, the port
// opened for one transaction and closed again, the polling timer on afterwards.
template <class F>
bool with_device(F&& transaction) {
  if (!begin_device_access()) return false;
  bool ok = false;
  if (modb_serial.setup_port(common_setup.com_num, 2, 2)) {
    ok = transaction(common_setup.mod_addr) == 0;
    modb_serial.close_com();
  }
  end_device_access();
  return ok;
}

}  // namespace

bool set_output_override(bool on, int value) {
  return with_device([&](int addr) {
    if (on) {
      dev_regs[kRegForceValue] = value;
      dev_regs[kRegForceOn] = 1;
      return modb_serial.set_mod_regs(addr, kRegForceValue, 2, &dev_regs[kRegForceValue]);
    }
    dev_regs[kRegForceOn] = 0;
    return modb_serial.set_mod_regs(addr, kRegForceOn, 2, &dev_regs[kRegForceOn]);
  });
}

bool read_output_state() {
  return with_device([](int addr) { return modb_serial.get_mod_regs(addr, 25, 3, &dev_regs[25]); });
}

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
