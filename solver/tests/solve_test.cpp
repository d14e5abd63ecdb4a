#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "dorvel/runtime_testing.h"
#include "search.h"
#include "solver_fixture.h"

namespace {

using SolveTest = SolverTest;

std::string Six(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

TEST_F(SolveTest, TypicalTargetAnswersWithTheThirdRankedPoint) {
  double x = 0.0;
  ASSERT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &x), 0);
  // The best final point prints 0.055841; the answer is the third one.
  EXPECT_EQ(Six(x), "0.055840");
  // Four halvings: the model at 2^-4 still exceeds the target, at 2^-5 not.
  EXPECT_GT(Model(0.0625, 1000, 30, 80, 130), 0.95);
  EXPECT_LT(Model(0.03125, 1000, 30, 80, 130), 0.95);
}

TEST_F(SolveTest, ZeroTargetEndsWithoutSecantPhase) {
  double x = 0.0;
  ASSERT_EQ(dorvel(context_, 0.0, 1000, 30, 80, 130, &x), 0);
  EXPECT_EQ(BitsOf(x), BitsOf(10.0));
}

// A target equal to the model at 2^-(k+1) takes exactly k halvings and
// leaves x0 = 2^-(k+1) with y0 on the target. The first secant step then
// lands on x0 again with a zero residual, the two best points coincide and
// the answer is the remaining point: x1 = max(0, x0 - 10^-6). From 26
// halvings on the second point is too close for any secant step, and the
// search behind dorvel says so.
TEST_F(SolveTest, HalvingCountDecidesTheSecondPoint) {
  const double offset = -(1.0 / 1000000.0);
  struct Case {
    int halvings;
    double answer;
    bool secant_ran;
  } cases[] = {
      {4, offset + std::ldexp(1.0, -5), true},
      {18, offset + std::ldexp(1.0, -19), true},
      {19, 0.0, true},  // x0 below 10^-6: x1 = 0
      {25, 0.0, true},  // step^2 is exactly 2^-52: the secant phase still runs
      {26, 10.0, false},
      {30, 10.0, false},
  };
  for (const Case& c : cases) {
    const double x0 = std::ldexp(1.0, -(c.halvings + 1));
    const double target = Model(x0, 1000, 30, 80, 130);
    double x = -1.0;
    ASSERT_EQ(dorvel(context_, target, 1000, 30, 80, 130, &x), 0) << c.halvings;
    EXPECT_EQ(BitsOf(x), BitsOf(c.answer)) << c.halvings << " halvings gave " << x;
    double searched = -1.0;
    bool secant_ran = !c.secant_ran;
    ASSERT_EQ(dorvel_internal::solver::Search(context_, target, 1000, 30, 80, 130, &searched,
                                              &secant_ran),
              0);
    EXPECT_EQ(BitsOf(searched), BitsOf(x)) << c.halvings;
    EXPECT_EQ(secant_ran, c.secant_ran) << c.halvings;
  }
}

TEST_F(SolveTest, SolvesAreRepeatableAndReturnTheirWorkingSets) {
  double first = 0.0, again = 0.0;
  const int64_t live = RuntimeLiveBlocks();
  ASSERT_EQ(dorvel(context_, 0.9, 700, 25, 70, 120, &first), 0);
  ASSERT_EQ(dorvel(context_, 0.9, 700, 25, 70, 120, &again), 0);
  EXPECT_EQ(BitsOf(again), BitsOf(first));
  EXPECT_EQ(RuntimeLiveBlocks(), live);
  EXPECT_EQ(RuntimeWorkingSetCount(context_), 0);
}

TEST_F(SolveTest, FractionalCircleCountGoesThrough) {
  double two = 0, half = 0, three = 0;
  ASSERT_EQ(dorvel(context_, 0.9, 2.0, 30, 80, 130, &two), 0);
  ASSERT_EQ(dorvel(context_, 0.9, 2.5, 30, 80, 130, &half), 0);
  ASSERT_EQ(dorvel(context_, 0.9, 3.0, 30, 80, 130, &three), 0);
  // The answer moves steadily with the count, so 2.5 lands strictly between.
  EXPECT_NE(half, two);
  EXPECT_NE(half, three);
  EXPECT_TRUE((two < half && half < three) || (two > half && half > three));
}

TEST_F(SolveTest, UnreachableTargetsAndNonNumbersEndWithTheirOwnStatus) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double target, circles, w300, w100, w50;
    int32_t status;
  } cases[] = {
      {-0.5, 1000, 30, 80, 130, kStatusHalvingNoEnd},
      {-inf, 1000, 30, 80, 130, kStatusHalvingNoEnd},
      // Above the model's reach with narrow windows: a step that ranks last
      // leaves the two best points as they were.
      {1.5, 1000, 10, 20, 30, kStatusSecantNoProgress},
      {1.001, 1000, 2, 5, 8, kStatusSecantNoProgress},
      // Above the reach of a model that is flat near 0.5: the steps run off
      // to infinity.
      {5.0, 1000, 30, 80, 130, kStatusNoNumber},
      {inf, 1000, 30, 80, 130, kStatusNoNumber},
      // Inputs that leave the model or the residuals without a number.
      {nan, 1000, 30, 80, 130, kStatusNoNumber},
      {0.95, nan, 30, 80, 130, kStatusNoNumber},
      {0.95, 1000, 30, 80, nan, kStatusNoNumber},
      {0.95, -5.0, 30, 80, 130, kStatusNoNumber},
      {0.95, 0.0, 30, 80, 130, kStatusNoNumber},
  };
  for (const Case& c : cases) {
    double x = 7.0;
    EXPECT_EQ(dorvel(context_, c.target, c.circles, c.w300, c.w100, c.w50, &x), c.status)
        << c.target << " " << c.circles << " " << c.w50;
    EXPECT_EQ(x, 7.0);
  }
}

// Each tensor allocation of a solve is made to fail in turn. (The first
// allocation of a solve is its working set, a record of the runtime whose
// failure ends the process; that path is tested with the runtime.)
TEST_F(SolveTest, FailedAllocationLeavesTheResultAndTheContextUsable) {
  double expected = 0.0;
  ASSERT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &expected), 0);
  for (int64_t k = 2;; ++k) {
    const int64_t live = RuntimeLiveBlocks();
    const int64_t made = RuntimeAllocationCount();
    double x = 7.0;
    RuntimeFailAllocation(k);
    const int32_t status = dorvel(context_, 0.95, 1000, 30, 80, 130, &x);
    RuntimeFailAllocation(0);
    EXPECT_EQ(RuntimeLiveBlocks(), live) << k;
    if (RuntimeAllocationCount() - made < k) {  // the solve made fewer allocations
      EXPECT_EQ(status, 0);
      EXPECT_EQ(BitsOf(x), BitsOf(expected));
      break;
    }
    EXPECT_TRUE(status == kStatusOutOfMemory || status == kStatusOrderingNoMemory)
        << "allocation " << k << " gave status " << status;
    EXPECT_EQ(x, 7.0);
    double after = 0.0;
    ASSERT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &after), 0);
    EXPECT_EQ(BitsOf(after), BitsOf(expected));
  }
}

}  // namespace
