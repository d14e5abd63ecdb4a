// Tensors that the runtime makes: giving a cell a tensor of a type and
// shape, and freeing it.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"
#include "elements.h"

namespace dorvel_internal::runtime {

// Whether a record is one the services can read: a known type, a rank, its
// extents, and element storage when it has elements.
inline bool IsReadableTensor(MTensor t) {
  return t != nullptr && IsElementType(t->type) && t->rank >= 0 &&
         (t->rank == 0 || t->dims != nullptr) && (t->count == 0 || t->data != nullptr);
}

// Makes *cell hold a tensor of this type, rank and extents (all >= 0). A
// tensor already of that type and shape is kept as it is; otherwise the
// storage of the tensor in the cell is reused when it fits, with its data
// zero-filled, and a new tensor comes zero-filled. When the element count
// overflows or memory runs out, returns `no_memory_status` and leaves the
// cell as it was.
int32_t EnsureTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                     int32_t no_memory_status);

// Frees a tensor made by EnsureTensor (NULL is allowed).
void FreeTensor(MTensor tensor);

}  // namespace dorvel_internal::runtime
