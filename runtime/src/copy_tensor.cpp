// CopyTensor(source cell) -> result cell: the result gets the source's type,
// shape and elements. When memory runs out the result cell keeps what it had.
#include <cstring>

#include "services.h"
#include "tensor.h"
#include "tensor_block.h"

namespace dorvel_internal::runtime {
namespace {

// A list copied into a cell apart from it that holds a list of the same type
// and length, as a loop copies into the cell its last step filled: only the
// elements move.
int32_t CopyIntoFittingList(int64_t argc, void** args, void* result) {
  if (argc != 1 || args == nullptr || args[0] == nullptr || result == nullptr) return kNotShort;
  const MTensor source = *static_cast<MTensorCell*>(args[0]);
  const MTensor held = *static_cast<MTensorCell*>(result);
  if (source == nullptr || held == nullptr || held == source) return kNotShort;
  const uint64_t key = KeyOf(*source);
  if (!IsListKey(key) || KeyOf(*held) != key || held->count != source->count) return kNotShort;
  CopyElements(held->data, source->data,
               static_cast<std::size_t>(source->count) * ElementSize(source->type));
  return kStatusSuccess;
}

[[gnu::noinline]] int32_t CopyAnyTensor(int64_t argc, void** args, void* result) {
  if (argc != 1 || args == nullptr || args[0] == nullptr || result == nullptr) {
    return kStatusBadArguments;
  }
  auto* source_cell = static_cast<MTensorCell*>(args[0]);
  auto* result_cell = static_cast<MTensorCell*>(result);
  const MTensor source = *source_cell;
  if (!IsReadableTensor(source)) return kStatusBadArguments;
  if (result_cell == source_cell || *result_cell == source) return kStatusSuccess;

  const int32_t status =
      EnsureTensor(result_cell, source->type, source->rank, source->dims, kStatusOutOfMemory);
  if (status != kStatusSuccess) return status;
  const std::size_t bytes = static_cast<std::size_t>(source->count) * ElementSize(source->type);
  CopyElements((*result_cell)->data, source->data, bytes);
  return kStatusSuccess;
}

}  // namespace

int32_t CopyTensor(RuntimeContext, int64_t argc, void** args, void* result) {
  int32_t status = kShortPaths ? CopyIntoFittingList(argc, args, result) : kNotShort;
  if (status == kNotShort) status = CopyAnyTensor(argc, args, result);
  return StampChecked(result, "CopyTensor", status);
}

}  // namespace dorvel_internal::runtime
