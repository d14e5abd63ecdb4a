// The operation table and the power kernels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

#include "dorvel/runtime.h"

namespace {

// Looks up power kernels in the runtime's operation table and compares what they compute with
// exact or known powers. One part checks which combinations of code and operand types have a
// kernel at all; the rest call the kernels, first on integers, then on real and complex values. A
// kernel takes result, bases, exponents, count, strides and flags, and returns 0 or the 1-based
// position of the first element that failed. Result buffers are mostly filled with a marker
// beforehand, so that a write to the wrong place shows. All tests share one context, made on first
// use.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kUntouched = 0x5eed;
// The strides are for the result, the first operand and the second operand, in that order. A
// stride of 0 uses the same element again for each step.
constexpr KernelStrides kUnit = {1, 1, 1};

const CompiledServices& Services() {
  static const RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  return *context->services;
}

// Gives nullptr when the table has no entry for the combination, so a caller that runs the kernel
// must pass a pair that has one.
OperationKernel Kernel(int32_t code, int32_t first, int32_t second) {
  return Services().GetOperationKernel(code, first, second);
}

OperationKernel IntegerPower() {
  return Kernel(kOperationPower, kTypeInteger, kTypeInteger);
}

// b^e for one element; nullopt when the element fails.
std::optional<int64_t> Power(int64_t b, int64_t e, uint32_t flags) {
  int64_t result = kUntouched;
  // With a count of 1, the only possible answers are 0 for success and 1 for a failure of this
  // element.
  const int64_t failed = IntegerPower()(&result, &b, &e, 1, &kUnit, flags);
  if (failed != 0) {
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(result, kUntouched) << "a failed element was written";
    return std::nullopt;
  }
  return result;
}

// ---- The table -----------------------------------------------------------------

TEST(OperationTable, OnlyPowerHasKernels) {
  for (int32_t code = 256; code <= 277; ++code) {
    for (int32_t first = kTypeInteger; first <= kTypeComplex; ++first) {
      for (int32_t second = kTypeInteger; second <= kTypeComplex; ++second) {
        // One comparison covers both directions: a kernel missing for power fails the test, and so
        // does a kernel present for another code.
        EXPECT_EQ(Kernel(code, first, second) != nullptr, code == kOperationPower)
            << code << " " << first << " " << second;
      }
    }
  }
  // Out of range codes and types; some would land on power entries if the
  // entry number were computed without checking them.
  const int32_t outside[][3] = {{255, 2, 2}, {278, 2, 2}, {0, 2, 2},   {263, 1, 2}, {263, 2, 5},
                                {263, 5, 2}, {264, 1, 2}, {262, 4, 5}, {263, 2, 1}, {-263, 2, 2}};
  // Suppose entries were numbered with nine type pairs per code from 256 and types from 2. Then
  // {262, 4, 5} would give 6 * 9 + 2 * 3 + 3 = 63, the same entry as {263, 2, 2}. Hence each part
  // has to be checked on its own.
  for (const auto& c : outside) {
    EXPECT_EQ(Kernel(c[0], c[1], c[2]), nullptr) << c[0] << " " << c[1] << " " << c[2];
  }
}

// ---- Integer power ---------------------------------------------------------------

TEST(IntegerPower, CasesWithOverflowDetection) {
  struct Case {
    int64_t base;
    int64_t exponent;
    std::optional<int64_t> expected;  // nullopt: the element fails
  };
  // A power must lie strictly between -2^63 and 2^63, except that exponent 1 gives back any base,
  // even kMin. 3037000499 is the largest base whose square fits. Negative exponents fail unless
  // the base is 1 or -1, where only the parity of the exponent matters; 0^0 fails too.
  const Case cases[] = {
      {10, 6, 1000000},
      {10, 18, 1000000000000000000},
      {10, 19, std::nullopt},
      {3, 39, 4052555153018976267},
      {3, 40, std::nullopt},
      {-3, 39, -4052555153018976267},
      {-3, 40, std::nullopt},
      {7, 22, 3909821048582988049},
      {7, 23, std::nullopt},
      {2, 62, int64_t{1} << 62},
      {2, 63, std::nullopt},
      {-2, 61, -(int64_t{1} << 61)},
      {-2, 62, int64_t{1} << 62},
      {-2, 63, std::nullopt},   // -2^63 fits, but the exponent is too large
      {-8, 21, std::nullopt},   // -2^63 again
      {-128, 9, std::nullopt},  // and again
      {-8, 20, int64_t{1} << 60},
      {3037000499, 2, 9223372030926249001},
      {3037000500, 2, std::nullopt},
      {-3037000500, 2, std::nullopt},
      {kMin, 1, kMin},
      {kMin, 2, std::nullopt},
      {kMax, 1, kMax},
      {0, 0, std::nullopt},
      {0, 5, 0},
      {0, 63, 0},
      {0, -1, std::nullopt},
      {5, 0, 1},
      {5, 63, std::nullopt},
      {5, -1, std::nullopt},
      {2, -1, std::nullopt},
      {-1, -3, -1},
      {-1, -4, 1},
      {-1, kMax, -1},
      {1, -7, 1},
      {1, kMin, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << "^" << c.exponent);
    EXPECT_EQ(Power(c.base, c.exponent, kKernelDetectOverflow), c.expected);
  }
}

TEST(IntegerPower, CasesThatWrapWithoutDetection) {
  struct Case {
    int64_t base;
    int64_t exponent;
    std::optional<int64_t> expected;
  };
  // Without the flag only overflow is forgiven: 0^0 and 5^-1 still fail. (-8)^21 is -2^63 and now
  // comes out as kMin, and 2^64 has no bits left in 64, so it gives 0.
  const Case cases[] = {
      {2, 63, kMin},         {2, 64, 0},
      {-2, 63, kMin},        {-8, 21, kMin},
      {10, 6, 1000000},      {0, 0, std::nullopt},
      {5, -1, std::nullopt}, {-1, -3, -1},
      {2, kMax, 0},          {3, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << "^" << c.exponent);
    EXPECT_EQ(Power(c.base, c.exponent, 0), c.expected);
  }
}

// Bases around every overflow boundary; the exact power in 128 bits tells
// which exponents fit.
std::vector<int64_t> SweepBases() {
  std::vector<int64_t> bases;
  // Starts at 2 because powers of 0, 1 and -1 cannot overflow; the case tables cover those.
  for (int64_t b = 2; b <= 40; ++b) bases.push_back(b);
  // Several of these reach 2^63 exactly, such as 128^9, 512^7 and (2^21)^3, so they test the
  // strict limit itself.
  const int64_t large[] = {128,
                           512,
                           int64_t{1} << 21,
                           1000000007,
                           2147483647,
                           int64_t{1} << 31,
                           (int64_t{1} << 31) + 1,
                           int64_t{1} << 32,
                           3037000499,
                           3037000500,
                           kMax};
  bases.insert(bases.end(), std::begin(large), std::end(large));
  // The size is taken before the loop because the loop appends to the same vector; testing against
  // the growing size would never end.
  const std::size_t positive = bases.size();
  for (std::size_t i = 0; i < positive; ++i) bases.push_back(-bases[i]);
  // Added separately, as its positive counterpart does not exist in 64 bits.
  bases.push_back(kMin);
  return bases;
}

TEST(IntegerPower, SucceedsExactlyWhenThePowerFitsStrictly) {
  // 2^63 is one more than kMax, so the limit has to be held in 128 bits.
  const __int128 limit = static_cast<__int128>(1) << 63;
  for (int64_t b : SweepBases()) {
    __int128 exact = b;
    bool fits = true;
    // The smallest magnitude, 2, stops fitting at exponent 63, so 70 goes past the boundary of
    // every base.
    for (int64_t e = 2; e <= 70; ++e) {
      // Once a power is too large, all higher ones are too, since every base has magnitude 2 or
      // more. The product is then left alone, which keeps it from overflowing 128 bits.
      if (fits) {
        exact *= b;  // |exact| <= 2^63 before, so no 128-bit overflow
        fits = exact > -limit && exact < limit;
      }
      SCOPED_TRACE(testing::Message() << b << "^" << e);
      const std::optional<int64_t> got = Power(b, e, kKernelDetectOverflow);
      ASSERT_EQ(got.has_value(), fits);
      if (fits) {
        EXPECT_EQ(*got, static_cast<int64_t>(exact));
      }
    }
  }
}

TEST(IntegerPower, WrapsModulo2To64WithoutDetection) {
  for (int64_t b : SweepBases()) {
    // Unsigned multiplication wraps modulo 2^64 by definition, where signed overflow would be
    // undefined. At the check it holds b^e, as the multiplication for the next exponent comes
    // after.
    uint64_t wrapped = 1;
    for (int64_t e = 0; e <= 130; ++e) {
      SCOPED_TRACE(testing::Message() << b << "^" << e);
      EXPECT_EQ(Power(b, e, 0), static_cast<int64_t>(wrapped));
      wrapped *= static_cast<uint64_t>(b);
    }
  }
}

TEST(IntegerPower, StopsAtTheFirstFailingElement) {
  const int64_t bases[] = {10, 2, 7};
  const int64_t exponents[] = {6, -1, 2};
  int64_t result[] = {kUntouched, kUntouched, kUntouched};
  // The second element, 2^-1, fails, so the answer is 2. The third, 7^2, would succeed alone but
  // must not be computed.
  EXPECT_EQ(IntegerPower()(result, bases, exponents, 3, &kUnit, kKernelDetectOverflow), 2);
  EXPECT_EQ(result[0], 1000000);
  EXPECT_EQ(result[1], kUntouched);
  EXPECT_EQ(result[2], kUntouched);
}

TEST(IntegerPower, Strides) {
  struct Case {
    const char* name;
    std::vector<int64_t> bases;
    std::vector<int64_t> exponents;
    int64_t count;
    KernelStrides strides;
    std::vector<int64_t> expected;  // the whole result array afterwards
  };
  const int64_t u = kUntouched;
  // In "every other result" the exponent stride is 0, so 5^2 goes to index 0 and 6^2 to index 2,
  // with the gaps untouched. In "every other operand" the skipped values are zeros, so reading one
  // would fail or give another power.
  const Case cases[] = {
      {"one base repeated", {3}, {0, 1, 2, 3}, 4, {1, 0, 1}, {1, 3, 9, 27}},
      {"one exponent repeated", {2, 3, 4}, {2}, 3, {1, 1, 0}, {4, 9, 16}},
      {"every other result", {5, 6}, {2, 2}, 2, {2, 1, 0}, {25, u, 36, u}},
      {"every other operand", {2, 0, 3, 0}, {3, 0, 2, 0}, 2, {1, 2, 2}, {8, 9}},
      {"count 0", {2}, {2}, 0, {1, 1, 1}, {u}},
      {"negative count", {2}, {2}, -3, {1, 1, 1}, {u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sized by the expected array rather than by the count, so gaps and the unwritten element of
    // the empty runs are compared as well.
    std::vector<int64_t> result(c.expected.size(), kUntouched);
    EXPECT_EQ(IntegerPower()(result.data(), c.bases.data(), c.exponents.data(), c.count, &c.strides,
                             kKernelDetectOverflow),
              0);
    EXPECT_EQ(result, c.expected);
  }
}

// ---- Real and complex power ----------------------------------------------------------

// Writes one operand of the given type; reals and complex values keep both parts.
void Put(std::vector<double>* storage, int32_t type, std::complex<double> v) {
  storage->clear();
  if (type == kTypeInteger) {
    const int64_t i = static_cast<int64_t>(v.real());
    // Stores the bits of the integer, not its value as a double: 3 becomes the 64-bit pattern of
    // the integer 3, which is what an integer operand holds. This lets one vector type carry every
    // operand.
    storage->push_back(std::bit_cast<double>(i));
  } else {
    storage->push_back(v.real());
    if (type == kTypeComplex) storage->push_back(v.imag());
  }
}

TEST(FloatingPower, EveryMixedTypePair) {
  using C = std::complex<double>;
  struct Case {
    C base;
    C exponent;
    C expected;
  };
  // Operands that every type can hold, so each pair must give the same power.
  const Case cases[] = {
      {2, 3, 8}, {2, -1, 0.5}, {-3, 2, 9},
      {4, 0, 1}, {0, 0, 1},  // as for reals: any base to the exponent 0 is 1
  };
  for (int32_t first = kTypeInteger; first <= kTypeComplex; ++first) {
    for (int32_t second = kTypeInteger; second <= kTypeComplex; ++second) {
      // The integer pair follows other rules: there 2^-1 and 0^0 fail instead of giving 0.5 and 1.
      if (first == kTypeInteger && second == kTypeInteger) continue;
      const bool complex_result = first == kTypeComplex || second == kTypeComplex;
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << first << " " << second << ": " << c.base << "^" << c.exponent);
        std::vector<double> base, exponent;
        Put(&base, first, c.base);
        Put(&exponent, second, c.exponent);
        // One double more than a complex result needs. A real result must leave the second and a
        // complex one the third at -7, which shows that the kernel wrote the right width.
        double result[3] = {-7, -7, -7};
        ASSERT_EQ(Kernel(kOperationPower, first, second)(result, base.data(), exponent.data(), 1,
                                                         &kUnit, 0),
                  0);
        EXPECT_NEAR(result[0], c.expected.real(), 1e-13);
        if (complex_result) {
          EXPECT_NEAR(result[1], 0.0, 1e-13);
          EXPECT_EQ(result[2], -7);
        } else {
          EXPECT_EQ(result[1], -7);
        }
      }
    }
  }
}

TEST(FloatingPower, GenuinelyRealAndComplexPowers) {
  const double half = 0.5;
  const double two = 2.0;
  double root = 0;
  ASSERT_EQ(Kernel(kOperationPower, kTypeReal, kTypeReal)(&root, &two, &half, 1, &kUnit, 0), 0);
  EXPECT_DOUBLE_EQ(root, std::sqrt(2.0));

  // e^(i pi) = -1.
  const double e = std::numbers::e;
  const double i_pi[2] = {0, std::numbers::pi};
  double euler[2] = {0, 0};
  ASSERT_EQ(Kernel(kOperationPower, kTypeReal, kTypeComplex)(euler, &e, i_pi, 1, &kUnit, 0), 0);
  // Pi is rounded to a double, so the exact answer for this input is already slightly off -1 and a
  // tolerance is needed.
  EXPECT_NEAR(euler[0], -1.0, 1e-15);
  EXPECT_NEAR(euler[1], 0.0, 1e-15);

  // i^2 = -1 and (1 + i)^2 = 2i, one exponent for both, written to every
  // other complex element: strides count elements, not doubles.
  const double bases[4] = {0, 1, 1, 1};
  const int64_t squared = 2;
  // The second result starts at complex element 2, which is double 4; doubles 2 and 3 are the gap.
  const KernelStrides spaced = {2, 1, 0};
  double results[6] = {-7, -7, -7, -7, -7, -7};
  ASSERT_EQ(
      Kernel(kOperationPower, kTypeComplex, kTypeInteger)(results, bases, &squared, 2, &spaced, 0),
      0);
  EXPECT_EQ(results[0], -1.0);
  EXPECT_EQ(results[1], 0.0);
  EXPECT_EQ(results[2], -7);
  EXPECT_EQ(results[3], -7);
  EXPECT_EQ(results[4], 0.0);
  EXPECT_EQ(results[5], 2.0);
}

// A complex base with an integer exponent is raised by repeated products,
// exact wherever those are.
TEST(FloatingPower, ComplexBaseToAnIntegerExponent) {
  using C = std::complex<double>;
  struct Case {
    C base;
    int64_t exponent;
    C expected;
  };
  // Negative exponents give the reciprocal: (1 + i)^2 is 2i, so exponent -2 gives -0.5i. INT64_MIN
  // has no positive counterpart in 64 bits, yet it is even, so -1 raised to it is 1.
  const Case cases[] = {
      {C(0, 1), 2, C(-1, 0)},    {C(0, 1), 3, C(0, -1)},         {C(0, 1), 4, C(1, 0)},
      {C(0, 1), -1, C(0, -1)},   {C(1, 1), 4, C(-4, 0)},         {C(1, 1), -2, C(0, -0.5)},
      {C(2, 0), 10, C(1024, 0)}, {C(-1, 0), INT64_MIN, C(1, 0)}, {C(0, 0), 0, C(1, 0)},
      {C(0, 0), 3, C(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << "^" << c.exponent);
    const double base[2] = {c.base.real(), c.base.imag()};
    double result[2] = {-7, -7};
    ASSERT_EQ(Kernel(kOperationPower, kTypeComplex, kTypeInteger)(result, base, &c.exponent, 1,
                                                                  &kUnit, 0),
              0);
    // Compared without tolerance, as these products are exact in doubles. A zero of either sign
    // passes, since -0.0 equals 0.0.
    EXPECT_EQ(result[0], c.expected.real());
    EXPECT_EQ(result[1], c.expected.imag());
  }
}

}  // namespace
