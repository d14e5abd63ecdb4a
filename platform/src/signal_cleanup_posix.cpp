#include <unistd.h>

#include <csignal>
#include <cstring>

#include "signal_handlers.h"

namespace cli {
namespace {

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP, which cannot be caught.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

}  // namespace

void RemoveFromHandler(const char* path) {
  unlink(path);  // remove() is not async-signal-safe
}

void InstallEndingHandlers(void (*handler)(int)) {
  for (const int signal_number : kEndingSignals) {
    struct sigaction old_action;
    if (sigaction(signal_number, nullptr, &old_action) != 0 || old_action.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The default action comes back in the handler, and the re-raised
    // signal, blocked until the handler returns, ends the process then.
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace cli
