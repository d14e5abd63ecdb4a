#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace dorvel_internal::platform {

void ReserveClosedStandardDescriptors() {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: this one, as those below it are open.
    const int reserved = open("/dev/null", (descriptor == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (reserved >= 0 && reserved != descriptor) close(reserved);
  }
}

}  // namespace dorvel_internal::platform
