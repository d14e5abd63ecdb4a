// Tensor storage and AllocateTensor.
#include "tensor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "allocator.h"
#include "services.h"
#include "tensor_block.h"

namespace dorvel_internal::runtime {
namespace {

int64_t* DimsOf(TensorBlock* block) {
  return reinterpret_cast<int64_t*>(block + 1);
}

// The element count of the extents (all >= 0), or -1 when it overflows. A
// zero extent makes the count 0, however large the others are.
int64_t CountOf(int64_t rank, const int64_t* extents) {
  for (int64_t i = 0; i < rank; ++i) {
    if (extents[i] == 0) return 0;
  }
  int64_t count = 1;
  for (int64_t i = 0; i < rank; ++i) {
    if (__builtin_mul_overflow(count, extents[i], &count)) return -1;
  }
  return count;
}

bool HasExtents(const MTensorRecord& t, int64_t rank, const int64_t* extents) {
  if (t.rank != rank) return false;
  for (int64_t i = 0; i < rank; ++i) {
    if (t.dims[i] != extents[i]) return false;
  }
  return true;
}

// Gives `t` (its block has room for them) this type, rank and extents, its
// data zero-filled.
void Reshape(MTensorRecord& t, int32_t type, int64_t rank, const int64_t* extents, int64_t count,
             std::size_t data_bytes) {
  t.rank = rank;
  t.count = count;
  if (t.dims != extents)
    CopyElements(t.dims, extents, static_cast<std::size_t>(rank) * sizeof(int64_t));
  SetTypeAndStamp(t, type);
  ZeroElements(t.data, data_bytes);
}

// A new block for a tensor of this type and shape, its data zero-filled, or
// NULL when memory runs out.
MTensor NewTensor(int32_t type, int64_t rank, const int64_t* extents, int64_t count,
                  std::size_t head, std::size_t data_bytes) {
  auto* block = static_cast<TensorBlock*>(Allocate(head + data_bytes));
  if (block == nullptr) return nullptr;
  block->data_capacity = data_bytes;
  block->dims_capacity = rank;
  MTensorRecord& t = block->record;
  t.reserved = 0.0;
  t.dims = DimsOf(block);
  t.flags[1] = 0;
  t.data = reinterpret_cast<char*>(block) + head;
  Reshape(t, type, rank, extents, count, data_bytes);
  return &t;
}

// The cell holds a list of integers or reals of this length that only needs
// this type (kept as it is, or retyped and zero-filled): the loops of
// compiled code refill the same cells this way.
int32_t RefillShortList(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents) {
  if (rank != 1 || cell == nullptr || *cell == nullptr || extents == nullptr) return kNotShort;
  MTensorRecord& held = **cell;
  const uint64_t key = KeyOf(held);
  if (!IsEightByteListKey(key) || held.count != extents[0]) return kNotShort;
  if (key == ListKey(type)) return kStatusSuccess;
  if (type != kTypeInteger && type != kTypeReal) return kNotShort;
  SetTypeAndStamp(held, type);
  ZeroElements(held.data, static_cast<std::size_t>(held.count) * sizeof(int64_t));
  return kStatusSuccess;
}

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

int32_t EnsureTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                     int32_t no_memory_status) {
  const MTensor old = *cell;
  if (old != nullptr && HasExtents(*old, rank, extents)) {
    if (old->type == type) return kStatusSuccess;
    // The same shape with elements of the same size: the storage fits as
    // it is, whoever made it.
    if (ElementSize(old->type) == ElementSize(type)) {
      Reshape(*old, type, rank, extents, old->count,
              static_cast<std::size_t>(old->count) * ElementSize(type));
      return kStatusSuccess;
    }
  }

  // Block size: header, extents, data; a size that does not fit a size_t is
  // out of memory like any other.
  const int64_t count = CountOf(rank, extents);
  std::size_t head;
  std::size_t data_bytes;
  std::size_t total;
  if (count < 0 || __builtin_mul_overflow(static_cast<uint64_t>(rank), sizeof(int64_t), &head) ||
      __builtin_add_overflow(head, sizeof(TensorBlock), &head) ||
      __builtin_mul_overflow(static_cast<uint64_t>(count), ElementSize(type), &data_bytes) ||
      __builtin_add_overflow(head, data_bytes, &total)) {
    return no_memory_status;
  }

  if (old != nullptr) {
    const TensorBlock* block = BlockOf(old);
    if (block->dims_capacity >= rank && block->data_capacity >= data_bytes) {
      Reshape(*old, type, rank, extents, count, data_bytes);
      return kStatusSuccess;
    }
  }
  const MTensor fresh = NewTensor(type, rank, extents, count, head, data_bytes);
  if (fresh == nullptr) return no_memory_status;
  FreeTensor(old);
  *cell = fresh;
  return kStatusSuccess;
}

void FreeTensor(MTensor tensor) {
  if (tensor != nullptr) Release(BlockOf(tensor));
}

int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents) {
  int32_t status = kShortPaths ? RefillShortList(cell, type, rank, extents) : kNotShort;
  if (status == kNotShort) status = AllocateAnyTensor(cell, type, rank, extents);
  return StampChecked(cell, "AllocateTensor", status);
}

void CheckStamp(const MTensorCell* cell, const char* service) {
  if (cell == nullptr || *cell == nullptr) return;
  const MTensorRecord& t = **cell;
  const int32_t stamp = t.flags[0];
  if (stamp == 0) return;
  // A stamp repeats the type that the runtime last gave the tensor. A type
  // that compiled code wrote over it, one the runtime does not have, only
  // keeps the tensor off the short paths.
  const int32_t stamped_type = stamp & ~kListStampTag;
  const bool type_kept = t.type == stamped_type || !IsElementType(t.type);
  if (stamp == ListStamp(stamped_type) && IsElementType(stamped_type) && type_kept && t.rank == 1 &&
      t.dims != nullptr && t.count == t.dims[0]) {
    return;
  }
  std::fprintf(stderr,
               "runtime: %s left a list stamp that its tensor's type and shape do not call for\n",
               service);
  std::abort();
}

}  // namespace dorvel_internal::runtime
