// Tensor storage: one allocation per tensor holding a hidden header, the
// record, the extents and the element data, so that a cell can be given a
// tensor of a new shape without a second allocation when the old one fits.
#include <cstring>
#include <limits>

#include "internal.h"

namespace dorvel::runtime {
namespace {

struct TensorBlock {
  std::size_t data_capacity;  // bytes available for element data
  int64_t dims_capacity;      // extents available
  MTensorRecord record;
  // followed by int64_t dims[dims_capacity], then the element data
};

TensorBlock* BlockOf(MTensor tensor) {
  return reinterpret_cast<TensorBlock*>(reinterpret_cast<char*>(tensor) -
                                        offsetof(TensorBlock, record));
}

int64_t* DimsOf(TensorBlock* block) { return reinterpret_cast<int64_t*>(block + 1); }

// The element count of the extents, or -1 when it overflows.
int64_t CountOf(int64_t rank, const int64_t* extents) {
  int64_t count = 1;
  for (int64_t i = 0; i < rank; ++i) {
    if (extents[i] != 0 && count > std::numeric_limits<int64_t>::max() / extents[i]) return -1;
    count *= extents[i];
  }
  return count;
}

bool SameShape(const MTensorRecord& t, int32_t type, int64_t rank, const int64_t* extents) {
  if (t.type != type || t.rank != rank) return false;
  for (int64_t i = 0; i < rank; ++i) {
    if (t.dims[i] != extents[i]) return false;
  }
  return true;
}

}  // namespace

int32_t EnsureTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                     int32_t no_memory_status) {
  const int64_t count = CountOf(rank, extents);
  if (count < 0) return no_memory_status;
  const std::size_t element_size = ElementSize(type);
  const std::size_t max = std::numeric_limits<std::size_t>::max();
  const std::size_t fixed = sizeof(TensorBlock);
  if (static_cast<uint64_t>(rank) > (max - fixed) / sizeof(int64_t)) return no_memory_status;
  const std::size_t head = fixed + static_cast<std::size_t>(rank) * sizeof(int64_t);
  if (static_cast<uint64_t>(count) > (max - head) / element_size) return no_memory_status;
  const std::size_t data_bytes = static_cast<std::size_t>(count) * element_size;

  MTensor old = *cell;
  if (old != nullptr) {
    if (SameShape(*old, type, rank, extents)) return kStatusSuccess;
    TensorBlock* block = BlockOf(old);
    if (block->dims_capacity >= rank && block->data_capacity >= data_bytes) {
      old->type = type;
      old->rank = rank;
      old->count = count;
      if (rank > 0) std::memcpy(old->dims, extents, static_cast<std::size_t>(rank) * 8);
      if (data_bytes > 0) std::memset(old->data, 0, data_bytes);
      return kStatusSuccess;
    }
  }

  auto* block = static_cast<TensorBlock*>(Allocate(head + data_bytes));
  if (block == nullptr) return no_memory_status;
  block->data_capacity = data_bytes;
  block->dims_capacity = rank;
  MTensorRecord& t = block->record;
  t.reserved = 0.0;
  t.dims = DimsOf(block);
  t.rank = rank;
  t.type = type;
  t.flags[0] = 0;
  t.flags[1] = 0;
  t.count = count;
  t.data = reinterpret_cast<char*>(block) + head;
  if (rank > 0) std::memcpy(t.dims, extents, static_cast<std::size_t>(rank) * 8);
  if (data_bytes > 0) std::memset(t.data, 0, data_bytes);
  FreeTensor(old);
  *cell = &t;
  return kStatusSuccess;
}

void FreeTensor(MTensor tensor) {
  if (tensor != nullptr) Release(BlockOf(tensor));
}

int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents) {
  if (cell == nullptr || !IsElementType(type) || rank < 0 || (rank > 0 && extents == nullptr)) {
    return kStatusBadArguments;
  }
  for (int64_t i = 0; i < rank; ++i) {
    if (extents[i] < 0) extents[i] = 0;
  }
  return EnsureTensor(cell, type, rank, extents, kStatusOutOfMemory);
}

}  // namespace dorvel::runtime
