// The operation table and its element-wise kernels.
//
// The table has one entry per operation code 256..277 and pair of element
// types (integer, real, complex for each operand). Only the power operation
// (263; first operand the base, second the exponent) has kernels, one for
// every type pair; every other entry is null.
//
// Every kernel runs on the caller's thread. The flag that allows parallel
// work (kKernelAllowParallel) only permits splitting; this runtime has no
// worker threads, so it never splits.
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <limits>

#include "elements.h"
#include "services.h"

namespace dorvel_internal::runtime {
namespace {

// ---- Elements ----------------------------------------------------------------
// Operands and results are flat arrays whose strides count elements.

template <int32_t Type>
struct Element;

template <>
struct Element<kTypeInteger> {
  using Value = int64_t;
  static Value Load(const void* base, int64_t index) {
    return static_cast<const int64_t*>(base)[index];
  }
  static void Store(void* base, int64_t index, Value v) { static_cast<int64_t*>(base)[index] = v; }
};

template <>
struct Element<kTypeReal> {
  using Value = double;
  static Value Load(const void* base, int64_t index) {
    return static_cast<const double*>(base)[index];
  }
  static void Store(void* base, int64_t index, Value v) { static_cast<double*>(base)[index] = v; }
};

template <>
struct Element<kTypeComplex> {
  using Value = std::complex<double>;
  static Value Load(const void* base, int64_t index) {
    const double* parts = static_cast<const double*>(base) + 2 * index;
    return {parts[0], parts[1]};
  }
  static void Store(void* base, int64_t index, Value v) {
    double* parts = static_cast<double*>(base) + 2 * index;
    parts[0] = v.real();
    parts[1] = v.imag();
  }
};

// A missing stride record means contiguous operands and result.
KernelStrides StridesOf(const KernelStrides* strides) {
  return strides != nullptr ? *strides : KernelStrides{1, 1, 1};
}

// ---- Integer power -----------------------------------------------------------

// 2^e modulo 2^64.
uint64_t PowerOfTwo(int64_t e) {
  return e >= 64 ? 0 : uint64_t{1} << e;
}

// b^e for one element; false when the element fails. With `detect`, every
// overflow fails; without it the arithmetic wraps modulo 2^64.
bool IntegerPower(int64_t b, int64_t e, bool detect, int64_t* out) {
  if (b == 1) {
    *out = 1;
    return true;
  }
  if (b == -1) {
    *out = (e & 1) != 0 ? -1 : 1;
    return true;
  }
  if (e < 0) return false;
  if (b == 0) {
    if (e == 0) return false;  // 0^0 has no value
    *out = 0;
    return true;
  }
  if (e == 0 || e == 1) {
    *out = e == 0 ? 1 : b;
    return true;
  }
  // |b| >= 2 from here, so 2^63 and beyond overflows.
  if (detect && e >= 63) return false;
  if (b == 2 || b == -2) {
    const uint64_t shifted = PowerOfTwo(e);
    *out = static_cast<int64_t>(b == -2 && (e & 1) != 0 ? 0 - shifted : shifted);
    return true;
  }

  // Square and multiply, from the bit below the most significant one. The
  // builtins leave the product modulo 2^64 when it overflows, which is the
  // answer without detection. With |b| >= 2 every partial power is at most
  // the whole one, so an overflow on the way means the power overflows.
  // -2^63 fits an int64, yet its magnitude is out of range.
  int bit = std::bit_width(static_cast<uint64_t>(e)) - 1;
  int64_t g = b;
  for (--bit; bit >= 0; --bit) {
    int64_t next;
    bool overflow = __builtin_mul_overflow(g, g, &next);
    if (((e >> bit) & 1) != 0) overflow |= __builtin_mul_overflow(next, b, &next);
    if (detect && (overflow || next == std::numeric_limits<int64_t>::min())) return false;
    g = next;
  }
  *out = g;
  return true;
}

// Fails at the first element whose power fails, before writing it.
int64_t IntegerPowerKernel(void* result, const void* first, const void* second, int64_t count,
                           const KernelStrides* strides, uint32_t flags) {
  const KernelStrides s = StridesOf(strides);
  const bool detect = (flags & kKernelDetectOverflow) != 0;
  for (int64_t i = 0; i < count; ++i) {
    int64_t value;
    if (!IntegerPower(Element<kTypeInteger>::Load(first, i * s.first),
                      Element<kTypeInteger>::Load(second, i * s.second), detect, &value)) {
      return i + 1;
    }
    Element<kTypeInteger>::Store(result, i * s.result, value);
  }
  return 0;
}

// ---- Real and complex power ----------------------------------------------------
// Ordinary powers, which never fail: an integer operand becomes a double, and
// the result is complex when either operand is. Any base to the exponent 0
// is 1, as for reals; a complex base with an integer exponent is raised by
// repeated squaring, exact where its products are (i^2 is -1), where
// exp(e log b) would round on the way.

double Power(double b, double e) {
  return std::pow(b, e);
}

std::complex<double> Power(std::complex<double> b, std::complex<double> e) {
  if (e == std::complex<double>(0.0, 0.0)) return 1.0;
  return std::pow(b, e);
}

std::complex<double> PowerBySquaring(std::complex<double> b, int64_t e) {
  // The magnitude as unsigned, so that -2^63 has one too.
  uint64_t bits = e < 0 ? 0 - static_cast<uint64_t>(e) : static_cast<uint64_t>(e);
  std::complex<double> result = 1.0;
  for (; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) result *= b;
    if (bits > 1) b *= b;
  }
  return e < 0 ? 1.0 / result : result;
}

template <int32_t BaseType, int32_t ExponentType>
int64_t FloatingPowerKernel(void* result, const void* first, const void* second, int64_t count,
                            const KernelStrides* strides, uint32_t) {
  constexpr bool kComplex = BaseType == kTypeComplex || ExponentType == kTypeComplex;
  using Out = Element<kComplex ? kTypeComplex : kTypeReal>;
  using Value = typename Out::Value;
  const KernelStrides s = StridesOf(strides);
  for (int64_t i = 0; i < count; ++i) {
    const auto b = static_cast<Value>(Element<BaseType>::Load(first, i * s.first));
    const auto e = Element<ExponentType>::Load(second, i * s.second);
    if constexpr (BaseType == kTypeComplex && ExponentType == kTypeInteger) {
      Out::Store(result, i * s.result, PowerBySquaring(b, e));
    } else {
      Out::Store(result, i * s.result, Power(b, static_cast<Value>(e)));
    }
  }
  return 0;
}

// ---- The table -------------------------------------------------------------------

constexpr int32_t kFirstCode = 256;
constexpr int32_t kCodeCount = 22;
constexpr int32_t kTypeCount = 3;

constexpr int32_t EntryOf(int32_t code, int32_t first_type, int32_t second_type) {
  return ((code - kFirstCode) * kTypeCount + (first_type - kTypeInteger)) * kTypeCount +
         (second_type - kTypeInteger);
}

using OperationTable = std::array<OperationKernel, kCodeCount * kTypeCount * kTypeCount>;

constexpr OperationTable MakeOperationTable() {
  OperationTable table{};
  const auto power = [&table](int32_t first, int32_t second, OperationKernel kernel) {
    table[EntryOf(kOperationPower, first, second)] = kernel;
  };
  power(kTypeInteger, kTypeInteger, IntegerPowerKernel);
  power(kTypeInteger, kTypeReal, FloatingPowerKernel<kTypeInteger, kTypeReal>);
  power(kTypeInteger, kTypeComplex, FloatingPowerKernel<kTypeInteger, kTypeComplex>);
  power(kTypeReal, kTypeInteger, FloatingPowerKernel<kTypeReal, kTypeInteger>);
  power(kTypeReal, kTypeReal, FloatingPowerKernel<kTypeReal, kTypeReal>);
  power(kTypeReal, kTypeComplex, FloatingPowerKernel<kTypeReal, kTypeComplex>);
  power(kTypeComplex, kTypeInteger, FloatingPowerKernel<kTypeComplex, kTypeInteger>);
  power(kTypeComplex, kTypeReal, FloatingPowerKernel<kTypeComplex, kTypeReal>);
  power(kTypeComplex, kTypeComplex, FloatingPowerKernel<kTypeComplex, kTypeComplex>);
  return table;
}

constexpr OperationTable kOperationTable = MakeOperationTable();

}  // namespace

// Null for a code or type outside the table, as for an entry without a
// kernel.
OperationKernel GetOperationKernel(int32_t code, int32_t first_type, int32_t second_type) {
  if (code < kFirstCode || code >= kFirstCode + kCodeCount || !IsElementType(first_type) ||
      !IsElementType(second_type)) {
    return nullptr;
  }
  return kOperationTable[EntryOf(code, first_type, second_type)];
}

}  // namespace dorvel_internal::runtime
