// The process exit status that a result stands for.
#ifndef DORVEL_DRIVER_EXIT_STATUS_H
#define DORVEL_DRIVER_EXIT_STATUS_H

#include <cstdint>

namespace dorvel_internal::console {

// The result truncated toward zero to a 32-bit signed integer. A NaN, or a
// value whose truncation lies outside -2147483648 ... 2147483647, gives
// -2147483648.
int32_t ExitStatusOf(double result);

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_EXIT_STATUS_H
