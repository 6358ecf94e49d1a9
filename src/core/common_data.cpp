/*
 * Register images start all zero; shared records start with their defaults.
 */
#include "core/common_data.h"

namespace kvl {

reg_image dev_regs{};
reg_image ol_regs{};
reg_image chk_regs{};

t_common_setup common_setup;
t_ol_status ol_status;

}  // namespace kvl
