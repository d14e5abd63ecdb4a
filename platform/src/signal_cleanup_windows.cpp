#include <csignal>
#include <cstdio>
#include <initializer_list>

#include "signal_handlers.h"

namespace dorvel_internal::platform {

void RemoveFromHandler(const char* path) {
  std::remove(path);
}

void InstallEndingHandlers(void (*handler)(int)) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGBREAK, SIGABRT}) {
    if (std::signal(signal_number, handler) == SIG_IGN) std::signal(signal_number, SIG_IGN);
  }
}

}  // namespace dorvel_internal::platform
