// The bound: the model, evaluated a few units in the last place to either
// side of it, lies on either side of the target (where the model is flat,
// near 1, it may equal the target over a stretch of x: that stretch begins
// at the bound).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "dorvel/dorvel.h"

namespace bound_test {
namespace {

constexpr double kUntouched = -12345.5;

double Model(double x, double circles, double w300, double w100, double w50) {
  double accuracy = kUntouched;
  EXPECT_EQ(dorvel_accuracy(x, circles, w300, w100, w50, &accuracy), DORVEL_OK);
  return accuracy;
}

TEST(Bound, TheModelCrossesTheTargetThere) {
  struct Case {
    double accuracy, circles, w300, w100, w50;
  };
  const Case cases[] = {
      {0.95, 1000, 30, 80, 130},
      {0.01, 1000, 30, 80, 130},
      {0.9, 100, 30, 80, 130},
      {0.98, 10000, 30, 80, 130},
      {0.5, 2.5, 16, 46, 76},
      {0.999, 1e6, 20, 60, 100},
      {0.95, INFINITY, 30, 80, 130},
      {0.7, 300, 1e-3, 2e-3, 5e-3},
      // A target so small that the solve's search ends at x = 0.
      {0.0003, 1000, 30, 80, 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accuracy << " over " << c.circles);
    double deviation = kUntouched;
    ASSERT_EQ(dorvel_bound(c.accuracy, c.circles, c.w300, c.w100, c.w50, &deviation), DORVEL_OK);
    const double x = 1 / deviation, off = 16 * std::numeric_limits<double>::epsilon() * x;
    EXPECT_LT(Model(x - off, c.circles, c.w300, c.w100, c.w50), c.accuracy);
    EXPECT_GE(Model(x + off, c.circles, c.w300, c.w100, c.w50), c.accuracy);
  }
}

// Where the search's last point lies off the crossing, the bound does not
// follow it.
TEST(Bound, DiffersFromTheSolvesAnswerWhereThatIsOff) {
  double deviation, x;
  char text[32];
  ASSERT_EQ(dorvel_bound(0.95, 1000, 30, 80, 130, &deviation), DORVEL_OK);
  std::snprintf(text, sizeof text, "%.6f", deviation);
  EXPECT_STREQ(text, "17.907832");
  ASSERT_EQ(dorvel_solve(0.95, 1000, 30, 80, 130, &x), DORVEL_OK);
  std::snprintf(text, sizeof text, "%.6f", 1 / x);
  EXPECT_STREQ(text, "17.908436");

  ASSERT_EQ(dorvel_bound(0.01, 1000, 30, 80, 130, &deviation), DORVEL_OK);
  EXPECT_NEAR(deviation, 7919.36, 0.01);
  ASSERT_EQ(dorvel_solve(0.01, 1000, 30, 80, 130, &x), DORVEL_OK);
  EXPECT_EQ(1 / x, 8192.0);
}

TEST(Bound, StatusesAreTheSolvesOrItsOwn) {
  struct Case {
    double accuracy, circles;
    int32_t status;
  };
  double solved;
  const Case cases[] = {
      {0, 1000, DORVEL_STATUS_EVERY_DEVIATION},
      {-0.5, 1000, dorvel_solve(-0.5, 1000, 30, 80, 130, &solved)},
      {1.5, 1000, dorvel_solve(1.5, 1000, 30, 80, 130, &solved)},
      {0.95, -3, dorvel_solve(0.95, -3, 30, 80, 130, &solved)},
      {NAN, 1000, dorvel_solve(NAN, 1000, 30, 80, 130, &solved)},
  };
  for (const Case& c : cases) {
    EXPECT_NE(c.status, DORVEL_OK) << c.accuracy;
    double deviation = kUntouched;
    EXPECT_EQ(dorvel_bound(c.accuracy, c.circles, 30, 80, 130, &deviation), c.status) << c.accuracy;
    EXPECT_EQ(deviation, kUntouched);
  }
  EXPECT_EQ(dorvel_bound(0.95, 1000, 30, 80, 130, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
}

}  // namespace
}  // namespace bound_test
