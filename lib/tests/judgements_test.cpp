// The judgements' log-probabilities and their slopes against long double,
// whose wider exponent keeps erfc representable far beyond where a double
// underflows; the slopes also against differences of the values.
#include "judgements.h"

#include <gtest/gtest.h>

#include <cmath>

namespace judgements_test {
namespace {

using namespace dorvel_library;

long double LogBetweenReference(long double inner, long double outer) {
  return inner < 1 ? logl(erfl(outer) - erfl(inner)) : logl(erfcl(inner) - erfcl(outer));
}

// Across the point near 26.5 where erfc's double underflows.
TEST(Judgements, LogErfcHoldsAcrossTheUnderflow) {
  for (const double z : {0.3, 2.0, 10.0, 26.0, 26.5, 26.6, 27.0, 30.0, 60.0, 100.0}) {
    const long double reference = logl(erfcl(z));
    EXPECT_NEAR(LogBeyond(z), static_cast<double>(reference), 4e-16 * fabsl(reference)) << z;
    // d/dt of log erfc(z) along t = log z.
    const long double hazard = 2 / sqrtl(3.14159265358979323846264338327950288L) * z *
                               expl(-(long double)z * z) / erfcl(z);
    EXPECT_NEAR(BeyondSlope(z), static_cast<double>(-hazard), 1e-14 * hazard) << z;
    EXPECT_NEAR(BeyondAlong(z).slope, BeyondSlope(z), 1e-15 * hazard) << z;
  }
}

TEST(Judgements, BandsFarOutKeepTheirLogarithm) {
  const double bands[][2] = {{0.2, 0.7},   {1.0, 1.5},     {20.0, 30.0}, {26.0, 27.0},
                             {27.0, 27.5}, {40.0, 40.001}, {30.0, 90.0}};
  for (const auto& band : bands) {
    const long double reference = LogBetweenReference(band[0], band[1]);
    EXPECT_NEAR(LogBetween(band[0], band[1]), static_cast<double>(reference),
                1e-13 * fabsl(reference) + 1e-15)
        << band[0] << " " << band[1];
  }
}

// Slopes and curvatures against central differences of the values along t.
TEST(Judgements, SlopesAreTheValuesDerivatives) {
  const double h = 1e-5;
  for (const double z : {0.05, 0.4, 0.6, 3.0, 26.4, 27.0, 35.0}) {
    const double up = std::exp(h), down = std::exp(-h);
    struct Probe {
      LogSlopes along;
      double below, at, above;
    };
    const Probe probes[] = {
        {WithinAlong(z), LogWithin(z * down), LogWithin(z), LogWithin(z * up)},
        {BeyondAlong(z), LogBeyond(z * down), LogBeyond(z), LogBeyond(z * up)},
        {BetweenAlong(z, 1.5 * z), LogBetween(z * down, 1.5 * z * down), LogBetween(z, 1.5 * z),
         LogBetween(z * up, 1.5 * z * up)},
    };
    for (const Probe& p : probes) {
      EXPECT_EQ(p.along.value, p.at) << z;
      const double slope = (p.above - p.below) / (2 * h);
      const double curvature = (p.above - 2 * p.at + p.below) / (h * h);
      const double scale = 1 + std::fabs(p.at);
      EXPECT_NEAR(p.along.slope, slope, 1e-7 * scale) << z;
      EXPECT_NEAR(p.along.curvature, curvature, 1e-3 * scale) << z;
    }
  }
}

}  // namespace
}  // namespace judgements_test
