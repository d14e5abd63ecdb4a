// The judgements' log-probabilities and their slopes against long double,
// whose wider exponent keeps erfc representable far beyond where a double
// underflows; the slopes and curvatures also against differences of the
// values.
#include "judgements.h"

#include <gtest/gtest.h>

#include <cmath>

namespace judgements_test {
namespace {

using namespace dorvel_internal::library;

long double LogBetweenReference(long double inner, long double outer) {
  return inner < 1 ? logl(erfl(outer) - erfl(inner)) : logl(erfcl(inner) - erfcl(outer));
}

// Across the point near 26.5 where erfc's double underflows.
TEST(Judgements, LogErfcHoldsAcrossTheUnderflow) {
  for (const double z : {0.3, 2.0, 10.0, 26.0, 26.5, 26.6, 27.0, 30.0, 60.0, 100.0}) {
    const long double reference = logl(erfcl(z));
    EXPECT_NEAR(LogBeyond(z), static_cast<double>(reference), 4e-16 * fabsl(reference)) << z;
    // d/dt of log erfc(z) along t = log z: a miss's slope.
    const long double hazard = 2 / sqrtl(3.14159265358979323846264338327950288L) * z *
                               expl(-(long double)z * z) / erfcl(z);
    const JudgementsAlong along = AllAlong(z / 4, z / 2, z);
    EXPECT_EQ(along.miss.value, LogBeyond(z)) << z;
    EXPECT_NEAR(along.miss.slope, static_cast<double>(-hazard), 1e-14 * hazard) << z;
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

// Slopes and curvatures against central differences of the values along
// t, for windows z, 1.5 z and 2 z: each of the five, near 0, around the
// switch to erfc at 0.5 and beyond the underflow.
TEST(Judgements, SlopesAreTheValuesDerivatives) {
  const double h = 1e-5;
  for (const double z : {0.05, 0.3, 0.4, 3.0, 13.5, 18.0, 27.0}) {
    const JudgementsAlong along = AllAlong(z, 1.5 * z, 2 * z);
    const auto at = [&](double scale, int which) {
      const double z300 = z * scale, z100 = 1.5 * z * scale, z50 = 2 * z * scale;
      switch (which) {
        case 0:
          return LogWithin(z300);
        case 1:
          return LogBetween(z300, z100);
        case 2:
          return LogBetween(z100, z50);
        case 3:
          return LogBeyond(z50);
        default:
          return LogWithin(z50);
      }
    };
    const LogSlopes* each[] = {&along.j300, &along.j100, &along.j50, &along.miss, &along.hit};
    for (int which = 0; which < 5; ++which) {
      const double below = at(std::exp(-h), which), value = at(1, which),
                   above = at(std::exp(h), which);
      const double scale = 1 + std::fabs(value);
      EXPECT_EQ(each[which]->value, value) << z << " " << which;
      EXPECT_NEAR(each[which]->slope, (above - below) / (2 * h), 1e-7 * scale) << z << " " << which;
      EXPECT_NEAR(each[which]->curvature, (above - 2 * value + below) / (h * h), 1e-3 * scale)
          << z << " " << which;
    }
  }
}

}  // namespace
}  // namespace judgements_test
