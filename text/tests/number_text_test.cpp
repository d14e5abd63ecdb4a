// The shared reader against the table of cases, and against strtod itself
// over random and edge texts: the fast path must give strtod's bits.
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "decimal_texts.h"
#include "number_cases.h"

namespace dorvel_internal::text {
namespace {

// Comparing bits tells -0 from 0, which == would not; the edge texts include "-0".
uint64_t Bits(double value) {
  return std::bit_cast<uint64_t>(value);
}

// Spells a NUL as \0, so that a failure message shows where the text has one.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return '"' + shown + '"';
}

TEST(ReadNumberText, GivesEachCaseItsDoubleOrItsFault) {
  for (const number_cases::Case& c : number_cases::kCases) {
    const NumberOptions options{c.percent_sign, c.percent_scale, c.decimal_comma};
    // No case reads as this number, so finding it afterwards shows that a failed read wrote
    // nothing.
    double value = -12345.0;
    const NumberFault fault = ReadNumberText(c.text, options, &value);
    const std::string where = Shown(c.text) + (c.percent_sign ? " %" : "") +
                              (c.percent_scale ? " scale" : "") + (c.decimal_comma ? " ," : "");
    // The table has its own enum, so the two are compared by position: their members must keep the
    // same order.
    ASSERT_EQ(static_cast<int>(fault), static_cast<int>(c.fault)) << where;
    // Leaves before strtod, since same_as is null for every fault.
    if (c.fault != number_cases::kNone) {
      EXPECT_EQ(value, -12345.0) << where << ": written on failure";
      continue;
    }
    const double expected = std::strtod(c.same_as, nullptr);
    // A NaN has many bit patterns, so being one is enough.
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(value)) << where;
    } else {
      EXPECT_EQ(Bits(value), Bits(expected)) << where << " gave " << value;
    }
  }
}

TEST(ReadNumberText, DecimalTextsGiveStrtodsBits) {
  for (const std::string& text : decimal_texts::EdgeAndRandom(200000)) {
    double value = 0.0;
    ASSERT_EQ(ReadNumberText(text, {}, &value), NumberFault::kNone) << text;
    ASSERT_EQ(Bits(value), Bits(std::strtod(text.c_str(), nullptr))) << text;
    ASSERT_EQ(ReadNumberText(text + "%", {.percent_sign = true}, &value), NumberFault::kNone);
    // The expected value is rounded once, from text: "1e23" with a "%" must equal strtod of
    // "1e21", and "0.1" that of "0.1e-2".
    const std::string fraction = decimal_texts::AsFraction(text);
    ASSERT_EQ(Bits(value), Bits(std::strtod(fraction.c_str(), nullptr))) << text << "%";
  }
}

}  // namespace
}  // namespace dorvel_internal::text
