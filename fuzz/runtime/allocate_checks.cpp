// AllocateTensor: any type, rank and extents, overflowing ones included.
//
// A bad type or a negative rank gives 12. Otherwise negative extents become
// 0 in the caller's array; an element count or a byte size that does not
// fit gives 5 without touching the cell; a size that fits gives the cell a
// tensor of exactly that type and shape, whose storage holds all of its
// elements. Sizes too large to allocate here are tried with the allocation
// made to fail, which must also give 5 and leave the cell as it was.
#include <algorithm>
#include <cstring>
#include <limits>

#include "dorvel/runtime_testing.h"
#include "fuzz_support.h"

namespace fuzz {
namespace {

// Above this many bytes of elements the allocation itself is made to fail.
constexpr __int128 kLargestRealAllocation = 1 << 20;

int64_t PickExtent(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return data.ConsumeIntegralInRange<int64_t>(0, 6);
    case 1:
      return data.ConsumeIntegralInRange<int64_t>(-3, -1);
    case 2:
      return int64_t{1} << data.ConsumeIntegralInRange<int>(0, 62);
    default:
      return data.ConsumeIntegral<int64_t>();
  }
}

int32_t PickType(FuzzedDataProvider& data) {
  if (data.ConsumeIntegralInRange<int>(0, 7) == 0) return data.ConsumeIntegral<int32_t>();
  return data.ConsumeIntegralInRange<int32_t>(kTypeInteger, kTypeComplex);
}

// One call into `cell`, which may already hold a tensor.
void AllocateOnce(FuzzedDataProvider& data, RuntimeContext context, MTensorCell* cell) {
  const int32_t type = PickType(data);
  const int64_t rank = data.ConsumeIntegralInRange<int64_t>(-1, 6);
  std::vector<int64_t> extents(static_cast<std::size_t>(std::max<int64_t>(rank, 0)));
  for (int64_t& e : extents) e = PickExtent(data);
  const bool valid =
      (type == kTypeInteger || type == kTypeReal || type == kTypeComplex) && rank >= 0;

  // The exact element count and byte size, or -1 past int64. The count is
  // the product of the extents: 0 with any extent 0, however large the
  // others are.
  __int128 count = 1;
  for (int64_t e : extents) {
    if (e <= 0) {
      count = 0;
      break;
    }
    if (count >= 0) count *= e;
    if (count > std::numeric_limits<int64_t>::max()) count = -1;
  }
  const __int128 bytes = count < 0 ? -1 : count * static_cast<__int128>(ElementBytes(type));
  const bool fits_in_memory =
      count >= 0 && bytes <= static_cast<__int128>(std::numeric_limits<std::size_t>::max());
  const bool too_large_here = fits_in_memory && bytes > kLargestRealAllocation;
  const bool inject = too_large_here || data.ConsumeBool();

  const TensorImage before = TensorImage::Of(*cell);
  std::vector<int64_t> argument = extents;
  const int64_t allocations = RuntimeAllocationCount();
  if (inject) RuntimeFailAllocation(1);
  const int32_t status = context->services->AllocateTensor(
      cell, type, rank, argument.empty() ? nullptr : argument.data());
  RuntimeFailAllocation(0);
  const bool failed_allocation = inject && RuntimeAllocationCount() > allocations;

  if (!valid) {
    FUZZ_CHECK(status == kStatusBadArguments);
    FUZZ_CHECK(TensorImage::Of(*cell) == before);
    return;
  }
  for (std::size_t i = 0; i < extents.size(); ++i) {
    FUZZ_CHECK(argument[i] == std::max<int64_t>(extents[i], 0));
  }
  if (!fits_in_memory || too_large_here || failed_allocation) {
    FUZZ_CHECK(status == kStatusOutOfMemory);
    FUZZ_CHECK(TensorImage::Of(*cell) == before);
    return;
  }
  FUZZ_CHECK(status == kStatusSuccess);
  const MTensor t = *cell;
  FUZZ_CHECK(t != nullptr && t->type == type && t->rank == rank && t->count == count);
  for (int64_t i = 0; i < rank; ++i) FUZZ_CHECK(t->dims[i] == argument[i]);
  if (bytes > 0) std::memset(t->data, 0xA5, static_cast<std::size_t>(bytes));
}

}  // namespace

void CheckAllocateTensor(FuzzedDataProvider& data, RuntimeContext context) {
  OwnedCell cell;
  // Later calls meet the tensor of the earlier ones in the cell.
  const int calls = data.ConsumeIntegralInRange<int>(1, 3);
  for (int i = 0; i < calls; ++i) AllocateOnce(data, context, &cell.tensor);
}

}  // namespace fuzz
