// ExtractParts: positions in and out of range, on every level, into an
// empty cell, a cell holding another tensor, or a cell the call reads from.
//
// A selection whose positions are all in range (1..extent, or -extent..-1)
// gives exactly the parts a direct walk over the levels picks; any position
// out of range gives 4, and any failure leaves the result cell as it was.
#include <cstring>

#include "dorvel/runtime_testing.h"
#include "fuzz_support.h"

namespace fuzz {
namespace {

struct Selection {
  int32_t kind;  // 0 one position, 1 a list, else invalid
  std::vector<int64_t> positions;
  bool well_formed_list = true;  // an integer list of rank 1
};

int64_t PickPosition(FuzzedDataProvider& data, int64_t extent) {
  if (data.ConsumeIntegralInRange<int>(0, 7) == 0) return PickInteger(data);
  return data.ConsumeIntegralInRange<int64_t>(-extent - 1, extent + 1);
}

bool InRange(int64_t p, int64_t extent) {
  return (p >= 1 && p <= extent) || (p <= -1 && p >= -extent);
}

int64_t Offset(int64_t p, int64_t extent) {
  return p > 0 ? p - 1 : extent + p;
}

// Appends the selected elements in the order of the result, level by level.
void Select(const TensorImage& source, const std::vector<Selection>& selections, std::size_t level,
            int64_t offset, std::vector<unsigned char>* out) {
  const std::size_t element = ElementBytes(source.type);
  if (level == source.dims.size()) {
    const unsigned char* from = source.bytes.data() + offset * element;
    out->insert(out->end(), from, from + element);
    return;
  }
  const int64_t extent = source.dims[level];
  if (level < selections.size()) {
    for (int64_t p : selections[level].positions) {
      Select(source, selections, level + 1, offset * extent + Offset(p, extent), out);
    }
  } else {
    for (int64_t i = 0; i < extent; ++i)
      Select(source, selections, level + 1, offset * extent + i, out);
  }
}

}  // namespace

void CheckExtractParts(FuzzedDataProvider& data, RuntimeContext context) {
  // The source: small extents, at most 256 elements, ranks past the 8
  // levels that need no working storage.
  const int32_t type = data.ConsumeIntegralInRange<int32_t>(kTypeInteger, kTypeComplex);
  const int64_t rank = data.ConsumeIntegralInRange<int64_t>(0, 10);
  std::vector<int64_t> extents;
  int64_t elements = 1;
  for (int64_t i = 0; i < rank; ++i) {
    int64_t e = data.ConsumeIntegralInRange<int64_t>(0, 4);
    if (elements * e > 256) e = 1;
    elements *= e;
    extents.push_back(e);
  }
  OwnedCell source;
  if (!MakeTensor(data, context, &source.tensor, type, extents)) return;

  // One level too many is a selection out of range as well; its selections are
  // drawn as if that level had extent 1.
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(-1, rank + 1);
  const bool n_valid = n >= 0 && n <= rank;
  std::vector<Selection> selections(static_cast<std::size_t>(n < 0 ? 0 : n));
  extents.push_back(1);
  std::vector<OwnedCell> lists(selections.size());
  std::vector<int32_t> kinds(selections.size());
  std::vector<void*> selection_args(selections.size());
  bool valid = n_valid, in_range = true;
  for (std::size_t i = 0; i < selections.size(); ++i) {
    Selection& selection = selections[i];
    const int choice = data.ConsumeIntegralInRange<int>(0, 15);
    selection.kind = choice < 7 ? 0 : choice < 15 ? 1 : 2;
    const int64_t count = selection.kind == 0 ? 1 : data.ConsumeIntegralInRange<int64_t>(0, 4);
    for (int64_t j = 0; j < count; ++j)
      selection.positions.push_back(PickPosition(data, extents[i]));
    for (int64_t p : selection.positions) in_range = in_range && InRange(p, extents[i]);
    kinds[i] = selection.kind;
    if (selection.kind == 0) {
      selection_args[i] = &selection.positions[0];
    } else {
      // The positions as an integer list; now and then a real one instead.
      selection.well_formed_list = data.ConsumeIntegralInRange<int>(0, 15) != 0;
      int64_t length = count;
      context->services->AllocateTensor(
          &lists[i].tensor, selection.well_formed_list ? kTypeInteger : kTypeReal, 1, &length);
      if (lists[i].tensor == nullptr) return;
      if (count > 0) {
        std::memcpy(lists[i].tensor->data, selection.positions.data(),
                    selection.positions.size() * sizeof(int64_t));
      }
      selection_args[i] = &lists[i].tensor;
    }
    valid = valid && selection.kind <= 1 && selection.well_formed_list;
  }

  // The result: an empty cell, one holding another tensor, the source's
  // own cell or the cell of a position list.
  OwnedCell separate;
  MTensorCell* result = &separate.tensor;
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
      MakeTensor(data, context, &separate.tensor, kTypeReal,
                 {data.ConsumeIntegralInRange<int64_t>(0, 8)});
      break;
    case 2:
      result = &source.tensor;
      break;
    case 3:
      for (std::size_t i = 0; i < selections.size(); ++i) {
        if (selections[i].kind == 1) result = &lists[i].tensor;
      }
      break;
    default:
      break;
  }

  const TensorImage source_before = TensorImage::Of(source.tensor);
  const TensorImage result_before = TensorImage::Of(*result);
  const bool inject = data.ConsumeBool();
  const int64_t allocations = RuntimeAllocationCount();
  if (inject) RuntimeFailAllocation(1);
  const int32_t status = context->services->ExtractParts(
      result, source.tensor, n, kinds.empty() ? nullptr : kinds.data(),
      selection_args.empty() ? nullptr : selection_args.data());
  RuntimeFailAllocation(0);
  const bool failed_allocation = inject && RuntimeAllocationCount() > allocations;

  // A failed allocation may come before the positions are checked.
  if (!valid || !in_range || failed_allocation) {
    if (valid && !failed_allocation) FUZZ_CHECK(status == kStatusPositionOutOfRange);
    if (valid && in_range) FUZZ_CHECK(status == kStatusOutOfMemory);
    FUZZ_CHECK(status != kStatusSuccess);
    FUZZ_CHECK(TensorImage::Of(*result) == result_before);
    return;
  }
  FUZZ_CHECK(status == kStatusSuccess);
  std::vector<int64_t> shape;
  for (const Selection& selection : selections) {
    if (selection.kind == 1) shape.push_back(static_cast<int64_t>(selection.positions.size()));
  }
  for (int64_t i = n; i < rank; ++i) shape.push_back(extents[static_cast<std::size_t>(i)]);
  std::vector<unsigned char> expected;
  Select(source_before, selections, 0, 0, &expected);
  const TensorImage got = TensorImage::Of(*result);
  FUZZ_CHECK(got.type == type);
  FUZZ_CHECK(got.dims == shape);
  FUZZ_CHECK(got.bytes == expected);
}

}  // namespace fuzz
