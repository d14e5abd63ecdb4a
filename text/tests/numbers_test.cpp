// Numbers read as the dialogue reads them, and percentages that give the
// very double of the fraction written out.
#include "numbers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "number_cases.h"

namespace dorvel_internal::text {
namespace {

uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

TEST(ReadAccuracy, PercentGivesTheBitsOfTheFractionWrittenOut) {
  const struct {
    const char* percent;
    const char* fraction;
  } cases[] = {
      {"95%", "0.95"},
      {"95.5%", "0.955"},
      {"5%", "0.05"},
      {".5%", "0.005"},
      {"100%", "1.00"},
      {"0%", "0"},
      {"-5%", "-0.05"},
      {"+99.99%", "0.9999"},
      {"7.%", "0.07"},
      {" 95% ", "0.95"},
      {"123.456%", "1.23456"},
      // Dividing by 100 would round twice and miss this one's bits.
      {"97.3294916953%", "0.973294916953"},
  };
  for (const auto& c : cases) {
    double value = 0;
    ASSERT_TRUE(ReadAccuracy(c.percent, &value)) << c.percent;
    EXPECT_EQ(Bits(value), Bits(std::strtod(c.fraction, nullptr))) << c.percent;
  }
}

TEST(ReadNumber, TakesStrtodSyntaxAndOnlyAWholeNumber) {
  const struct {
    const char* text;
    double value;
  } read[] = {{"0.95", 0.95}, {"95e-2", 0.95}, {"0x1.e666666666666p-1", 0.95},
              {"+130", 130},  {" 30\t", 30},   {"1e3", 1000},
              {"-2.5", -2.5}};
  for (const auto& c : read) {
    double value = 0;
    ASSERT_TRUE(ReadNumber(c.text, &value)) << c.text;
    EXPECT_EQ(Bits(value), Bits(c.value)) << c.text;
  }
  double value = 0;
  ASSERT_TRUE(ReadNumber("Infinity", &value));
  EXPECT_TRUE(std::isinf(value));
  ASSERT_TRUE(ReadNumber("nan", &value));
  EXPECT_TRUE(std::isnan(value));

  for (const char* text : {"", " ", "abc", "-", "0.95x", "1,5", "95%", "0x"}) {
    EXPECT_FALSE(ReadNumber(text, &value)) << '"' << text << '"';
  }
  for (const char* text : {"%", "95%%", "-%", "9 5%", "95%5"}) {
    EXPECT_FALSE(ReadAccuracy(text, &value)) << '"' << text << '"';
  }
}

// The table that every front end's reader is checked against, as the
// arguments and the table's fields read it.
TEST(ReadAccuracy, ReadsTheSharedCasesAsEveryFrontEndDoes) {
  for (const number_cases::Case& c : number_cases::kCases) {
    if (c.percent_scale || c.decimal_comma) continue;
    double value = 0;
    const bool read = c.percent_sign ? ReadAccuracy(c.text, &value) : ReadNumber(c.text, &value);
    ASSERT_EQ(read, c.fault == number_cases::kNone) << '"' << c.text << '"';
    if (!read) continue;
    const double expected = std::strtod(c.same_as, nullptr);
    EXPECT_TRUE(std::isnan(expected) ? std::isnan(value) : Bits(value) == Bits(expected))
        << '"' << c.text << '"';
  }
}

TEST(AppendNumber, SixDecimalsOrTheShortestExactText) {
  std::string text;
  AppendNumber(text, 0.05583960591663185, false);
  text += ' ';
  AppendNumber(text, 0.05583960591663185, true);
  text += ' ';
  AppendNumber(text, 1e23, true);
  text += ' ';
  AppendNumber(text, 1.0 / 0.0, false);
  EXPECT_EQ(text, "0.055840 0.05583960591663185 1e+23 inf");

  // The shortest text reads back to the same double.
  for (const double value : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, 17.90843584198988}) {
    std::string exact;
    AppendNumber(exact, value, true);
    EXPECT_EQ(Bits(std::strtod(exact.c_str(), nullptr)), Bits(value)) << exact;
  }
}

// The six decimals are printf's "%.6f" for every finite double: ties at
// the seventh decimal (odd multiples of 1/128), tiny and huge values, and
// random bit patterns.
TEST(AppendNumber, SixDecimalsAreThoseOfPrintf) {
  std::vector<double> values = {0.0,       -0.0,          5e-324, 1.7976931348623157e308,
                                0.9999995, 999999.9999995};
  for (int m = 1; m < 20000; m += 2) {
    values.push_back(m / 128.0);
    values.push_back(-m / 128.0);
  }
  std::mt19937_64 random(13);
  while (values.size() < 200000) {
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  char expected[512];
  for (const double value : values) {
    std::snprintf(expected, sizeof expected, "%.6f", value);
    std::string got;
    AppendNumber(got, value, false);
    ASSERT_EQ(got, expected) << std::hexfloat << value;
  }
}

}  // namespace
}  // namespace dorvel_internal::text
