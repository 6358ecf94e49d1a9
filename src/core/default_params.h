#pragma once
// Default parameter sets of the device families, used at start-up and by the simulator.
#include <cstdint>
#include <span>

namespace kvl {

// Default parameter registers 0 .. N-1 of a model's family (140 values for vaq, 127 otherwise).
// The current-loop and high-voltage models share one set; for a high-voltage model its values
// bound to the input range are fitted into that model's input limits.
// An index outside 0..20 yields the set of model 8.
std::span<const std::int32_t> default_param_set(int model);

// Copy the default set of the current model's family into the parameter block of
// dev_regs and ol_regs.
void set_default_params();

}  // namespace kvl
