// The shared reader against the table of cases, and against strtod itself
// over random and edge texts: the fast path must give strtod's bits.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "number_cases.h"

namespace dorvel_text {
namespace {

uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return '"' + shown + '"';
}

TEST(ReadNumberText, GivesEachCaseItsDoubleOrItsFault) {
  for (const number_cases::Case& c : number_cases::kCases) {
    const NumberOptions options{c.percent_sign, c.percent_scale, c.decimal_comma};
    double value = -12345.0;
    const NumberFault fault = ReadNumberText(c.text, options, &value);
    const std::string where = Shown(c.text) + (c.percent_sign ? " %" : "") +
                              (c.percent_scale ? " scale" : "") + (c.decimal_comma ? " ," : "");
    ASSERT_EQ(static_cast<int>(fault), static_cast<int>(c.fault)) << where;
    if (c.fault != number_cases::kNone) {
      EXPECT_EQ(value, -12345.0) << where << ": written on failure";
      continue;
    }
    const double expected = std::strtod(c.same_as, nullptr);
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(value)) << where;
    } else {
      EXPECT_EQ(Bits(value), Bits(expected)) << where << " gave " << value;
    }
  }
}

// Decimal texts of every shape: up to 40 digits, the point anywhere or
// nowhere, exponents across and beyond the double's range, both signs.
std::string RandomDecimal(std::mt19937_64& random) {
  std::uniform_int_distribution<int> digit(0, 9), count(1, 40), coin(0, 3), exponent(-360, 330);
  std::string digits;
  const int n = count(random);
  for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + digit(random));
  std::string text = coin(random) == 0 ? "-" : coin(random) == 0 ? "+" : "";
  if (coin(random) != 0) {
    const int point = std::uniform_int_distribution<int>(0, n)(random);
    digits.insert(static_cast<std::size_t>(point), 1, '.');
  }
  text += digits;
  if (coin(random) != 0) text += (coin(random) == 0 ? "E" : "e") + std::to_string(exponent(random));
  return text;
}

std::vector<std::string> EdgeTexts() {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.1",
                                    "0.3",
                                    "9007199254740993",
                                    "9007199254740992.5",
                                    "1.7976931348623157e308",
                                    "1.7976931348623158e308",
                                    "1.7976931348623159e308",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    "4.9406564584124654e-324",
                                    "2.2250738585072011e-308",
                                    "2.2250738585072012e-308",
                                    "1e23",
                                    "8.589973e9",
                                    "0.000000000000000000000000000000000000000000001e-280",
                                    "123456789012345678901234567890",
                                    "1e400",
                                    "-1e-400",
                                    "00000000000000000000000.95",
                                    "5e-324",
                                    "1e0000000000000000000001"};
  // A halfway case far past 19 digits: 2^-1074 * 1.5 written out in full.
  texts.push_back(
      "7.4109846876186981626485318930233205854758970392148714663837852375101326"
      "09e-324");
  texts.push_back("1." + std::string(800, '0') + "1");
  texts.push_back("0." + std::string(340, '0') + "5e340");
  return texts;
}

TEST(ReadNumberText, DecimalTextsGiveStrtodsBits) {
  std::mt19937_64 random(20261224);
  std::vector<std::string> texts = EdgeTexts();
  for (int i = 0; i < 200000; ++i) texts.push_back(RandomDecimal(random));
  for (const std::string& text : texts) {
    double value = 0.0;
    ASSERT_EQ(ReadNumberText(text, {}, &value), NumberFault::kNone) << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(Bits(value), Bits(expected)) << text;

    // As a percentage: the exponent two lower, converted by strtod.
    const std::size_t mark = text.find_first_of("eE");
    const long long exponent = mark == std::string::npos ? 0 : std::stoll(text.substr(mark + 1));
    const std::string shifted = text.substr(0, mark) + "e" + std::to_string(exponent - 2);
    ASSERT_EQ(ReadNumberText(text + "%", {.percent_sign = true}, &value), NumberFault::kNone);
    ASSERT_EQ(Bits(value), Bits(std::strtod(shifted.c_str(), nullptr))) << text << "%";
  }
}

}  // namespace
}  // namespace dorvel_text
