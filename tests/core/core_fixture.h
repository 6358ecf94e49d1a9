/*
 * Gives each core test a clean state by zeroing all register images and common records before and
 * after it. It also clears param_crc_hook and restores ',' as the separator; select_model stores
 * only the model's bit.
 */
#pragma once
// Resets the shared images and records around each core test.
#include <gtest/gtest.h>

#include "core/common_data.h"
#include "core/conversions.h"
#include "core/device_model.h"

namespace kvl::test {

class CoreState : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }

  static void reset() {
    dev_regs.fill(0);
    ol_regs.fill(0);
    chk_regs.fill(0);
    common_setup = t_common_setup{};
    ol_status = t_ol_status{};
    param_crc_hook = nullptr;
    set_dec_sep(QLatin1Char(','));
  }

  static void select_model(int model) { common_setup.dev_mode = model_bit(model); }
};

}  // namespace kvl::test
