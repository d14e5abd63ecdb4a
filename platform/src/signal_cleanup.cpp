#include <csignal>
#include <cstring>

#include "platform.h"
#include "signal_handlers.h"

namespace dorvel_internal::platform {
namespace {

// A fixed buffer: the handler may not allocate.
char removal_path[4096];
volatile std::sig_atomic_t have_removal_path = 0;
bool handlers_installed = false;

extern "C" void RemoveAndEnd(int signal_number) {
  if (have_removal_path != 0) RemoveFromHandler(removal_path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

}  // namespace

void RemoveOnSignal(const std::string& path) {
  have_removal_path = 0;
  if (path.empty() || path.size() >= sizeof removal_path) return;
  std::memcpy(removal_path, path.c_str(), path.size() + 1);
  have_removal_path = 1;
  if (!handlers_installed) InstallEndingHandlers(RemoveAndEnd);
  handlers_installed = true;
}

}  // namespace dorvel_internal::platform
