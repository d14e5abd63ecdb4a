// Tensor storage: one allocation per tensor holding a hidden header, the
// record, the extents and the element data, so that a cell can be given a
// tensor of a new shape without a second allocation when the old one fits.
#include <cstring>

#include "internal.h"

namespace dorvel_internal::runtime {
namespace {

int64_t* DimsOf(TensorBlock* block) {
  return reinterpret_cast<int64_t*>(block + 1);
}

// The element count of the extents, or -1 when it overflows.
int64_t CountOf(int64_t rank, const int64_t* extents) {
  int64_t count = 1;
  for (int64_t i = 0; i < rank; ++i) {
    if (__builtin_mul_overflow(count, extents[i], &count)) return -1;
  }
  return count;
}

// A new block for a tensor of this type and shape, its data zero-filled:
// `head` bytes of header and extents, then `data_bytes` of elements. NULL
// when memory runs out.
inline MTensor NewTensor(int32_t type, int64_t rank, const int64_t* extents, int64_t count,
                         std::size_t head, std::size_t data_bytes) {
  auto* block = static_cast<TensorBlock*>(Allocate(head + data_bytes));
  if (block == nullptr) return nullptr;
  block->data_capacity = data_bytes;
  block->dims_capacity = rank;
  MTensorRecord& t = block->record;
  t.reserved = 0.0;
  t.dims = DimsOf(block);
  t.rank = rank;
  t.flags[1] = 0;
  t.count = count;
  t.data = reinterpret_cast<char*>(block) + head;
  CopyElements(t.dims, extents, static_cast<std::size_t>(rank) * sizeof(int64_t));
  SetTypeAndRestamp(t, type);
  ZeroElements(t.data, data_bytes);
  return &t;
}

}  // namespace

// Written out rather than through NewTensor: a solve makes three of these,
// and for one extent every field is a plain store.
[[gnu::noinline]] int32_t NewShortList(MTensorCell* cell, int32_t type, int64_t length,
                                       int32_t no_memory_status) {
  const std::size_t data_bytes = static_cast<std::size_t>(length) * ElementSize(type);
  auto* block = static_cast<TensorBlock*>(Allocate(kListHead + data_bytes));
  if (block == nullptr) return no_memory_status;
  block->data_capacity = data_bytes;
  block->dims_capacity = 1;
  int64_t* const dims = DimsOf(block);
  dims[0] = length;
  MTensorRecord& t = block->record;
  t.reserved = 0.0;
  t.dims = dims;
  t.rank = 1;
  SetKey(t, type, ListStamp(type, length));
  t.flags[1] = 0;
  t.count = length;
  t.data = reinterpret_cast<char*>(block) + kListHead;
  ZeroElements(t.data, data_bytes);
  *cell = &t;
  return kStatusSuccess;
}

int32_t RefitTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                    int32_t no_memory_status) {
  int64_t count;
  std::size_t head;
  std::size_t data_bytes;
  if (rank == 1 && static_cast<uint64_t>(extents[0]) <= static_cast<uint64_t>(kStampedLength)) {
    // A short list, such as every tensor of a solve: no size can overflow.
    // (A negative extent, as unsigned, is far above the limit.)
    count = extents[0];
    head = kListHead;
    data_bytes = static_cast<std::size_t>(count) * ElementSize(type);
  } else {
    count = CountOf(rank, extents);
    if (count < 0) return no_memory_status;
    // Block size: header, extents, data; a size that does not fit a size_t
    // is out of memory like any other.
    std::size_t total;
    if (__builtin_mul_overflow(static_cast<uint64_t>(rank), sizeof(int64_t), &head) ||
        __builtin_add_overflow(head, sizeof(TensorBlock), &head) ||
        __builtin_mul_overflow(static_cast<uint64_t>(count), ElementSize(type), &data_bytes) ||
        __builtin_add_overflow(head, data_bytes, &total)) {
      return no_memory_status;
    }
  }

  MTensor old = *cell;
  if (old != nullptr) {
    TensorBlock* block = BlockOf(old);
    if (block->dims_capacity >= rank && block->data_capacity >= data_bytes) {
      old->rank = rank;
      old->count = count;
      CopyElements(old->dims, extents, static_cast<std::size_t>(rank) * sizeof(int64_t));
      SetTypeAndRestamp(*old, type);
      ZeroElements(old->data, data_bytes);
      return kStatusSuccess;
    }
  }

  const MTensor t = NewTensor(type, rank, extents, count, head, data_bytes);
  if (t == nullptr) return no_memory_status;
  FreeTensor(old);
  *cell = t;
  return kStatusSuccess;
}

namespace {

// AllocateTensor for every call that its short path does not answer. Out of
// line, so that the short path needs no stack frame.
[[gnu::noinline]] int32_t AllocateAnyTensor(MTensorCell* cell, int32_t type, int64_t rank,
                                            int64_t* extents) {
  if (cell == nullptr || !IsElementType(type) || rank < 0 || (rank > 0 && extents == nullptr)) {
    return kStatusBadArguments;
  }
  for (int64_t i = 0; i < rank; ++i) {
    if (extents[i] < 0) extents[i] = 0;
  }
  return EnsureTensor(cell, type, rank, extents, kStatusOutOfMemory);
}

}  // namespace

int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents) {
  // A list refilled in a loop: its cell already holds a list of this
  // length, of this type or of the other type with 8-byte elements, which
  // only needs retagging and zeroing; or the cell is empty and gets its
  // first list. (A negative extent is not short.)
  if (rank == 1 && cell != nullptr && extents != nullptr &&
      IsShortEightByteList(type, rank, extents)) {
    const MTensor held = *cell;
    if (held == nullptr) return NewShortList(cell, type, extents[0], kStatusOutOfMemory);
    if (RefillsList(*held, type, extents[0])) return kStatusSuccess;
  }
  return AllocateAnyTensor(cell, type, rank, extents);
}

}  // namespace dorvel_internal::runtime
