// Judgement counts: the accuracy they make against the correctly rounded
// quotient (the double that its decimal expansion reads as), and the
// estimate with its range against a computation of their own here, in
// long double over the deviation itself, with bisection throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "dorvel/dorvel.h"

namespace counts_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kUntouched = -12345.5;

// num/den to 60 decimals by long division, read back by strtod: the
// correctly rounded double of the fraction.
double RoundedQuotient(uint64_t num, uint64_t den) {
  std::string text = std::to_string(num / den) + ".";
  uint64_t rest = num % den;
  for (int digit = 0; digit < 60; ++digit) {
    const unsigned __int128 scaled = static_cast<unsigned __int128>(rest) * 10;
    text += static_cast<char>('0' + static_cast<int>(scaled / den));
    rest = static_cast<uint64_t>(scaled % den);
  }
  return std::strtod(text.c_str(), nullptr);
}

TEST(CountsAccuracy, IsTheCorrectlyRoundedQuotient) {
  const uint64_t cases[][4] = {
      {950, 40, 5, 5},
      {1000, 0, 0, 0},
      {0, 0, 0, 1},
      {0, 1, 0, 0},
      {0, 0, 1, 2},
      {1, 1, 1, 1},
      {123456, 7890, 12, 3},
      {999999999, 1, 1, 1},
      {1501199875790164, 0, 1, 0},
      {0, 0, 1, 1501199875790164},
  };
  for (const auto& c : cases) {
    const uint64_t circles = c[0] + c[1] + c[2] + c[3];
    const uint64_t points = 6 * c[0] + 2 * c[1] + c[2];
    double accuracy = kUntouched, total = kUntouched;
    ASSERT_EQ(dorvel_counts_accuracy(static_cast<double>(c[0]), static_cast<double>(c[1]),
                                     static_cast<double>(c[2]), static_cast<double>(c[3]),
                                     &accuracy, &total),
              DORVEL_OK)
        << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    EXPECT_EQ(accuracy, RoundedQuotient(points, 6 * circles)) << c[0] << " " << c[1];
    EXPECT_EQ(total, static_cast<double>(circles));
  }
}

// Counts of -0 are counts of 0: the accuracy of only misses is +0.
TEST(CountsAccuracy, NegativeZeroCountsAreZero) {
  for (const double zero : {0.0, -0.0}) {
    double accuracy = kUntouched, circles = kUntouched;
    ASSERT_EQ(dorvel_counts_accuracy(zero, zero, zero, 5, &accuracy, &circles), DORVEL_OK);
    EXPECT_EQ(accuracy, 0.0);
    EXPECT_FALSE(std::signbit(accuracy)) << zero;
    EXPECT_EQ(circles, 5.0);
  }
}

TEST(CountsAccuracy, RefusesCountsThatAreNotAPlay) {
  struct Case {
    double n300, n100, n50, nmiss;
    int32_t status;
  };
  const double limit = DORVEL_MAX_COUNTED_CIRCLES;
  const Case cases[] = {
      {-1, 0, 0, 0, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {10, 2.5, 0, 0, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {10, 0, -0.5, 0, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {kNan, 0, 0, 0, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {0, 0, 0, kInf, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {0, 0, 0, 0, DORVEL_STATUS_COUNTS_ALL_ZERO},
      {0, -0.0, 0, 0, DORVEL_STATUS_COUNTS_ALL_ZERO},
      {limit + 1, 0, 0, 0, DORVEL_STATUS_COUNTS_TOO_MANY},
      {limit, 1, 0, 0, DORVEL_STATUS_COUNTS_TOO_MANY},
      {1e300, 0, 0, 0, DORVEL_STATUS_COUNTS_TOO_MANY},
      // Not whole is the first fault, before too many.
      {0, 0, 1e308, 0.5, DORVEL_STATUS_COUNTS_NOT_WHOLE},
      {1e308, -1, 0, 0, DORVEL_STATUS_COUNTS_NOT_WHOLE},
  };
  for (const Case& c : cases) {
    double accuracy = kUntouched, circles = kUntouched;
    EXPECT_EQ(dorvel_counts_accuracy(c.n300, c.n100, c.n50, c.nmiss, &accuracy, &circles), c.status)
        << c.n300 << " " << c.n100 << " " << c.n50 << " " << c.nmiss;
    EXPECT_EQ(accuracy, kUntouched);
    EXPECT_EQ(circles, kUntouched);
    double deviation = kUntouched, low = kUntouched, high = kUntouched;
    EXPECT_EQ(
        dorvel_estimate(c.n300, c.n100, c.n50, c.nmiss, 30, 80, 130, 0, &deviation, &low, &high),
        c.status);
    EXPECT_EQ(deviation, kUntouched);
  }
  double accuracy;
  EXPECT_EQ(dorvel_counts_accuracy(1, 0, 0, 0, &accuracy, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
}

// The reference: the log-likelihood over the deviation s, in long double;
// a judgement's probability is a difference of erf below an argument of 1
// and of erfc above it.
long double Between(long double inner, long double outer) {
  return inner < 1 ? erfl(outer) - erfl(inner) : erfcl(inner) - erfcl(outer);
}

struct Play {
  long double n300, n100, n50, nmiss, w300, w100, w50;
  bool count_misses;

  long double LogLikelihood(long double s) const {
    const long double a300 = w300 / (s * sqrtl(2)), a100 = w100 / (s * sqrtl(2)),
                      a50 = w50 / (s * sqrtl(2));
    const long double hits = count_misses ? 1 : Between(0, a50);
    long double sum = 0;
    if (n300 > 0) sum += n300 * logl(Between(0, a300) / hits);
    if (n100 > 0) sum += n100 * logl(Between(a300, a100) / hits);
    if (n50 > 0) sum += n50 * logl(Between(a100, a50) / hits);
    if (count_misses && nmiss > 0) sum += nmiss * logl(erfcl(a50));
    return sum;
  }
  // Its limit for unbounded deviations, where the hits spread evenly over
  // the 50 window.
  long double Limit() const {
    if (count_misses) return n300 + n100 + n50 == 0 ? 0 : -INFINITY;
    long double sum = 0;
    if (n300 > 0) sum += n300 * logl(w300 / w50);
    if (n100 > 0) sum += n100 * logl((w100 - w300) / w50);
    if (n50 > 0) sum += n50 * logl((w50 - w100) / w50);
    return sum;
  }
  // The likelihood rises from s = lo and falls to s = hi: bisection on the
  // sign of its slope.
  long double Top(long double lo, long double hi) const {
    for (int step = 0; step < 200; ++step) {
      const long double mid = (lo + hi) / 2, h = mid * 1e-7L;
      (LogLikelihood(mid + h) > LogLikelihood(mid - h) ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
  }
  // The s between inside (likelihood above level) and outside where it
  // crosses the level.
  long double Crossing(long double inside, long double outside, long double level) const {
    for (int step = 0; step < 200; ++step) {
      const long double mid = (inside + outside) / 2;
      (LogLikelihood(mid) >= level ? inside : outside) = mid;
    }
    return inside;
  }
};

enum class Top { kInside, kAtZero, kUnbounded };

struct EstimateCase {
  Play play;
  Top top;
  bool low_is_zero, high_is_infinite;
};

TEST(Estimate, AgreesWithTheReference) {
  const EstimateCase cases[] = {
      // The play: misses left out, then counted.
      {{950, 40, 5, 5, 30, 80, 130, false}, Top::kInside, false, false},
      {{950, 40, 5, 5, 30, 80, 130, true}, Top::kInside, false, false},
      {{800, 150, 30, 20, 20, 60, 100, false}, Top::kInside, false, false},
      {{1000000, 20000, 1000, 10, 16, 46, 76, false}, Top::kInside, false, false},
      {{10, 3, 1, 0, 30, 80, 130, false}, Top::kInside, false, false},
      // A count of 0 between two others, and no 300s at all.
      {{90, 0, 10, 0, 30, 80, 130, false}, Top::kInside, false, false},
      {{0, 50, 20, 0, 30, 80, 130, false}, Top::kInside, false, false},
      // Bands of zero width that hold no judgement: a game without 50s
      // (w100 = w50), one without 300s (w300 = 0).
      {{950, 45, 0, 5, 30, 80, 80, false}, Top::kInside, false, false},
      {{950, 45, 0, 5, 30, 80, 80, true}, Top::kInside, false, false},
      {{0, 50, 20, 0, 0, 80, 130, false}, Top::kInside, false, false},
      // Only 300s: the estimate is 0; uncounted misses change nothing.
      {{1000, 0, 0, 0, 30, 80, 130, false}, Top::kAtZero, true, false},
      {{1000, 0, 0, 7, 30, 80, 130, false}, Top::kAtZero, true, false},
      {{1000, 0, 0, 7, 30, 80, 130, true}, Top::kInside, false, false},
      {{1, 0, 0, 0, 30, 80, 130, false}, Top::kAtZero, true, true},
      // Spread wider than normal errors explain; only misses, counted.
      {{3, 5, 5, 0, 30, 80, 130, false}, Top::kUnbounded, false, true},
      {{0, 0, 0, 5, 30, 80, 130, true}, Top::kUnbounded, false, true},
  };
  for (const EstimateCase& c : cases) {
    const Play& p = c.play;
    SCOPED_TRACE(testing::Message() << p.n300 << "/" << p.n100 << "/" << p.n50 << "/" << p.nmiss
                                    << (p.count_misses ? " with misses" : ""));
    double deviation = kUntouched, low = kUntouched, high = kUntouched;
    ASSERT_EQ(dorvel_estimate(static_cast<double>(p.n300), static_cast<double>(p.n100),
                              static_cast<double>(p.n50), static_cast<double>(p.nmiss),
                              static_cast<double>(p.w300), static_cast<double>(p.w100),
                              static_cast<double>(p.w50), p.count_misses, &deviation, &low, &high),
              DORVEL_OK);

    const long double smallest = p.w300 / 40, largest = p.w50 * 1e6L;
    long double top = 0, top_value = 0;
    switch (c.top) {
      case Top::kInside:
        top = p.Top(smallest, p.w50 * 1000);
        top_value = p.LogLikelihood(top);
        EXPECT_NEAR(deviation, static_cast<double>(top), 1e-9 * deviation);
        break;
      case Top::kAtZero:
        top = smallest, top_value = 0;
        EXPECT_EQ(deviation, 0.0);
        break;
      case Top::kUnbounded:
        top = largest, top_value = p.Limit();
        EXPECT_EQ(deviation, kInf);
        break;
    }
    const long double level = top_value - 6.6348966010212145L / 2;
    if (c.low_is_zero) {
      EXPECT_EQ(low, 0.0);
    } else {
      EXPECT_NEAR(low, static_cast<double>(p.Crossing(top, smallest, level)), 1e-9 * low);
    }
    if (c.high_is_infinite) {
      EXPECT_EQ(high, kInf);
      EXPECT_GE(p.LogLikelihood(largest), level);
    } else {
      EXPECT_NEAR(high, static_cast<double>(p.Crossing(top, largest, level)), 1e-9 * high);
    }
  }
}

// 300s so far inside a wide 50 window that a miss's erfc underflows
// (z near 30): against the top and the range found with mpmath at 40
// digits, where the long double reference above is too coarse (10^12
// times a logarithm near 0).
TEST(Estimate, CountsAMissFarBeyondTheWindow) {
  struct Case {
    double n100, deviation, low, high;
  };
  const Case cases[] = {
      {0, 2.1204460612520063, 2.1000823791151764, 2.1387266370033207},
      {3, 2.1238557791532872, 2.1041527805036628, 2.1416116235288962},
  };
  for (const Case& c : cases) {
    double deviation, low, high;
    ASSERT_EQ(dorvel_estimate(1e12, c.n100, 0, 1, 14, 52, 90, 1, &deviation, &low, &high),
              DORVEL_OK);
    EXPECT_NEAR(deviation, c.deviation, 1e-12 * c.deviation) << c.n100;
    EXPECT_NEAR(low, c.low, 1e-12 * c.low) << c.n100;
    EXPECT_NEAR(high, c.high, 1e-12 * c.high) << c.n100;
  }
}

TEST(Estimate, NeedsHitsAndWindowsInOrder) {
  struct Case {
    double n300, n100, n50, nmiss, w300, w100, w50;
    int count_misses;
    int32_t status;
  };
  const Case cases[] = {
      {0, 0, 0, 5, 30, 80, 130, 0, DORVEL_STATUS_NO_ESTIMATE},
      {950, 40, 5, 5, 130, 80, 30, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, 30, 130, 80, 1, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, 30, 30, 130, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, 0, 80, 130, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, -30, 80, 130, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, 30, 80, kInf, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      // A judgement in a band of zero width, and a 50 window of 0.
      {950, 40, 5, 5, 30, 80, 80, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 0, 5, 30, 30, 80, 1, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {0, 0, 0, 5, 0, 0, 0, 1, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
      {950, 40, 5, 5, 30, kNan, 130, 0, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER},
  };
  for (const Case& c : cases) {
    double deviation = kUntouched, low = kUntouched, high = kUntouched;
    EXPECT_EQ(dorvel_estimate(c.n300, c.n100, c.n50, c.nmiss, c.w300, c.w100, c.w50, c.count_misses,
                              &deviation, &low, &high),
              c.status)
        << c.w300 << " " << c.w100 << " " << c.w50;
    EXPECT_EQ(deviation, kUntouched);
    EXPECT_EQ(low, kUntouched);
    EXPECT_EQ(high, kUntouched);
  }
  double deviation, low;
  EXPECT_EQ(dorvel_estimate(950, 40, 5, 5, 30, 80, 130, 0, &deviation, &low, nullptr),
            DORVEL_STATUS_BAD_ARGUMENTS);
}

// The windows' scale carries over: the same play on windows ten times as
// wide spreads ten times as wide, also where every probability is tiny.
TEST(Estimate, ScalesWithTheWindows) {
  for (const double scale : {1e-3, 10.0, 1e5}) {
    double d1, l1, h1, d2, l2, h2;
    ASSERT_EQ(dorvel_estimate(900, 80, 15, 5, 30, 80, 130, 1, &d1, &l1, &h1), DORVEL_OK);
    ASSERT_EQ(
        dorvel_estimate(900, 80, 15, 5, 30 * scale, 80 * scale, 130 * scale, 1, &d2, &l2, &h2),
        DORVEL_OK);
    EXPECT_NEAR(d2, d1 * scale, 1e-9 * d2) << scale;
    EXPECT_NEAR(l2, l1 * scale, 1e-9 * l2) << scale;
    EXPECT_NEAR(h2, h1 * scale, 1e-9 * h2) << scale;
  }
}

// The fit check against the counts' own proportions, formed here in long
// double from the probabilities at the estimate, and the core estimate as
// the top of the 300/100 split's own likelihood (the reference above on a
// 50 window as wide as the 100, with the 300s and 100s alone).
TEST(EstimateFit, ChecksTheSplitAndGivesTheCore) {
  const Play plays[] = {
      {950, 40, 5, 5, 30, 80, 130, false},   {950, 40, 5, 5, 30, 80, 130, true},
      {900, 80, 15, 5, 30, 80, 130, false},  {900, 80, 15, 5, 30, 80, 130, true},
      {620, 310, 60, 10, 20, 60, 100, true}, {40, 9, 1, 0, 14, 52, 90, false},
  };
  for (const Play& p : plays) {
    SCOPED_TRACE(testing::Message() << p.n300 << "/" << p.n100 << "/" << p.n50 << "/" << p.nmiss
                                    << (p.count_misses ? " with misses" : ""));
    const double c[] = {double(p.n300), double(p.n100), double(p.n50), double(p.nmiss)};
    const double w[] = {double(p.w300), double(p.w100), double(p.w50)};
    dorvel_estimate_result r;
    ASSERT_EQ(dorvel_estimate_fit(c[0], c[1], c[2], c[3], w[0], w[1], w[2], p.count_misses, &r),
              DORVEL_OK);
    double deviation, low, high;
    ASSERT_EQ(dorvel_estimate(c[0], c[1], c[2], c[3], w[0], w[1], w[2], p.count_misses, &deviation,
                              &low, &high),
              DORVEL_OK);
    EXPECT_EQ(r.deviation, deviation);
    EXPECT_EQ(r.low, low);
    EXPECT_EQ(r.high, high);

    // G = 2 sum n log(n / (total * P)), P the model's at the estimate.
    const long double s = r.deviation, root2 = sqrtl(2);
    const long double a300 = p.w300 / (s * root2), a100 = p.w100 / (s * root2),
                      a50 = p.w50 / (s * root2);
    const long double hits = p.count_misses ? 1 : erfl(a50);
    const long double probability[] = {erfl(a300) / hits, Between(a300, a100) / hits,
                                       Between(a100, a50) / hits, erfcl(a50)};
    const long double counts[] = {p.n300, p.n100, p.n50, p.count_misses ? p.nmiss : 0};
    const long double total = counts[0] + counts[1] + counts[2] + counts[3];
    long double statistic = 0;
    for (int i = 0; i < 4; ++i) {
      if (counts[i] > 0) statistic += 2 * counts[i] * logl(counts[i] / (total * probability[i]));
    }
    EXPECT_EQ(r.fit_df, p.count_misses ? 2 : 1);
    EXPECT_NEAR(r.fit_statistic, static_cast<double>(statistic), 1e-9 * r.fit_statistic);
    const long double survival =
        p.count_misses ? expl(-statistic / 2) : erfcl(sqrtl(statistic / 2));
    EXPECT_NEAR(r.fit_p, static_cast<double>(survival), 1e-8 * r.fit_p);

    const Play core{p.n300, p.n100, 0, 0, p.w300, p.w100, p.w100, false};
    const long double top = core.Top(p.w300 / 40, p.w100 * 1000);
    const long double level = core.LogLikelihood(top) - 6.6348966010212145L / 2;
    EXPECT_EQ(r.core_status, DORVEL_OK);
    EXPECT_NEAR(r.core, static_cast<double>(top), 1e-9 * r.core);
    EXPECT_NEAR(r.core_low, static_cast<double>(core.Crossing(top, p.w300 / 40, level)),
                1e-9 * r.core_low);
    EXPECT_NEAR(r.core_high, static_cast<double>(core.Crossing(top, p.w100 * 1e6L, level)),
                1e-9 * r.core_high);
  }
}

// Where the counts cannot test the shape (one kind of judgement, or only
// two kinds that the windows allow) there is no check; where there are no
// 300s or 100s there is no core; a play that dorvel_estimate refuses is
// refused with its status and nothing written.
TEST(EstimateFit, EdgesHaveNoCheckOrNoCore) {
  struct Case {
    double n300, n100, n50, nmiss, w300, w100, w50;
    int count_misses;
    int32_t fit_df, core_status;
  };
  const Case cases[] = {
      {1000, 0, 0, 0, 30, 80, 130, 0, 0, DORVEL_OK},
      {1000, 0, 0, 7, 30, 80, 130, 0, 0, DORVEL_OK},
      {1000, 0, 0, 7, 30, 80, 130, 1, 2, DORVEL_OK},
      {0, 0, 0, 5, 30, 80, 130, 1, 0, DORVEL_STATUS_NO_ESTIMATE},
      {0, 0, 9, 5, 30, 80, 130, 1, 2, DORVEL_STATUS_NO_ESTIMATE},
      {950, 45, 0, 5, 30, 80, 80, 0, 0, DORVEL_OK},
      {950, 45, 0, 5, 30, 80, 80, 1, 1, DORVEL_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.n300 << "/" << c.n100 << "/" << c.n50 << "/" << c.nmiss << " on " << c.w300
                 << "/" << c.w100 << "/" << c.w50 << (c.count_misses ? " with misses" : ""));
    dorvel_estimate_result r;
    ASSERT_EQ(dorvel_estimate_fit(c.n300, c.n100, c.n50, c.nmiss, c.w300, c.w100, c.w50,
                                  c.count_misses, &r),
              DORVEL_OK);
    EXPECT_EQ(r.fit_df, c.fit_df);
    EXPECT_EQ(std::isnan(r.fit_p), c.fit_df == 0);
    EXPECT_EQ(std::isnan(r.fit_statistic), c.fit_df == 0);
    EXPECT_EQ(r.core_status, c.core_status);
    EXPECT_EQ(std::isnan(r.core), c.core_status != DORVEL_OK);
  }
  const double refused[][8] = {{0, 0, 0, 5, 30, 80, 130, 0},
                               {950, 40, 5, 5, 130, 80, 30, 0},
                               {950, 4.5, 5, 5, 30, 80, 130, 0}};
  for (const auto& c : refused) {
    dorvel_estimate_result r{}, untouched{};
    r.deviation = untouched.deviation = kUntouched;
    double deviation, low, high;
    EXPECT_EQ(dorvel_estimate_fit(c[0], c[1], c[2], c[3], c[4], c[5], c[6], int(c[7]), &r),
              dorvel_estimate(c[0], c[1], c[2], c[3], c[4], c[5], c[6], int(c[7]), &deviation, &low,
                              &high));
    EXPECT_EQ(r.deviation, kUntouched);
  }
  EXPECT_EQ(dorvel_estimate_fit(950, 40, 5, 5, 30, 80, 130, 0, nullptr),
            DORVEL_STATUS_BAD_ARGUMENTS);
}

}  // namespace
}  // namespace counts_test
