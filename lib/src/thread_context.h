// The library's hold on the runtime: one initialisation of the solver
// module for the process, and a runtime context for each thread that
// solves, made on its first call and freed when the thread ends.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_internal::library {

// The calling thread's context once it is ready to solve: the module is
// initialised and the context holds everything a solve needs, so that the
// module's calls on it allocate nothing. NULL until then, and again once
// the thread's end has freed it.
extern constinit thread_local RuntimeContext tls_ready_context;

// Makes the calling thread's context ready; 0, or the status that stopped
// it (5 when memory runs out, else that of the module's initialisation).
// A later call tries again. A call made after the thread's end has freed
// its context (from a thread_local destructor that runs later) gets a
// context of its own instead, with *owned set: the caller frees it with
// ReleaseCallContext, so that nothing outlives the thread.
int32_t PrepareThread(RuntimeContext* context, bool* owned);
void ReleaseCallContext(RuntimeContext context);

// The context that one library call solves on, ready; status() says why
// there is none.
class CallContext {
 public:
  CallContext() : context_(tls_ready_context) {
    if (context_ == nullptr) status_ = PrepareThread(&context_, &owned_);
  }
  ~CallContext() {
    if (owned_) ReleaseCallContext(context_);
  }
  CallContext(const CallContext&) = delete;
  CallContext& operator=(const CallContext&) = delete;

  int32_t status() const { return status_; }
  RuntimeContext get() const { return context_; }

 private:
  RuntimeContext context_;
  bool owned_ = false;
  int32_t status_ = kStatusSuccess;
};

}  // namespace dorvel_internal::library
