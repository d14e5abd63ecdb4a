// The integer power kernel (code 263, integer base and exponent) against
// exact 128-bit arithmetic.
//
// With overflow detection (flag 4) an element with an exponent of 2 or more
// fails exactly when its true power lies outside -(2^63 - 1) .. 2^63 - 1
// (so -2^63 fails too); without it an overflowing power wraps modulo 2^64. Negative exponents fail
// except for bases 1 and -1, and 0^0 fails. The kernel returns the position of the first failing
// element, having written the results before it and nothing else.
#include <limits>

#include "fuzz_support.h"

namespace fuzz {
namespace {

// b^e modulo 2^64, by squaring from the lowest bit of e (e >= 0).
int64_t WrappedPower(int64_t b, int64_t e) {
  uint64_t result = 1, square = static_cast<uint64_t>(b);
  for (uint64_t bits = static_cast<uint64_t>(e); bits != 0; bits >>= 1) {
    if (bits & 1) result *= square;
    square *= square;
  }
  return static_cast<int64_t>(result);
}

// The power of one element; false when it fails.
bool ExpectedPower(int64_t b, int64_t e, bool detect, int64_t* out) {
  if (b == 1) return *out = 1, true;
  if (b == -1) return *out = e % 2 != 0 ? -1 : 1, true;
  if (e < 0) return false;
  if (b == 0) return e == 0 ? false : (*out = 0, true);
  if (e == 0 || e == 1) return *out = e == 0 ? 1 : b, true;  // -2^63 itself included
  // |b| >= 2: the exact power passes 2^63 within 64 factors.
  const __int128 limit = static_cast<__int128>(std::numeric_limits<int64_t>::max());
  __int128 exact = 1;
  bool overflow = false;
  for (int64_t i = 0; i < e; ++i) {
    exact *= b;
    if (exact > limit || exact < -limit) {
      overflow = true;
      break;
    }
  }
  if (!overflow) return *out = static_cast<int64_t>(exact), true;
  if (detect) return false;
  *out = WrappedPower(b, e);
  return true;
}

// Often a power of two of either sign: (-2^k)^e lands on -2^63 when k e = 63.
int64_t PickBase(FuzzedDataProvider& data) {
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      const int64_t power = int64_t{1} << data.ConsumeIntegralInRange<int>(0, 62);
      return data.ConsumeBool() ? power : -power;
    }
    case 1:
      return data.ConsumeIntegralInRange<int64_t>(-12, 12);
    default:
      return PickInteger(data);
  }
}

int64_t PickExponent(FuzzedDataProvider& data) {
  static constexpr int64_t kPool[] = {-1, 0,  1,  2,  3,  6,  7,  9,  19,
                                      21, 39, 40, 61, 62, 63, 64, 65, 127};
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return kPool[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPool) - 1)];
    case 1:
      return PickInteger(data);
    default:
      return data.ConsumeIntegralInRange<int64_t>(-2, 70);
  }
}

}  // namespace

void CheckIntegerPower(FuzzedDataProvider& data, RuntimeContext context) {
  const OperationKernel power =
      context->services->GetOperationKernel(kOperationPower, kTypeInteger, kTypeInteger);
  FUZZ_CHECK(power != nullptr);

  const int64_t count = data.ConsumeIntegralInRange<int64_t>(-1, 8);
  const KernelStrides strides = {data.ConsumeIntegralInRange<int64_t>(1, 2),
                                 data.ConsumeIntegralInRange<int64_t>(0, 1),
                                 data.ConsumeIntegralInRange<int64_t>(0, 1)};
  const uint32_t flags = data.ConsumeIntegral<uint32_t>();
  const bool detect = (flags & kKernelDetectOverflow) != 0;
  const std::size_t slots = static_cast<std::size_t>(count > 0 ? count : 1);
  std::vector<int64_t> bases(slots), exponents(slots);
  for (std::size_t i = 0; i < slots; ++i) {
    bases[i] = PickBase(data);
    exponents[i] = PickExponent(data);
  }
  constexpr int64_t kUnwritten = 0x5A5A5A5A5A5A5A5A;
  std::vector<int64_t> results(2 * slots, kUnwritten);

  const int64_t failed =
      power(results.data(), bases.data(), exponents.data(), count, &strides, flags);

  // Walk the elements as the kernel must.
  std::vector<int64_t> expected(2 * slots, kUnwritten);
  int64_t first_failure = 0;
  for (int64_t i = 0; i < count; ++i) {
    int64_t value;
    if (!ExpectedPower(bases[static_cast<std::size_t>(i * strides.first)],
                       exponents[static_cast<std::size_t>(i * strides.second)], detect, &value)) {
      first_failure = i + 1;
      break;
    }
    expected[static_cast<std::size_t>(i * strides.result)] = value;
  }
  FUZZ_CHECK(failed == first_failure);
  FUZZ_CHECK(results == expected);
}

}  // namespace fuzz
