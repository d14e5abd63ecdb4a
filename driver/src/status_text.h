// Words for the statuses that the solver module can return.
#ifndef DORVEL_DRIVER_STATUS_TEXT_H
#define DORVEL_DRIVER_STATUS_TEXT_H

#include <cstdint>

namespace console {

// What a non-zero status of Initialize_dorvel or dorvel means, as a short
// phrase for a message line ("unknown status" for any other code).
const char* StatusText(int32_t status);

}  // namespace console

#endif  // DORVEL_DRIVER_STATUS_TEXT_H
