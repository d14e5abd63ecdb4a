// Relational tests over lists of reals and complex values under a tolerance
// in bits (service slots 18 and 19).
#include "compare.h"

#include <cmath>
#include <cstdint>

#include "services.h"
#include "tensor_block.h"

namespace dorvel_internal::runtime {
namespace {

// The last tolerance that needed a factor, and that factor. Compiled code
// keeps passing the same tolerance, so this spares pow and ldexp on almost
// every call. It is kept per thread: a shared pair could hand one thread's
// tolerance the factor of another's. 1.0 is the factor of 53.
struct FactorMemo {
  double tolerance;
  double factor;
};
thread_local FactorMemo tls_factor_memo = {53.0, 1.0};

// The last step of a comparison of two values of the same sign: equal when
// their distance is below f times the larger magnitude, else `sign`. Below
// 1 the bound ref * f could lose bits to underflow; divide instead.
inline int WithinFactor(int sign, double diff, double ref, double f) {
  if (ref >= 1.0) return ref * f > diff ? 0 : sign;
  return ref > diff / f ? 0 : sign;
}

// Comparisons with a NaN are false throughout, so a NaN counts as neither
// zero nor negative, and -0 counts as zero but not as negative.
int CompareUnderTolerance(double t, double x, double y) {
  if (x == y) return 0;
  if (x == 0.0) return y < 0.0 ? 1 : -1;
  const bool x_negative = x < 0.0;
  if (y == 0.0 || x_negative != (y < 0.0)) return x_negative ? -1 : 1;
  if (t <= 0.0) return x > y ? 1 : -1;
  if (t >= 53.0) return 0;  // a NaN tolerance passes both tests and goes on

  // Same sign from here on: diff is the distance, ref the larger magnitude.
  int sign;
  double diff;
  double ref;
  if (x > y) {
    sign = 1;
    diff = x - y;
    ref = x_negative ? -y : x;
  } else {
    sign = -1;
    diff = y - x;
    ref = y < 0.0 ? -x : y;
  }
  if (diff == ref) return sign;

  FactorMemo& memo = tls_factor_memo;
  if (t != memo.tolerance) {
    memo.factor = ToleranceFactor(t);
    memo.tolerance = t;
  }
  return WithinFactor(sign, diff, ref, memo.factor);
}

// How a relation code is judged: the answers r of the comparison that let a
// pair pass (bit r + 1 of `pass`), and which pairs are examined.
struct Relation {
  unsigned pass;
  bool neighbours_only;
  bool stops_when_exact;  // all-equal tests: one row suffices at tolerance 0
};

constexpr unsigned kBelow = 1u << 0;  // r = -1
constexpr unsigned kEqual = 1u << 1;  // r = 0
constexpr unsigned kAbove = 1u << 2;  // r = 1

constexpr Relation kRelations[9] = {
    {0, false, false},                // 0: not a relation
    {kEqual, false, true},            // 1: all equal
    {kBelow | kAbove, false, false},  // 2: no two equal
    {kBelow, true, false},            // 3: strictly ascending
    {kBelow | kEqual, true, false},   // 4: ascending
    {kEqual, false, true},            // 5: all equal
    {kEqual | kAbove, true, false},   // 6: descending
    {kAbove, true, false},            // 7: strictly descending
    {kBelow | kAbove, false, false},  // 8: no two equal
};

inline bool IsRelationCode(int32_t code) {
  return code >= 1 && code <= 8;
}

inline bool Passes(unsigned pass, int r) {
  return (pass >> (r + 1)) & 1u;
}

// Walks the pairs that `relation` examines; compare(i, j) compares the
// values at 0-based positions i and j.
template <class Compare>
inline bool RelationHolds(const Relation& relation, double tolerance, int64_t n, Compare compare) {
  if (relation.neighbours_only) {
    for (int64_t i = 1; i < n; ++i) {
      if (!Passes(relation.pass, compare(i - 1, i))) return false;
    }
    return true;
  }
  // Exact equality is transitive: when the first value equals every later
  // one, all of them are equal. "No two equal" has no such shortcut, so
  // those codes examine every pair at any tolerance.
  const bool one_row = relation.stops_when_exact && tolerance == 0.0;
  for (int64_t i = 0; i + 1 < n; ++i) {
    for (int64_t j = i + 1; j < n; ++j) {
      if (!Passes(relation.pass, compare(i, j))) return false;
    }
    if (one_row) break;
  }
  return true;
}

// The usual loop test of compiled code: two positive values under a
// tolerance that the memo holds. For these the tests of zeros, signs and
// tolerances outside (0, 53) cannot fail. The memo only ever holds a
// tolerance above 0 and below 53, its first 53, or a NaN that equals
// nothing, so a hit below 53 is one of the first kind. An infinite value
// needs no test of its own here: its distance from a finite one is infinite
// too, and no factor below 1 makes them equal. Anything else is left to the
// general path.
int32_t CompareTwoPositive(int32_t code, double t, int64_t n, const double* values) {
  if (n != 2 || !IsRelationCode(code)) return kNotShort;
  const double x = values[0];
  const double y = values[1];
  const FactorMemo& memo = tls_factor_memo;
  if (!(x > 0.0 && y > 0.0 && t == memo.tolerance && t < 53.0)) return kNotShort;
  int r = 0;
  if (x > y) r = WithinFactor(1, x - y, x, memo.factor);
  if (x < y) r = WithinFactor(-1, y - x, y, memo.factor);
  return Passes(kRelations[code].pass, r);
}

[[gnu::noinline]] int32_t CompareRealList(int32_t code, double tolerance, int64_t n,
                                          const double* values) {
  if (!IsRelationCode(code)) return 0;
  return RelationHolds(kRelations[code], tolerance, n, [=](int64_t i, int64_t j) {
    return CompareUnderTolerance(tolerance, values[i], values[j]);
  });
}

// Status of CompareComplex when an order test meets a value that is not
// real.
constexpr int32_t kStatusNotReal = kStatusPositionOutOfRange;

}  // namespace

int TolerantCompare(double t, double x, double y) {
  return CompareUnderTolerance(t, x, y);
}

double ToleranceFactor(double t) {
  const double fl = std::floor(t);
  // An infinite t has no fractional part (t - fl would be NaN there).
  const double fr = std::isinf(t) ? 0.0 : t - fl;
  const double b = fr != 0.0 ? std::pow(2.0, fr) : 1.0;
  // Clamped so that the conversion is defined for any t, NaN included;
  // beyond +-4096 ldexp gives infinity or 0 all the same.
  const auto whole = static_cast<int32_t>(std::fmin(std::fmax(fl, -4096.0), 4096.0));
  return std::ldexp(b, whole - 53);
}

int32_t CompareReals(int32_t code, double tolerance, int64_t n, const double* values) {
  int32_t holds = kShortPaths ? CompareTwoPositive(code, tolerance, n, values) : kNotShort;
  if (holds == kNotShort) holds = CompareRealList(code, tolerance, n, values);
  return holds;
}

int32_t CompareComplex(int32_t code, double tolerance, int64_t n, const double* values,
                       int32_t* holds) {
  if (!IsRelationCode(code)) return kStatusBadArguments;
  const Relation& relation = kRelations[code];
  if (relation.neighbours_only) {
    for (int64_t i = 0; i < n; ++i) {
      if (values[2 * i + 1] != 0.0) return kStatusNotReal;
    }
  }
  // Two complex values are equal when both parts are. The imaginary parts
  // are looked at only when the real parts are equal, and in order tests
  // they are all zero, so there the real parts alone decide.
  *holds = RelationHolds(relation, tolerance, n, [=](int64_t i, int64_t j) {
    const int re = CompareUnderTolerance(tolerance, values[2 * i], values[2 * j]);
    return re != 0 ? re : CompareUnderTolerance(tolerance, values[2 * i + 1], values[2 * j + 1]);
  });
  return kStatusSuccess;
}

}  // namespace dorvel_internal::runtime
