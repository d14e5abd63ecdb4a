#include <cmath>
#include <limits>

#include "solver_fixture.h"

namespace {

using AccuracyModelTest = SolverTest;

// The model from its mathematical definition, in long double: the
// Buermann-series erf approximation for each window, the mean score and
// the variance of the score, and the 99% upper limit of the average.
long double ReferenceModel(long double x, long double n, long double w300, long double w100,
                           long double w50) {
  const long double pi = 3.141592653589793238462643383279502884L;
  auto p = [&](long double w) {
    const long double z2 = x * x * w * w / 2;
    const long double e = std::exp(-z2);
    return 2 / std::sqrt(pi) * std::sqrt(1 - e) *
           (std::sqrt(pi) / 2 + 31.0L / 200 * e - 341.0L / 8000 * e * e);
  };
  const long double p300 = p(w300), p100 = p(w100), p50 = p(w50);
  const long double mean = 2.0L / 3 * p300 + p100 / 6 + p50 / 6;
  const long double var = p300 + (p100 - p300) / 9 + (p50 - p100) / 36 - mean * mean;
  const long double z99 = 2.326347874040841100885606163346L;
  return mean + z99 * std::sqrt(var / n);
}

TEST_F(AccuracyModelTest, AgreesWithTheMathematicalDefinition) {
  struct Case {
    double x, n, w300, w100, w50;
  } cases[] = {
      {0.03125, 1000, 30, 80, 130}, {0.0558, 1000, 30, 80, 130}, {0.1, 500, 20, 60, 100},
      {0.02, 2.5, 50, 100, 150},    {0.05, 1e6, 30, 0, 130},     {0.01, 300, 80, 30, 130},
      {0.2, 10, 16, 40, 65},
  };
  for (const Case& c : cases) {
    const double got = Model(c.x, c.n, c.w300, c.w100, c.w50);
    const long double want = ReferenceModel(c.x, c.n, c.w300, c.w100, c.w50);
    EXPECT_NEAR(got, static_cast<double>(want), 1e-12 * std::fabs(static_cast<double>(want)))
        << "x=" << c.x << " n=" << c.n;
  }
}

TEST_F(AccuracyModelTest, ZeroTrialValueOrZeroWindowsGiveExactlyZero) {
  EXPECT_EQ(BitsOf(Model(0.0, 1000, 30, 80, 130)), BitsOf(0.0));
  EXPECT_EQ(BitsOf(Model(0.05, 1000, 0, 0, 0)), BitsOf(0.0));
  // Every exponential rounds to 1.0 for a tiny trial value.
  EXPECT_EQ(BitsOf(Model(1e-12, 1000, 30, 70, 110)), BitsOf(0.0));
}

TEST_F(AccuracyModelTest, OnlyTheSquaresOfTrialValueAndWindowsMatter) {
  const double base = Model(0.04, 1000, 30, 80, 130);
  EXPECT_EQ(BitsOf(Model(-0.04, 1000, 30, 80, 130)), BitsOf(base));
  EXPECT_EQ(BitsOf(Model(0.04, 1000, -30, 80, 130)), BitsOf(base));
  EXPECT_EQ(BitsOf(Model(0.04, 1000, 30, -80, -130)), BitsOf(base));
}

TEST_F(AccuracyModelTest, WideWindowsSaturateJustAboveOne) {
  const dorvel_internal::solver::ModelConstants& k = dorvel_internal::solver::module.model;
  // With every exponential 0, each hit probability is K2*B0, the double
  // just below 1, and the mean is built from the two mean coefficients.
  EXPECT_EQ(k.K2 * k.B0, std::nextafter(1.0, 0.0));
  const double mean = ((k.KHI * k.B0) + (k.KLO * k.B0)) + (k.KLO * k.B0);
  EXPECT_LT(mean, 1.0);
  EXPECT_EQ(BitsOf(Model(100.0, std::numeric_limits<double>::infinity(), 30, 80, 130)),
            BitsOf(mean));
  const double few = Model(100.0, 10, 30, 80, 130);
  const double many = Model(100.0, 1e6, 30, 80, 130);
  EXPECT_GT(many, 1.0);
  EXPECT_GT(few, many);
  EXPECT_LT(few, 1.0 + 1e-6);
}

TEST_F(AccuracyModelTest, CircleCountsOutsideTheModelsSense) {
  // N = 0: +inf while the variance is positive, NaN where W is 0 (x = 0).
  EXPECT_EQ(Model(0.05, 0.0, 30, 80, 130), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(Model(0.0, 0.0, 30, 80, 130)));
  EXPECT_TRUE(std::isnan(Model(0.05, -5.0, 30, 80, 130)));
  EXPECT_TRUE(std::isnan(Model(std::nan(""), 1000, 30, 80, 130)));
  // For a positive count the figure never falls below the mean.
  const double inf = std::numeric_limits<double>::infinity();
  for (double x : {0.01, 0.03, 0.06, 0.2}) {
    EXPECT_GE(Model(x, 1000, 30, 80, 130), Model(x, inf, 30, 80, 130)) << x;
  }
}

}  // namespace
