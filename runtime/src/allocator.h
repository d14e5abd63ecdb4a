// The one place through which the runtime allocates, so that tests can make
// any one allocation fail (see dorvel/runtime_testing.h).
#pragma once

#include <cstddef>

namespace dorvel_internal::runtime {

// Returns NULL when memory runs out (or a failure is injected). Blocks are
// aligned to 16 bytes.
void* Allocate(std::size_t bytes);

// Frees a block of Allocate (NULL is allowed).
void Release(void* block);

// Writes the out-of-memory notice, waits and ends the process with 1.
[[noreturn]] void OutOfMemory();

// Allocation of the runtime's own records (contexts, working sets), which
// ends the process when memory runs out.
void* AllocateOrDie(std::size_t bytes);

}  // namespace dorvel_internal::runtime
