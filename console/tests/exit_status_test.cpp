#include "exit_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dorvel_internal::console {
namespace {

TEST(ExitStatusOf, TruncatesTowardZeroAndMapsTheRestToTheMinimum) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double result;
    int32_t status;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {2.75, 2},
      {-2.7, -2},
      {10.0, 10},
      {0.999999, 0},
      {-0.5, 0},
      {2147483647.0, 2147483647},
      {2147483647.9, 2147483647},  // truncates into range
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.9, -2147483647 - 1},
      {2147483648.0, -2147483647 - 1},  // just out of range
      {-2147483649.0, -2147483647 - 1},
      {3e9, -2147483647 - 1},
      {kInf, -2147483647 - 1},
      {-kInf, -2147483647 - 1},
      {kNan, -2147483647 - 1},
      {-kNan, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExitStatusOf(c.result), c.status) << "result " << c.result;
  }
}

}  // namespace
}  // namespace dorvel_internal::console
