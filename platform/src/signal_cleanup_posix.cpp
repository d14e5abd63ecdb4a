#include <unistd.h>

#include <csignal>
#include <cstring>

#include "signal_handlers.h"

namespace dorvel_internal::platform {
namespace {

// Every signal with a name whose default action ends the process, but
// SIGKILL, which cannot be caught; the real-time signals beside them.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

void InstallEndingHandler(int signal_number, void (*handler)(int)) {
  struct sigaction old_action;
  if (sigaction(signal_number, nullptr, &old_action) != 0 || old_action.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // The default action comes back in the handler, and the re-raised
  // signal, blocked until the handler returns, ends the process then.
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void RemoveFromHandler(const char* path) {
  unlink(path);  // remove() is not async-signal-safe
}

void InstallEndingHandlers(void (*handler)(int)) {
  for (const int signal_number : kEndingSignals) InstallEndingHandler(signal_number, handler);
#ifdef SIGRTMIN
  // Real-time signals end the process by default too. SIGRTMIN is read at
  // run time: the C library keeps the first few for itself.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    InstallEndingHandler(signal_number, handler);
  }
#endif
}

}  // namespace dorvel_internal::platform
