// Ordering of integer, real and complex tensors, and of tensors of other
// types, into an empty cell, a reused one or the argument's own cell.
//
// The answer is always a permutation of 1..n (n the first extent). Without
// NaNs it lists the rows in ascending order, and rows that compare equal in
// their input order. Other types give 1..n. A wrong argument count gives 12
// and a failed allocation 403, both leaving the result cell as it was.
#include <cmath>
#include <cstring>

#include "dorvel/runtime_testing.h"
#include "fuzz_support.h"

namespace fuzz {
namespace {

struct Complex {
  double re, im;
};

// -1, 0 or 1 as element a comes before, ties with or comes after b.
int CompareElements(int32_t type, const unsigned char* a, const unsigned char* b) {
  if (type == kTypeInteger) {
    int64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (type == kTypeReal) {
    double x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    return x == y ? 0 : x < y ? -1 : 1;
  }
  Complex x, y;
  std::memcpy(&x, a, 16);
  std::memcpy(&y, b, 16);
  if (x.re == y.re && x.im == y.im) return 0;
  if (x.re != y.re) return x.re < y.re ? -1 : 1;
  if (std::fabs(x.im) != std::fabs(y.im)) return std::fabs(x.im) < std::fabs(y.im) ? -1 : 1;
  return x.im < y.im ? -1 : 1;
}

// Rows compare at the first element where they differ.
int CompareRows(const TensorImage& t, int64_t row_length, int64_t a, int64_t b) {
  const std::size_t element = ElementBytes(t.type);
  for (int64_t k = 0; k < row_length; ++k) {
    const int c = CompareElements(t.type, t.bytes.data() + ((a - 1) * row_length + k) * element,
                                  t.bytes.data() + ((b - 1) * row_length + k) * element);
    if (c != 0) return c;
  }
  return 0;
}

bool HoldsNaN(const TensorImage& t) {
  if (t.type == kTypeInteger) return false;
  for (std::size_t i = 0; i < t.bytes.size(); i += 8) {
    double v;
    std::memcpy(&v, t.bytes.data() + i, 8);
    if (std::isnan(v)) return true;
  }
  return false;
}

}  // namespace

void CheckOrdering(FuzzedDataProvider& data, RuntimeContext context) {
  // Lists on both sides of the length that sorts without scratch storage.
  const int32_t type = data.ConsumeIntegralInRange<int32_t>(kTypeInteger, kTypeComplex);
  const int64_t n = data.ConsumeIntegralInRange<int64_t>(0, 80);
  std::vector<int64_t> extents = {n};
  const int64_t later_levels = data.ConsumeIntegralInRange<int64_t>(0, 2);
  for (int64_t i = 0; i < later_levels; ++i) {
    extents.push_back(data.ConsumeIntegralInRange<int64_t>(0, 2));
  }
  OwnedCell argument;
  if (!MakeTensor(data, context, &argument.tensor, type, extents)) return;
  // Now and then a type without an order: its rows stay where they are.
  const bool orderless = data.ConsumeIntegralInRange<int>(0, 15) == 0;
  if (orderless) argument.tensor->type = 7;

  OwnedCell separate;
  MTensorCell* result = &separate.tensor;
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 1:
      MakeTensor(data, context, &separate.tensor, kTypeInteger,
                 {data.ConsumeIntegralInRange<int64_t>(0, 80)});
      break;
    case 2:
      MakeTensor(data, context, &separate.tensor, kTypeComplex,
                 {data.ConsumeIntegralInRange<int64_t>(0, 3), 2});
      break;
    case 3:
      result = &argument.tensor;
      break;
    default:
      break;
  }
  const int64_t argc = data.ConsumeIntegralInRange<int>(0, 15) == 0 ? 2 : 1;

  const TensorImage source = TensorImage::Of(argument.tensor);
  const TensorImage result_before = TensorImage::Of(*result);
  void* args[3] = {&argument.tensor, &argument.tensor, result};
  const NamedFunction ordering = context->services->LookupFunction("Ordering");
  const bool inject = data.ConsumeBool();
  const int64_t allocations = RuntimeAllocationCount();
  if (inject) RuntimeFailAllocation(1);
  const int32_t status = ordering(context, argc, args, result);
  RuntimeFailAllocation(0);
  const bool failed_allocation = inject && RuntimeAllocationCount() > allocations;

  if (argc != 1 || failed_allocation) {
    FUZZ_CHECK(status == (argc != 1 ? kStatusBadArguments : kStatusOrderingNoMemory));
    FUZZ_CHECK(TensorImage::Of(*result) == result_before);
    return;
  }
  FUZZ_CHECK(status == kStatusSuccess);
  const MTensor answer = *result;
  FUZZ_CHECK(answer->type == kTypeInteger && answer->rank == 1 && answer->dims[0] == n);
  if (source.count == 0) return;  // rows without elements: nothing to order

  const auto* p = static_cast<const int64_t*>(answer->data);
  std::vector<bool> seen(static_cast<std::size_t>(n) + 1, false);
  for (int64_t i = 0; i < n; ++i) {
    FUZZ_CHECK(p[i] >= 1 && p[i] <= n && !seen[static_cast<std::size_t>(p[i])]);
    seen[static_cast<std::size_t>(p[i])] = true;
  }
  if (orderless) {
    for (int64_t i = 0; i < n; ++i) FUZZ_CHECK(p[i] == i + 1);
    return;
  }
  if (HoldsNaN(source)) return;  // where NaNs go is not fixed
  const int64_t row_length = source.count / n;
  for (int64_t i = 1; i < n; ++i) {
    const int c = CompareRows(source, row_length, p[i - 1], p[i]);
    FUZZ_CHECK(c < 0 || (c == 0 && p[i - 1] < p[i]));
  }
}

}  // namespace fuzz
