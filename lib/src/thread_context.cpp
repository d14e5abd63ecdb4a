// Each thread's context and the module's one initialisation.
//
// A solve lends a working set of three cells from its context, fills them
// with lists of three elements and, at its end, releases every working set
// with its tensors. In a library nothing may end the process when memory
// runs out, yet the runtime does exactly that when it finds no memory for a
// working set. So each thread's context gets its set, with the three lists,
// before its first solve (where running out is a status), and the module
// is given a service table whose release of temporaries keeps the working
// sets: every later solve on that thread lends the same set and refills
// the same lists, and allocates nothing at all.
#include "thread_context.h"

#include <mutex>

#include "dorvel/runtime_host.h"
#include "dorvel/solver.h"

namespace dorvel_internal::library {

constinit thread_local RuntimeContext tls_ready_context = nullptr;

namespace {

// The calling thread's context, ready or not.
constinit thread_local RuntimeContext tls_context = nullptr;
// Set once the thread's end has freed its context: a thread_local object
// made before the thread's first call is destroyed after the releaser, and
// its destructor may still solve.
constinit thread_local bool tls_released = false;

// Frees the thread's context when the thread ends.
struct ContextReleaser {
  ~ContextReleaser() {
    RuntimeDestroyContext(tls_context);
    tls_context = nullptr;
    tls_ready_context = nullptr;
    tls_released = true;
  }
};

// What the solve keeps in the cells of its working set: the squared
// residuals (reals) in cell 0, the order of the points in cell 1 and their
// ranking in cell 2 (integers), each a list of the three points.
constexpr int32_t kCellTypes[3] = {kTypeReal, kTypeInteger, kTypeInteger};
constexpr int64_t kPoints = 3;

// The lock around the module's initialisation, which is not safe to run on
// two threads at once.
std::mutex init_lock;

// Written under the lock by the first thread, read only after it.
const CompiledServices* runtime_services = nullptr;
CompiledServices library_services;

// The module's release of temporaries at the end of a solve: the scratch
// goes, the working sets and their tensors stay for the thread's next solve.
void KeepWorkingSets(RuntimeContext context, int32_t /*all*/) {
  runtime_services->ReleaseTemporaries(context, 0);
}

// Initialises the module once for the process, with the library's service
// table, and gives the context that table. A thread comes here only until
// its context is ready, so the lock is taken about once a thread;
// Initialize_dorvel answers at once when the module is ready, and tries
// again after a failure.
int32_t InitializeModuleOnce(RuntimeContext context) {
  const std::lock_guard<std::mutex> guard(init_lock);
  if (runtime_services == nullptr) {
    runtime_services = context->services;
    library_services = *runtime_services;
    library_services.ReleaseTemporaries = KeepWorkingSets;
  }
  context->services = &library_services;
  return Initialize_dorvel(context);
}

// Makes a context hold what a solve needs, the module initialised.
int32_t MakeReady(RuntimeContext context) {
  if (const int32_t status = InitializeModuleOnce(context); status != kStatusSuccess) {
    return status;
  }
  if (RuntimeReserveWorkingSet(context, 3, kCellTypes, kPoints) != kStatusSuccess) {
    return kStatusOutOfMemory;
  }
  return kStatusSuccess;
}

// A context for one call on a thread whose own has been freed: its
// releaser has run and would not run again for a new one.
int32_t PrepareCallAfterRelease(RuntimeContext* ready, bool* owned) {
  const RuntimeContext context = RuntimeTryCreateContext(kRuntimeInterfaceVersion);
  if (context == nullptr) return kStatusOutOfMemory;
  if (const int32_t status = MakeReady(context); status != kStatusSuccess) {
    RuntimeDestroyContext(context);
    return status;
  }
  *ready = context;
  *owned = true;
  return kStatusSuccess;
}

}  // namespace

void ReleaseCallContext(RuntimeContext context) {
  RuntimeDestroyContext(context);
}

int32_t PrepareThread(RuntimeContext* ready, bool* owned) {
  if (tls_released) return PrepareCallAfterRelease(ready, owned);
  if (tls_context == nullptr) {
    const RuntimeContext context = RuntimeTryCreateContext(kRuntimeInterfaceVersion);
    if (context == nullptr) return kStatusOutOfMemory;
    thread_local ContextReleaser releaser;
    (void)releaser;
    tls_context = context;
  }
  const RuntimeContext context = tls_context;
  if (const int32_t status = MakeReady(context); status != kStatusSuccess) return status;
  tls_ready_context = context;
  *ready = context;
  return kStatusSuccess;
}

}  // namespace dorvel_internal::library
