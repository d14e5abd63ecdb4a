// What the services need of a context beyond the service table.
#pragma once

#include <cstddef>

#include "dorvel/runtime.h"

namespace dorvel_internal::runtime {

// Scratch storage of the context, kept until ReleaseTemporaries. Returns
// NULL when memory runs out. Its content does not survive the next call.
void* ContextScratch(RuntimeContext context, std::size_t bytes);

}  // namespace dorvel_internal::runtime
