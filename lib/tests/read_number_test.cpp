// dorvel_read_number: every case of the shared table of number texts read
// through the C entry, bit for bit what the table says; and its own
// contract (a length, not a NUL, ends the text; the caller's rounding mode
// changes nothing).
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dorvel/dorvel.h"
#include "number_cases.h"

namespace read_number_test {
namespace {

constexpr double kUntouched = -12345.5;

unsigned FlagsOf(const number_cases::Case& c) {
  return (c.percent_sign ? unsigned{DORVEL_READ_PERCENT_SIGN} : 0u) |
         (c.percent_scale ? unsigned{DORVEL_READ_PERCENT_SCALE} : 0u) |
         (c.decimal_comma ? unsigned{DORVEL_READ_DECIMAL_COMMA} : 0u);
}

TEST(ReadNumber, ReadsEveryTextAsTheSharedReader) {
  for (const number_cases::Case& c : number_cases::kCases) {
    SCOPED_TRACE("text \"" + std::string(c.text) + "\"");
    double value = kUntouched;
    const int32_t status = dorvel_read_number(c.text.data(), c.text.size(), FlagsOf(c), &value);
    if (c.fault != number_cases::kNone) {
      EXPECT_EQ(status, DORVEL_STATUS_UNREADABLE_FIELD);
      EXPECT_EQ(value, kUntouched);
      continue;
    }
    ASSERT_EQ(status, DORVEL_OK);
    const double expected = std::strtod(c.same_as, nullptr);
    EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << value << " != " << expected;
  }
}

TEST(ReadNumber, ReadsLengthBytesNotUpToANul) {
  const char cell[] = "0.95;1000";
  double value = 0;
  ASSERT_EQ(dorvel_read_number(cell, 4, 0, &value), DORVEL_OK);
  EXPECT_EQ(value, 0.95);
  ASSERT_EQ(dorvel_read_number(cell + 5, 4, 0, &value), DORVEL_OK);
  EXPECT_EQ(value, 1000.0);
  EXPECT_EQ(dorvel_read_number(nullptr, 0, 0, &value), DORVEL_STATUS_UNREADABLE_FIELD);
}

TEST(ReadNumber, RefusesANullResultAndUnknownFlags) {
  double value = kUntouched;
  EXPECT_EQ(dorvel_read_number("1", 1, 0, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(dorvel_read_number(nullptr, 3, 0, &value), DORVEL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(dorvel_read_number("1", 1, 64, &value), DORVEL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(value, kUntouched);
}

TEST(ReadNumber, GivesTheSameBitsInEveryRoundingMode) {
  // 0.1 and 95.5% lie between two doubles: rounded upwards they would
  // read as the upper one.
  const double nearest_tenth = std::strtod("0.1", nullptr);
  const double nearest_percent = std::strtod("0.955", nullptr);
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  double tenth = 0, percent = 0;
  const int32_t tenth_status = dorvel_read_number("0.1", 3, 0, &tenth);
  const int32_t percent_status = dorvel_read_number("95.5%", 5, DORVEL_READ_PERCENT_SIGN, &percent);
  const int mode = std::fegetround();
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(mode, FE_UPWARD);  // the caller's mode given back
  EXPECT_EQ(tenth_status, DORVEL_OK);
  EXPECT_EQ(percent_status, DORVEL_OK);
  EXPECT_EQ(tenth, nearest_tenth);
  EXPECT_EQ(percent, nearest_percent);
}

}  // namespace
}  // namespace read_number_test
