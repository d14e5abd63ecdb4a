// The limit: its statuses and edges, the tail at the answer held against
// the exact sum, and the expansion and the inversion against the exact
// sum where both apply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dorvel/dorvel.h"
#include "judgements.h"
#include "score_tail.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define LIMIT_TEST_SSE 1
#endif

namespace limit_test {
namespace {

using dorvel_internal::library::CircleOdds;
using dorvel_internal::library::CircleOddsAt;
using dorvel_internal::library::ScaledLog;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -12345.5;

struct Play {
  double accuracy, circles, w300, w100, w50;
};

CircleOdds OddsAt(double deviation, const Play& p) {
  return CircleOddsAt(-std::log(deviation), ScaledLog(p.w300), ScaledLog(p.w100), ScaledLog(p.w50));
}

// The least score 6n * S that counts, as the limit takes it.
double Threshold(const Play& p) {
  const double points = 6 * p.circles;
  double k = std::ceil(p.accuracy * points);
  while (k > 1 && (k - 1) / points >= p.accuracy) k -= 1;
  while (k / points < p.accuracy) k += 1;
  return k;
}

TEST(Limit, StatusesLeaveTheAnswerAlone) {
  const struct {
    Play play;
    int32_t status;
  } cases[] = {
      {{kNan, 1000, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{1.0000001, 1000, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{0.95, 0, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{0.95, -5, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{0.95, kNan, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{0.95, -kInf, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER},
      {{0.95, 1000.5, 30, 80, 130}, DORVEL_STATUS_CIRCLES_NOT_WHOLE},
      {{0.95, 2.5, 30, 80, 130}, DORVEL_STATUS_CIRCLES_NOT_WHOLE},
      {{0.95, 1000, 130, 80, 30}, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {{0.95, 1000, 30, 80, 79}, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {{0.95, 1000, -1, 80, 130}, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {{0.95, 1000, 30, 80, kInf}, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {{0.95, 1000, 30, kNan, 130}, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      // Scores that no deviation reaches: with no 300 window at most a
      // third, with no window at all nothing.
      {{0.5, 1000, 0, 80, 130}, DORVEL_STATUS_SECANT_NO_PROGRESS},
      {{0.5, kInf, 0, 80, 130}, DORVEL_STATUS_SECANT_NO_PROGRESS},
      {{0.01, 10, 0, 0, 0}, DORVEL_STATUS_SECANT_NO_PROGRESS},
  };
  for (const auto& c : cases) {
    const Play& p = c.play;
    SCOPED_TRACE(testing::Message() << p.accuracy << " over " << p.circles << " on " << p.w300
                                    << "/" << p.w100 << "/" << p.w50);
    double deviation = kUntouched;
    EXPECT_EQ(dorvel_limit(p.accuracy, p.circles, p.w300, p.w100, p.w50, &deviation), c.status);
    EXPECT_EQ(deviation, kUntouched);
  }
  EXPECT_EQ(dorvel_limit(0.95, 1000, 30, 80, 130, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
}

TEST(Limit, Edges) {
  double deviation = kUntouched;
  // Every deviation scores at least nothing.
  for (const double accuracy : {0.0, -0.0, -3.0, -kInf}) {
    ASSERT_EQ(dorvel_limit(accuracy, 1000, 30, 80, 130, &deviation), DORVEL_OK);
    EXPECT_EQ(deviation, kInf);
  }
  // A full score over n circles: P300^n = 0.01.
  for (const double circles : {1.0, 10.0, 1000.0, 1e6}) {
    ASSERT_EQ(dorvel_limit(1, circles, 30, 80, 130, &deviation), DORVEL_OK);
    const double p300 = std::erf(30 / (deviation * std::sqrt(2.0)));
    EXPECT_NEAR(circles * std::log(p300) / std::log(0.01), 1, 1e-7) << circles;
  }
  // Unbounded circles: the deviation whose mean score is the accuracy, 16.85
  // for 95% on 30/80/130, where the classic figure is 16.66.
  for (const double accuracy : {0.95, 0.5, 0.2, 0.999999}) {
    ASSERT_EQ(dorvel_limit(accuracy, kInf, 30, 80, 130, &deviation), DORVEL_OK);
    const auto p = OddsAt(deviation, {accuracy, kInf, 30, 80, 130}).p;
    EXPECT_NEAR((6 * p.p300 + 2 * p.p100 + p.p50) / 6, accuracy, 1e-12) << accuracy;
  }
  ASSERT_EQ(dorvel_limit(0.95, kInf, 30, 80, 130, &deviation), DORVEL_OK);
  EXPECT_NEAR(deviation, 16.85, 0.005);
  // Only a deviation of 0 averages a full score.
  ASSERT_EQ(dorvel_limit(1, kInf, 30, 80, 130, &deviation), DORVEL_OK);
  EXPECT_EQ(deviation, 0);
  // No 300 window: a third of a full score is the best, all 100s.
  ASSERT_EQ(dorvel_limit(1.0 / 3, 50, 0, 80, 130, &deviation), DORVEL_OK);
  EXPECT_NEAR(50 * std::log(std::erf(80 / (deviation * std::sqrt(2.0)))), std::log(0.01), 1e-7);
}

// At the answer, the exact sum gives 1% within the tail's accuracy, and a
// deviation a little above gives less: over few and many circles, near a
// full score, with rare 50s (a lumpy lattice), with a band of zero width.
TEST(Limit, TheExactTailAtTheLimitIsOnePercent) {
  const Play plays[] = {
      {0.95, 1000, 30, 80, 130},    {0.95, 10000, 30, 80, 130},   {0.95, 10, 30, 80, 130},
      {0.99, 10, 30, 80, 130},      {0.5, 500, 30, 80, 130},      {0.8, 4000, 30, 80, 130},
      {0.98, 8000, 30, 80, 130},    {0.9999, 20000, 30, 80, 130}, {0.9, 300, 14, 52, 90},
      {0.97, 3000, 14, 52, 90},     {0.8, 3000, 80, 140, 200},    {0.95, 2000, 30, 80, 80},
      {0.6, 1000, 30, 30, 130},     {0.3, 2000, 0, 80, 130},      {0.9, 1, 30, 80, 130},
      {0.1, 700, 1e-3, 2e-3, 5e-3},
  };
  for (const Play& p : plays) {
    SCOPED_TRACE(testing::Message() << p.accuracy << " over " << p.circles << " on " << p.w300
                                    << "/" << p.w100 << "/" << p.w50);
    double deviation = kUntouched;
    ASSERT_EQ(dorvel_limit(p.accuracy, p.circles, p.w300, p.w100, p.w50, &deviation), DORVEL_OK);
    const double k = Threshold(p);
    const double at = dorvel_internal::library::ExactScoreTail(OddsAt(deviation, p), p.circles, k);
    EXPECT_NEAR(at / 0.01, 1, 1e-6);
    const double above =
        dorvel_internal::library::ExactScoreTail(OddsAt(deviation * (1 + 1e-5), p), p.circles, k);
    EXPECT_LT(above, 0.01);
  }
}

TEST(Limit, FallsAsTheAccuracyRises) {
  double previous = kInf;
  for (double accuracy = 0.3; accuracy <= 1; accuracy += 0.01) {
    double deviation;
    ASSERT_EQ(dorvel_limit(accuracy, 1500, 30, 80, 130, &deviation), DORVEL_OK);
    EXPECT_LT(deviation, previous) << accuracy;
    previous = deviation;
  }
}

// Where the expansion gives a number it is the exact sum's to 1e-6, on a
// grid of windows, deviations and thresholds from 0.5 to 4 standard
// deviations above the mean score; it declines where 50s are rare.
TEST(ScoreTail, TheExpansionAgreesWithTheExactSum) {
  const double windows[][3] = {{30, 80, 130}, {14, 52, 90},  {80, 140, 200},
                               {30, 80, 80},  {20, 20, 100}, {16, 46, 76}};
  int compared = 0;
  for (const double circles : {400.0, 700.0, 2000.0, 5000.0}) {
    for (const auto& w : windows) {
      for (const double deviation : {6.0, 11.0, 20.0, 30.0, 50.0, 80.0}) {
        for (const double z : {0.5, 1.5, 2.33, 4.0}) {
          const CircleOdds odds = OddsAt(deviation, {0, circles, w[0], w[1], w[2]});
          const auto& p = odds.p;
          const double mean = 6 * p.p300 + 2 * p.p100 + p.p50;
          const double spread =
              std::sqrt(circles * (36 * p.p300 + 4 * p.p100 + p.p50 - mean * mean));
          const double k = std::ceil(circles * mean + z * spread);
          if (k >= 6 * circles) continue;
          const double expanded = dorvel_internal::library::ExpandedScoreTail(odds, circles, k);
          if (std::isnan(expanded)) continue;
          ++compared;
          EXPECT_NEAR(expanded / dorvel_internal::library::ExactScoreTail(odds, circles, k), 1,
                      1e-6)
              << circles << " circles on " << w[0] << "/" << w[1] << "/" << w[2] << ", deviation "
              << deviation << ", z " << z;
        }
      }
    }
  }
  EXPECT_GT(compared, 200);
  // 95% over 10,000 circles at 17.2 ms: about one 50 a play.
  const CircleOdds rare = OddsAt(17.2, {0, 10000, 30, 80, 130});
  EXPECT_TRUE(std::isnan(dorvel_internal::library::ExpandedScoreTail(rare, 10000, 57000)));
}

// Where a judgement is rare (a lumpy lattice), the sum over its counts is
// the exact sum's to 1e-6: 50s or misses expected a few times among 10,000
// to 30,000 circles.
TEST(ScoreTail, TheConditionedSumAgreesWithTheExactSum) {
  const struct {
    double w300, w100, w50, deviation;
  } plays[] = {{30, 80, 130, 13}, {30, 80, 130, 15},  {30, 80, 130, 17.2}, {14, 52, 90, 7},
               {14, 52, 90, 9},   {80, 140, 200, 30}, {80, 140, 200, 35},  {30, 80, 80, 15}};
  int compared = 0;
  for (const double circles : {10000.0, 30000.0}) {
    for (const auto& play : plays) {
      for (const double z : {1.0, 2.33, 3.5}) {
        const Play p{0, circles, play.w300, play.w100, play.w50};
        const CircleOdds odds = OddsAt(play.deviation, p);
        const auto& q = odds.p;
        const double mean = 6 * q.p300 + 2 * q.p100 + q.p50;
        const double spread = std::sqrt(circles * (36 * q.p300 + 4 * q.p100 + q.p50 - mean * mean));
        const double k = std::ceil(circles * mean + z * spread);
        const double conditioned = dorvel_internal::library::ConditionedScoreTail(odds, circles, k);
        if (std::isnan(conditioned)) continue;
        ++compared;
        EXPECT_NEAR(conditioned / dorvel_internal::library::ExactScoreTail(odds, circles, k), 1,
                    1e-6)
            << circles << " circles on " << play.w300 << "/" << play.w100 << "/" << play.w50
            << ", deviation " << play.deviation << ", z " << z;
      }
    }
  }
  EXPECT_GT(compared, 30);
}

// Where the inversion gives a number it is the exact sum's to 1e-6, on
// both sides of the mean and far into the tail: plays of mostly misses
// (where the expansion's skewness is too large), plays with a rare 50 or
// miss (a lumpy lattice), a band of zero width, and ordinary plays.
TEST(ScoreTail, TheInversionAgreesWithTheExactSum) {
  const struct {
    double w300, w100, w50, deviation;
  } plays[] = {{30, 80, 130, 400},   {30, 80, 130, 2000},    {14, 52, 90, 900},
               {80, 140, 200, 3000}, {30, 80, 130, 13},      {14, 52, 90, 9},
               {30, 80, 130, 40},    {0.001, 0.001, 87, 30}, {0.001, 0.001, 87, 500}};
  int compared = 0;
  for (const double circles : {300.0, 1000.0, 3000.0}) {
    for (const auto& play : plays) {
      for (const double z : {-3.0, -0.5, 0.5, 2.33, 5.0, 9.0}) {
        const Play p{0, circles, play.w300, play.w100, play.w50};
        const CircleOdds odds = OddsAt(play.deviation, p);
        const auto& q = odds.p;
        const double mean = 6 * q.p300 + 2 * q.p100 + q.p50;
        const double spread = std::sqrt(circles * (36 * q.p300 + 4 * q.p100 + q.p50 - mean * mean));
        const double k = std::ceil(circles * mean + z * spread);
        if (k <= 0 || k >= 6 * circles) continue;
        const double inverted = dorvel_internal::library::InvertedScoreTail(odds, circles, k);
        if (std::isnan(inverted)) continue;
        const double exact = dorvel_internal::library::ExactScoreTail(odds, circles, k);
        if (exact < 1e-20) continue;
        ++compared;
        EXPECT_NEAR(inverted / exact, 1, 1e-6)
            << circles << " circles on " << play.w300 << "/" << play.w100 << "/" << play.w50
            << ", deviation " << play.deviation << ", z " << z << ", exact " << exact;
      }
    }
  }
  EXPECT_GT(compared, 100);
}

// Over plays too long for the exact sum, with a rare 50 or miss, the
// inversion meets the sum over the rare judgements' counts (each within
// 1e-6 of the exact tail).
TEST(ScoreTail, TheInversionMeetsTheConditionedSumOverLongPlays) {
  const struct {
    double circles, w300, w100, w50, deviation;
  } plays[] = {{1e5, 14, 52, 90, 13.6},
               {1e6, 80, 140, 200, 33},
               {1e7, 30, 80, 130, 16.86},
               {1e7, 80, 140, 200, 25.2},
               {3e5, 30, 80, 130, 15}};
  int compared = 0;
  for (const auto& play : plays) {
    for (const double z : {-1.0, 1.0, 2.33, 4.0}) {
      const CircleOdds odds =
          OddsAt(play.deviation, {0, play.circles, play.w300, play.w100, play.w50});
      const auto& q = odds.p;
      const double mean = 6 * q.p300 + 2 * q.p100 + q.p50;
      const double spread =
          std::sqrt(play.circles * (36 * q.p300 + 4 * q.p100 + q.p50 - mean * mean));
      const double k = std::ceil(play.circles * mean + z * spread);
      const double conditioned =
          dorvel_internal::library::ConditionedScoreTail(odds, play.circles, k);
      const double inverted = dorvel_internal::library::InvertedScoreTail(odds, play.circles, k);
      ASSERT_FALSE(std::isnan(inverted)) << play.circles << " circles, z " << z;
      if (std::isnan(conditioned)) continue;
      ++compared;
      EXPECT_NEAR(inverted / conditioned, 1, 2e-6) << play.circles << " circles, z " << z;
    }
  }
  EXPECT_GT(compared, 12);
}

// Over millions of circles, where the exact sum would be too long, the
// limit still answers, between that over fewer circles and the mean's:
// with rare 50s, and with misses so rare that their chance underflows
// (their logarithm alone is finite) beside a band of zero width.
TEST(Limit, ManyCircles) {
  const Play plays[] = {{0.95, 0, 30, 80, 130}, {0.865, 0, 0.001, 0.001, 87}};
  for (const Play& p : plays) {
    double previous, mean;
    ASSERT_EQ(dorvel_limit(p.accuracy, 1e5, p.w300, p.w100, p.w50, &previous), DORVEL_OK);
    ASSERT_EQ(dorvel_limit(p.accuracy, kInf, p.w300, p.w100, p.w50, &mean), DORVEL_OK);
    // Up to counts where the score has more points than a double has
    // digits; there the limit comes within rounding of the mean's (a few
    // units in the last place, either way).
    for (const double circles : {1e6, 1e7, 1e9, 1e12, 1e15, 1e18, 1e20, 1e50, 1e300}) {
      SCOPED_TRACE(testing::Message() << p.accuracy << " over " << circles << " on " << p.w300
                                      << "/" << p.w100 << "/" << p.w50);
      double deviation;
      ASSERT_EQ(dorvel_limit(p.accuracy, circles, p.w300, p.w100, p.w50, &deviation), DORVEL_OK);
      EXPECT_LE(deviation, previous * (1 + 1e-14));
      EXPECT_GE(deviation, mean * (1 - 1e-14));
      previous = deviation;
    }
  }
}

// Over 10^18 and 10^20 circles the score is normal to far better than the
// limit's accuracy: the crossing of the normal approximation (with the
// lattice's half point), found with mpmath at 40 digits, is the limit.
// Formed as it reads, the tilt's factor lost its digits there (the limit
// over 10^20 circles came out above that over 10^18).
TEST(Limit, HugePlaysMeetTheNormalApproximation) {
  const struct {
    double circles, expected;
  } cases[] = {{1e18, 16.849507409836581702}, {1e20, 16.849507377922192218}};
  for (const auto& c : cases) {
    double deviation;
    ASSERT_EQ(dorvel_limit(0.95, c.circles, 30, 80, 130, &deviation), DORVEL_OK);
    EXPECT_NEAR(deviation, c.expected, 1e-12 * c.expected) << c.circles;
  }
}

// A caller that rounds otherwise or flushes subnormals gets the same bits.
TEST(Limit, TheCallersFloatingPointModeChangesNoAnswer) {
#ifdef LIMIT_TEST_SSE
  const Play plays[] = {
      {0.95, 1000, 30, 80, 130}, {0.8, 4000, 30, 80, 130}, {0.95, kInf, 30, 80, 130}};
  const unsigned int normal = _mm_getcsr();
  for (const Play& p : plays) {
    double expected;
    ASSERT_EQ(dorvel_limit(p.accuracy, p.circles, p.w300, p.w100, p.w50, &expected), DORVEL_OK);
    for (const unsigned int bits : {0x2000u, 0x4000u, 0x6000u, 0x8040u}) {
      double deviation;
      _mm_setcsr(normal | bits);
      const int32_t status = dorvel_limit(p.accuracy, p.circles, p.w300, p.w100, p.w50, &deviation);
      const unsigned int after = _mm_getcsr();
      _mm_setcsr(normal);
      EXPECT_EQ(after & ~0x3Fu, (normal | bits) & ~0x3Fu);
      ASSERT_EQ(status, DORVEL_OK);
      EXPECT_EQ(std::memcmp(&deviation, &expected, sizeof deviation), 0) << bits;
    }
  }
#else
  GTEST_SKIP() << "no SSE control word on this processor";
#endif
}

}  // namespace
}  // namespace limit_test
