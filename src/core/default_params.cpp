#include "core/default_params.h"

#include <algorithm>
#include <array>

#include "core/common_data.h"
#include "core/device_model.h"

namespace kvl {

namespace {

// Filled in below.
const std::array<std::int32_t, kVaqRegCount> kVaqDefaults{};
const std::array<std::int32_t, kOtherRegCount> kOtherDefaults{};

}  // namespace

std::span<const std::int32_t> default_param_set(int model) {
  if (model < 0 || model >= kModelCount) model = kFallbackModel;
  if (is_vaq(model)) return kVaqDefaults;
  return kOtherDefaults;
}

void set_default_params() {
  const auto set = default_param_set(model_index());
  std::copy(set.begin(), set.end(), dev_regs.begin() + kParamBase);
  std::copy(set.begin(), set.end(), ol_regs.begin() + kParamBase);
}

}  // namespace kvl
