// The library's hold on the runtime: one initialisation of the solver
// module for the process, and a runtime context for each thread that
// solves, made on its first call and freed when the thread ends.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_library {

// The calling thread's context once it is ready to solve: the module is
// initialised and the context holds everything a solve needs, so that the
// module's calls on it allocate nothing. NULL until then.
extern constinit thread_local RuntimeContext tls_ready_context;

// Makes the calling thread's context ready; 0, or the status that stopped
// it (5 when memory runs out, else that of the module's initialisation).
// A later call tries again.
int32_t PrepareThread(RuntimeContext* context);

// Gives the calling thread's context, ready to solve; a status otherwise.
inline int32_t ReadyContext(RuntimeContext* context) {
  *context = tls_ready_context;
  if (*context != nullptr) return kStatusSuccess;
  return PrepareThread(context);
}

}  // namespace dorvel_library
