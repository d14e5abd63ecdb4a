// Tolerant comparison: the three-way compare, the factor, the relation tests
// over reals and complex values, and the per-thread factor memo.
#include "compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <latch>
#include <limits>
#include <thread>
#include <vector>

#include "services.h"

namespace dorvel_internal::runtime {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 2^-k.
double Bit(int k) {
  return std::ldexp(1.0, -k);
}

// Makes the next comparison at tolerance t miss the factor memo, by having
// the memo take another tolerance (values close enough to need a factor).
void EvictMemo(double t) {
  TolerantCompare(t == 3.0 ? 5.0 : 3.0, 1.0, 1.0 + Bit(50));
}

struct CompareCase {
  const char* what;
  double t;
  double x;
  double y;
  int expected;
};

// Expected answers derived by hand: at tolerance t two same-sign values are
// equal when their distance is below 2^(t - 53) of the larger magnitude.
std::vector<CompareCase> CompareCases() {
  return {
      // 7 bits: bound 2^-46 of the larger magnitude.
      {"1 vs 1+2^-46", 7, 1.0, 1.0 + Bit(46), 0},
      {"1 vs 1+2^-45", 7, 1.0, 1.0 + Bit(45), -1},
      {"1+2^-45 vs 1", 7, 1.0 + Bit(45), 1.0, 1},
      {"-1 vs -1-2^-47", 7, -1.0, -1.0 - Bit(47), 0},
      {"-1 vs -1-2^-45", 7, -1.0, -1.0 - Bit(45), 1},
      {"-1-2^-45 vs -1", 7, -1.0 - Bit(45), -1.0, -1},
      {"0.001 vs 0.001(1+2^-47)", 7, 0.001, 0.001 * (1.0 + Bit(47)), 0},
      {"0.001 vs 0.001(1+2^-45)", 7, 0.001, 0.001 * (1.0 + Bit(45)), -1},
      {"0.001(1+2^-45) vs 0.001", 7, 0.001 * (1.0 + Bit(45)), 0.001, 1},
      {"1e-300 vs 1e-300(1+2^-47)", 7, 1e-300, 1e-300 * (1.0 + Bit(47)), 0},
      {"2^-52 vs 2^-52(1+2^-47)", 7, Bit(52), Bit(52) * (1.0 + Bit(47)), 0},
      {"1 vs 2", 7, 1.0, 2.0, -1},
      // Subnormal: the bound 2^-45.5 * 15 * 2^-1030 is about 5.3 units of
      // 2^-1074, so a distance of 5 units is within it (a product ref * f
      // would round to 5 units and miss it).
      {"7.5: subnormal, 5 units apart", 7.5, std::ldexp(15.0, -1030) - 5 * Bit(1074),
       std::ldexp(15.0, -1030), 0},
      {"7.5: subnormal, 6 units apart", 7.5, std::ldexp(15.0, -1030) - 6 * Bit(1074),
       std::ldexp(15.0, -1030), -1},
      {"1e300 vs 1e300(1+2^-45)", 7, 1e300, 1e300 * (1.0 + Bit(45)), -1},
      // Fractional tolerance: bound 2^-45.5, about 1.414 * 2^-46.
      {"7.5: 1 vs 1+1.25*2^-46", 7.5, 1.0, 1.0 + 1.25 * Bit(46), 0},
      {"7: 1 vs 1+1.25*2^-46", 7, 1.0, 1.0 + 1.25 * Bit(46), -1},
      {"7.5: 1 vs 1+1.5*2^-46", 7.5, 1.0, 1.0 + 1.5 * Bit(46), -1},
      {"3: 1 vs 1+2^-51", 3, 1.0, 1.0 + Bit(51), 0},
      {"3: 1 vs 1+2^-49", 3, 1.0, 1.0 + Bit(49), -1},
      // Far apart: answered without a factor on a memo miss, by the factor
      // on a hit; both must agree up to 52 bits.
      {"52: 1 vs 0.5", 52, 1.0, 0.5, 1},
      {"52: 1 vs 0.4", 52, 1.0, 0.4, 1},
      {"52: 1 vs 0.6", 52, 1.0, 0.6, 0},
      {"52: 0.25 vs 0.125", 52, 0.25, 0.125, 1},
      {"52: 0.25 vs 0.2", 52, 0.25, 0.2, 0},
      {"51.5: 3 vs 1", 51.5, 3.0, 1.0, 1},
      {"7: 2 vs 1", 7, 2.0, 1.0, 1},
      {"7: 0.1 vs 0.3", 7, 0.1, 0.3, -1},
      // Above 52 bits the factor exceeds 1/2 (2^-0.1 is about 0.933).
      {"52.9: 1 vs 0.4", 52.9, 1.0, 0.4, 0},
      {"52.9: 1 vs 0.05", 52.9, 1.0, 0.05, 1},
      // The distance rounds to the larger magnitude.
      {"7: 1 vs 1e-300", 7, 1.0, 1e-300, 1},
      {"52.9: 1 vs 1e-300", 52.9, 1.0, 1e-300, 1},
      {"0.5: 1 vs 1e-300", 0.5, 1.0, 1e-300, 1},
      {"7: inf vs 1e308", 7, kInf, 1e308, 1},
      {"52: -inf vs -1e308", 52, -kInf, -1e308, -1},
      {"53: inf vs 1e308", 53, kInf, 1e308, 0},
      {"inf vs inf", 7, kInf, kInf, 0},
      {"inf vs -inf", 53, kInf, -kInf, 1},
      // Zeros and signs.
      {"7: -0 vs +0", 7, -0.0, 0.0, 0},
      {"0: +0 vs -0", 0, 0.0, -0.0, 0},
      {"53: -0 vs +0", 53, -0.0, 0.0, 0},
      {"NaN: -0 vs +0", kNaN, -0.0, 0.0, 0},
      {"0 vs -1", 7, 0.0, -1.0, 1},
      {"-0 vs -1", 7, -0.0, -1.0, 1},
      {"-0 vs 1", 7, -0.0, 1.0, -1},
      {"5 vs 0", 7, 5.0, 0.0, 1},
      {"-5 vs -0", 7, -5.0, -0.0, -1},
      {"1e-300 vs 0", 53, 1e-300, 0.0, 1},
      {"53: 1 vs -1", 53, 1.0, -1.0, 1},
      {"53: -1 vs 1", 53, -1.0, 1.0, -1},
      // 53 bits or more: same-sign non-zero values are all equal.
      {"53: 1 vs 1e300", 53, 1.0, 1e300, 0},
      {"1e9: -1 vs -1e300", 1e9, -1.0, -1e300, 0},
      {"inf tol: 1e-300 vs 1e300", kInf, 1e-300, 1e300, 0},
      {"53: 0 vs 5", 53, 0.0, 5.0, -1},
      // 0 bits or fewer: exact order.
      {"0: 1 vs 1+2^-52", 0, 1.0, 1.0 + Bit(52), -1},
      {"-0: 1+2^-52 vs 1", -0.0, 1.0 + Bit(52), 1.0, 1},
      {"-5: 1 vs 1+2^-52", -5, 1.0, 1.0 + Bit(52), -1},
      {"-inf: -1 vs -1-2^-52", -kInf, -1.0, -1.0 - Bit(52), 1},
      {"0: 1 vs 1", 0, 1.0, 1.0, 0},
      // A NaN tolerance orders strictly, like tolerance 0.
      {"NaN: 1 vs 1+2^-52", kNaN, 1.0, 1.0 + Bit(52), -1},
      {"NaN: 1+2^-52 vs 1", kNaN, 1.0 + Bit(52), 1.0, 1},
      {"NaN: -1 vs -1-2^-52", kNaN, -1.0, -1.0 - Bit(52), 1},
      {"NaN: 0.001 vs 0.001(1+2^-52)", kNaN, 0.001, 0.001 * (1.0 + Bit(52)), -1},
      {"NaN: 1 vs 1", kNaN, 1.0, 1.0, 0},
      {"NaN: 1 vs 0.5", kNaN, 1.0, 0.5, 1},
      // NaN values: every comparison with them is false.
      {"NaN vs 1", 7, kNaN, 1.0, -1},
      {"1 vs NaN", 7, 1.0, kNaN, -1},
      {"NaN vs -1", 7, kNaN, -1.0, 1},
      {"-1 vs NaN", 7, -1.0, kNaN, -1},
      {"NaN vs 0", 7, kNaN, 0.0, 1},
      {"0 vs NaN", 7, 0.0, kNaN, -1},
      {"NaN vs NaN", 7, kNaN, kNaN, -1},
      {"0: NaN vs NaN", 0, kNaN, kNaN, -1},
      {"53: NaN vs NaN", 53, kNaN, kNaN, 0},
      {"53: NaN vs 1", 53, kNaN, 1.0, 0},
      {"0.001 vs NaN", 7, 0.001, kNaN, -1},
      {"NaN vs 2^-52", 7, kNaN, Bit(52), -1},
  };
}

TEST(TolerantCompare, AnswersAgreeOnMemoMissAndHit) {
  for (const CompareCase& c : CompareCases()) {
    SCOPED_TRACE(c.what);
    EvictMemo(c.t);
    EXPECT_EQ(TolerantCompare(c.t, c.x, c.y), c.expected) << "memo miss";
    EXPECT_EQ(TolerantCompare(c.t, c.x, c.y), c.expected) << "memo hit";
  }
}

TEST(TolerantCompare, AnswersDoNotDependOnThePreviousTolerance) {
  // Walk the table forwards and backwards and in the cycle 7, 7.5, 52, 3,
  // so each row follows whatever the memo last held.
  const std::vector<CompareCase> cases = CompareCases();
  for (std::size_t k = 0; k < cases.size(); ++k) {
    for (const CompareCase* c : {&cases[k], &cases[cases.size() - 1 - k]}) {
      SCOPED_TRACE(c->what);
      EXPECT_EQ(TolerantCompare(c->t, c->x, c->y), c->expected);
    }
  }
  const double near = 1.0 + 1.25 * Bit(46);  // equal at 7.5 and 52, not at 7 or 3
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(TolerantCompare(7, 1.0, near), -1);
    EXPECT_EQ(TolerantCompare(7.5, 1.0, near), 0);
    EXPECT_EQ(TolerantCompare(52, 1.0, near), 0);
    EXPECT_EQ(TolerantCompare(52, 1.0, 0.4), 1);
    EXPECT_EQ(TolerantCompare(3, 1.0, near), -1);
    EXPECT_EQ(TolerantCompare(3, 1.0, 1.0 + Bit(51)), 0);
  }
}

TEST(ToleranceFactor, IsTwoToTheToleranceLess53) {
  struct Case {
    double t;
    double expected;
  };
  const Case exact[] = {
      {7, Bit(46)},  {52, 0.5},   {53, 1.0},    {0, Bit(53)},        {-0.0, Bit(53)},
      {-1, Bit(54)}, {60, 128.0}, {1e10, kInf}, {-1e10, 0.0},        {kInf, kInf},
      {-kInf, 0.0},  {3e9, kInf}, {-3e9, 0.0},  {1076.0 + 53, kInf},
  };
  for (const Case& c : exact) {
    SCOPED_TRACE(c.t);
    EXPECT_EQ(ToleranceFactor(c.t), c.expected);
  }
  const double sqrt2 = std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(ToleranceFactor(7.5), std::ldexp(sqrt2, -46));
  EXPECT_DOUBLE_EQ(ToleranceFactor(-0.5), std::ldexp(sqrt2, -54));
  EXPECT_DOUBLE_EQ(ToleranceFactor(52.25), std::ldexp(std::sqrt(sqrt2), -1));
  EXPECT_TRUE(std::isnan(ToleranceFactor(kNaN)));
}

struct RelationCase {
  const char* what;
  int32_t code;
  double tolerance;
  std::vector<double> values;
  int32_t expected;
};

TEST(CompareReals, JudgesEachRelationOverTheList) {
  const double a = 1.0 + Bit(46);  // equal to 1 at 7 bits
  const double b = 1.0 + Bit(45);  // equal to a at 7 bits, not to 1
  const double c = 1.0 + Bit(47);
  const RelationCase cases[] = {
      // Equality tests look at every pair, not only neighbours.
      {"all equal, 1 ~ a ~ b but 1 !~ b", 1, 7, {1.0, a, b}, 0},
      {"code 5 as code 1", 5, 7, {1.0, a, b}, 0},
      {"all equal within the bound", 1, 7, {1.0, a, c, 1.0}, 1},
      {"all equal, last pair differs", 5, 7, {1.0, 1.0, 1.0, 2.0}, 0},
      {"all equal, exact", 1, 0, {2.0, 2.0, 2.0}, 1},
      {"all equal, exact, one differs", 1, 0, {2.0, 2.0, a}, 0},
      {"all equal, exact, zeros", 5, -0.0, {0.0, -0.0, 0.0}, 1},
      {"all equal, NaN tolerance", 1, kNaN, {1.0, 1.0, 1.0 + Bit(52)}, 0},
      {"all equal with a NaN", 1, 7, {kNaN, kNaN}, 0},
      {"no two equal", 2, 7, {1.0, 2.0, 3.0}, 1},
      {"no two equal, neighbours differ", 8, 7, {1.0, 2.0, 1.0 + Bit(47)}, 0},
      {"no two equal, last pair", 2, 7, {1.0, 2.0, 3.0, 3.0}, 0},
      {"no two equal, close", 8, 7, {1.0, b}, 1},
      // Exact tolerance: every pair, not only those with the first value.
      {"no two equal, exact, later pair", 2, 0, {1.0, 2.0, 2.0}, 0},
      {"no two equal, -0 tolerance", 8, -0.0, {1.0, 3.0, 2.0, 3.0}, 0},
      {"no two equal, exact, distinct", 8, 0, {1.0, a, b}, 1},
      {"no two equal, NaN tolerance", 2, kNaN, {1.0, 2.0, 2.0}, 0},
      // Orders over neighbours, with tolerant equality.
      {"strictly ascending", 3, 7, {1.0, 2.0, 3.0}, 1},
      {"strictly ascending, close pair", 3, 7, {1.0, c, 2.0}, 0},
      {"strictly ascending, last pair", 3, 7, {1.0, 2.0, 3.0, 2.5}, 0},
      {"ascending, close pair", 4, 7, {1.0, c, 2.0}, 1},
      {"ascending, exact close pair", 4, 0, {c, 1.0, 2.0}, 0},
      {"ascending, descends", 4, 7, {1.0, 3.0, 2.0}, 0},
      {"descending", 6, 7, {3.0, 2.0, 2.0, 1.0}, 1},
      {"descending, close rise", 6, 7, {2.0, 1.0, c}, 1},
      {"descending, rise", 6, 7, {2.0, 1.0, b}, 0},
      {"strictly descending", 7, 7, {3.0, 2.0, 1.0}, 1},
      {"strictly descending, close", 7, 7, {2.0, c, 1.0}, 0},
      {"strictly descending, ascends", 7, 7, {1.0, 2.0}, 0},
      {"strictly descending, not only neighbours", 7, 7, {3.0, 1.0, 2.0}, 0},
      // NaN first: what ends both solver loops.
      {"code 7 on (NaN, 5)", 7, 7, {kNaN, 5.0}, 0},
      {"code 3 on (NaN, 5)", 3, 7, {kNaN, 5.0}, 1},
      {"code 6 on (NaN, 2^-52)", 6, 7, {kNaN, Bit(52)}, 0},
      // Codes outside 1..8.
      {"code 0", 0, 7, {1.0, 2.0}, 0},
      {"code 9", 9, 7, {1.0, 1.0}, 0},
      {"code -1", -1, 7, {1.0}, 0},
      {"code 9, empty", 9, 7, {}, 0},
      {"code min", INT32_MIN, 7, {}, 0},
  };
  for (const RelationCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        CompareReals(c.code, c.tolerance, static_cast<int64_t>(c.values.size()), c.values.data()),
        c.expected);
  }
}

// Two values are judged by short paths of their own (positive values under
// a remembered tolerance, and any pair that needs no new factor): every
// code must follow the three-way answer, on a memo miss and a hit alike.
TEST(CompareReals, TwoValuesFollowTheThreeWayAnswer) {
  for (const CompareCase& c : CompareCases()) {
    SCOPED_TRACE(c.what);
    const double values[2] = {c.x, c.y};
    const int r = c.expected;
    const bool holds[9] = {false, r == 0, r != 0, r == -1, r != 1, r == 0, r != -1, r == 1, r != 0};
    for (int32_t code = 0; code <= 8; ++code) {
      SCOPED_TRACE(code);
      EvictMemo(c.t);
      EXPECT_EQ(CompareReals(code, c.t, 2, values), holds[code] ? 1 : 0) << "memo miss";
      EXPECT_EQ(CompareReals(code, c.t, 2, values), holds[code] ? 1 : 0) << "memo hit";
    }
  }
}

// A thread's memo starts out holding 53 bits, a tolerance at which any two
// same-sign values are equal, even infinity and a finite one.
TEST(CompareReals, FirstComparisonOfAThreadAt53Bits) {
  const double values[2] = {kInf, 1e308};
  int32_t all_equal = -1;
  std::thread([&] { all_equal = CompareReals(1, 53.0, 2, values); }).join();
  EXPECT_EQ(all_equal, 1);
}

TEST(CompareReals, ShortListsHoldForEveryCode) {
  const double one[] = {kNaN};
  for (int32_t code = 1; code <= 8; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CompareReals(code, 7, 1, one), 1);
    EXPECT_EQ(CompareReals(code, 0, 0, nullptr), 1);
    EXPECT_EQ(CompareReals(code, 7, -3, nullptr), 1);
  }
}

TEST(CompareServices, TableHoldsBoth) {
  const double reals[] = {2.0, 1.0};
  EXPECT_EQ(kCompiledServices.CompareReals(7, 7, 2, reals), 1);
  const double complexes[] = {2.0, 0.0, 1.0, 0.0};
  int32_t holds = -1;
  EXPECT_EQ(kCompiledServices.CompareComplex(7, 7, 2, complexes, &holds), kStatusSuccess);
  EXPECT_EQ(holds, 1);
}

struct ComplexCase {
  const char* what;
  int32_t code;
  double tolerance;
  std::vector<double> values;  // real, imaginary, real, imaginary, ...
  int32_t status;
  int32_t holds;  // -7: left as it was
};

TEST(CompareComplex, JudgesRelationsOnBothParts) {
  const double c = 1.0 + Bit(47);  // equal to 1 at 7 bits
  const double b = 1.0 + Bit(45);  // not equal to 1 at 7 bits
  const ComplexCase cases[] = {
      {"all equal", 1, 7, {1.0, 2.0, c, 2.0, 1.0, 2.0 * c}, kStatusSuccess, 1},
      {"all equal, imaginary differs", 5, 7, {1.0, 2.0, 1.0, 2.0 * b}, kStatusSuccess, 0},
      {"all equal, real differs", 1, 7, {1.0, 2.0, b, 2.0}, kStatusSuccess, 0},
      {"all equal, every pair", 1, 7, {1.0, 0.0, 1.0 + Bit(46), 0.0, b, 0.0}, kStatusSuccess, 0},
      {"all equal, exact", 1, 0, {1.0, 2.0, 1.0, 2.0, 1.0, 3.0}, kStatusSuccess, 0},
      {"no two equal, imaginary only", 2, 7, {1.0, 2.0, 1.0, 3.0}, kStatusSuccess, 1},
      {"no two equal, a pair", 8, 7, {1.0, 2.0, 5.0, 0.0, c, 2.0}, kStatusSuccess, 0},
      {"no two equal, exact, later pair", 2, 0, {1.0, 0.0, 2.0, 1.0, 2.0, 1.0}, kStatusSuccess, 0},
      {"strictly ascending, real", 3, 7, {1.0, 0.0, 2.0, -0.0}, kStatusSuccess, 1},
      {"ascending, close", 4, 7, {c, 0.0, 1.0, 0.0}, kStatusSuccess, 1},
      {"descending", 6, 7, {1.0, 0.0, 2.0, 0.0}, kStatusSuccess, 0},
      {"strictly descending", 7, 7, {2.0, 0.0, 1.0, 0.0}, kStatusSuccess, 1},
      // Order tests need real values; equality tests do not.
      {"order, imaginary", 3, 7, {1.0, 0.0, 2.0, 0.5}, kStatusPositionOutOfRange, -7},
      {"order, imaginary first", 4, 7, {1.0, 1.0, 2.0, 0.0}, kStatusPositionOutOfRange, -7},
      {"order, failing pair first",
       7,
       7,
       {1.0, 0.0, 2.0, 0.0, 0.0, 1.0},
       kStatusPositionOutOfRange,
       -7},
      {"order, one value", 6, 7, {1.0, -2.0}, kStatusPositionOutOfRange, -7},
      {"order, NaN imaginary", 7, 7, {2.0, kNaN, 1.0, 0.0}, kStatusPositionOutOfRange, -7},
      {"short list", 7, 7, {1.0, 0.0}, kStatusSuccess, 1},
      {"empty list", 2, 7, {}, kStatusSuccess, 1},
      {"code 0", 0, 7, {1.0, 0.0}, kStatusBadArguments, -7},
      {"code 9", 9, 7, {}, kStatusBadArguments, -7},
  };
  for (const ComplexCase& k : cases) {
    SCOPED_TRACE(k.what);
    int32_t holds = -7;
    EXPECT_EQ(CompareComplex(k.code, k.tolerance, static_cast<int64_t>(k.values.size() / 2),
                             k.values.data(), &holds),
              k.status);
    EXPECT_EQ(holds, k.holds);
  }
}

TEST(CompareThreads, EachThreadPairsItsToleranceWithItsOwnFactor) {
  // Two threads compare the same pair at 7 and at 8 bits; it is equal under
  // 8 and not under 7. Each thread keeps its tolerance, so after its first
  // call it finds it in its memo; a memo shared between them would now and
  // then hand one thread the factor of the other's tolerance.
  const double near = 1.0 + 1.5 * Bit(46);  // bound 2^-46 at 7, 2^-45 at 8
  auto mismatches = [near](double t, int expected, int rounds) {
    int count = 0;
    for (int i = 0; i < rounds; ++i) count += TolerantCompare(t, 1.0, near) != expected;
    return count;
  };
  ASSERT_EQ(mismatches(7, -1, 1), 0);
  ASSERT_EQ(mismatches(8, 0, 1), 0);

  constexpr int kRounds = 200000;
  int at7 = -1;
  int at8 = -1;
  std::latch start(2);
  std::thread a([&] {
    start.arrive_and_wait();
    at7 = mismatches(7, -1, kRounds);
  });
  std::thread b([&] {
    start.arrive_and_wait();
    at8 = mismatches(8, 0, kRounds);
  });
  a.join();
  b.join();
  EXPECT_EQ(at7, 0);
  EXPECT_EQ(at8, 0);
}

}  // namespace
}  // namespace dorvel_internal::runtime
