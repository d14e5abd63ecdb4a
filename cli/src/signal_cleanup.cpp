#include "signal_cleanup.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace cli {
namespace {

// A fixed buffer: the handler may not allocate.
char removal_path[4096];
volatile std::sig_atomic_t have_removal_path = 0;
bool handlers_installed = false;

#ifdef _WIN32
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGBREAK, SIGABRT};
#else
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
#endif

extern "C" void RemoveAndEnd(int signal_number) {
#ifdef _WIN32
  if (have_removal_path != 0) std::remove(removal_path);
#else
  if (have_removal_path != 0) unlink(removal_path);  // remove() is not async-signal-safe
#endif
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void InstallHandler(int signal_number) {
#ifdef _WIN32
  if (std::signal(signal_number, RemoveAndEnd) == SIG_IGN) std::signal(signal_number, SIG_IGN);
#else
  struct sigaction old_action;
  if (sigaction(signal_number, nullptr, &old_action) != 0 || old_action.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = RemoveAndEnd;
  sigemptyset(&action.sa_mask);
  // The default action comes back in the handler, and the re-raised
  // signal, blocked until the handler returns, ends the process then.
  sigaction(signal_number, &action, nullptr);
#endif
}

void InstallHandlers() {
  for (const int signal_number : kEndingSignals) InstallHandler(signal_number);
#ifdef SIGRTMIN
  // Real-time signals end the process by default too. SIGRTMIN is read at
  // run time: the C library keeps the first few for itself.
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    InstallHandler(signal_number);
  }
#endif
  handlers_installed = true;
}

}  // namespace

void RemoveOnSignal(const std::string& path) {
  have_removal_path = 0;
  if (path.empty() || path.size() >= sizeof removal_path) return;
  std::memcpy(removal_path, path.c_str(), path.size() + 1);
  have_removal_path = 1;
  if (!handlers_installed) InstallHandlers();
}

}  // namespace cli
