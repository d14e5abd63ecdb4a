// The hints' words and ranges, and the escaping of user text.
#include "hints.h"

#include <gtest/gtest.h>

#include "escape.h"

namespace dorvel_internal::text {
namespace {

// The range is open at 1 and closed at 100, and the cases sit on its edges: 1.0000000000000002 is
// the next double above 1 and reads as a percentage, while 100.00000000000001, the next above 100,
// is only called above 1.
TEST(Hints, ATargetFromAbove1To100ReadsAsAPercentage) {
  const struct {
    double target;
    const char* hint;
  } cases[] = {
      {95, "95% is 0.95"},
      {95.5, "95.5% is 0.955"},
      {1.5, "1.5% is 0.015"},
      {100, "100% is 1"},
      {10, "10% is 0.1"},
      {97.3294916953, "97.3294916953% is 0.973294916953"},
      {1.0000000000000002, "1.0000000000000002% is 0.010000000000000002"},
      {100.00000000000001, "100.00000000000001 is above 1"},
      {150, "150 is above 1"},
      {1e300, "1e+300 is above 1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TargetAboveOneHint(c.target),
              std::string("the target accuracy is a fraction between 0 and 1: ") + c.hint);
  }
  // Exactly 1 is a valid fraction, full accuracy, so it must not be taken for 1%.
  EXPECT_FALSE(LooksLikePercentage(1.0));
  EXPECT_EQ(PercentScaleHint(95.5), "95.5 looks like a percentage: 95.5% or --percent");
}

// The hint's fraction must be the number that the reader gives for the same percentage: 95.5 is
// shown as "95.5", read with its "%" as 0.955, and compared by exact equality with strtod of the
// hint's text. A fraction got by dividing by 100 could miss by a rounding, as 80.02 would.
TEST(Hints, TheFractionTextReadsAsThePercentageDoes) {
  for (const double percent : {95.5, 80.02, 1.5, 3.0, 99.999999, 12.345678901234567}) {
    const std::string fraction = PercentAsFraction(percent);
    double from_percent = 0.0;
    ASSERT_EQ(ReadNumberText(ShownNumber(percent) + "%", {.percent_sign = true}, &from_percent),
              NumberFault::kNone);
    EXPECT_EQ(std::strtod(fraction.c_str(), nullptr), from_percent) << fraction;
  }
}

TEST(Hints, ADecimalMarkFaultShowsTheNumberWithTheOtherMark) {
  // Blanks around the field stay out of the hint.
  EXPECT_EQ(DecimalMarkHint(NumberFault::kComma, " 0,955 "), "decimals take a point (0.955)");
  EXPECT_EQ(DecimalMarkHint(NumberFault::kPoint, "0.955"), "decimals take a comma here (0,955)");
  // A fault that no change of mark would mend gives an empty hint.
  EXPECT_EQ(DecimalMarkHint(NumberFault::kNotANumber, "abc"), "");
  // Digits grouped by threes may be a thousand too: both readings named.
  const struct {
    NumberFault fault;
    const char* text;
    const char* hint;
  } grouped[] = {
      {NumberFault::kComma, "1,000",
       "thousands take no separator (1000), decimals take a point (1.000)"},
      {NumberFault::kComma, "-12,500,000",
       "thousands take no separator (-12500000), decimals take a point (-12.500.000)"},
      {NumberFault::kPoint, " 1.000 ",
       "thousands take no separator (1000), decimals take a comma here (1,000)"},
      {NumberFault::kComma, "0,955", "decimals take a point (0.955)"},
      {NumberFault::kComma, "1,0000", "decimals take a point (1.0000)"},
      {NumberFault::kComma, "1000,000", "decimals take a point (1000.000)"},
      {NumberFault::kComma, "1,000e3", "decimals take a point (1.000e3)"},
      {NumberFault::kPoint, "1.5", "decimals take a comma here (1,5)"},
  };
  // Both readings need one to three leading digits, not a lone 0, then groups of exactly three.
  // Four digits after the mark (1,0000), four before it (1000,000), a leading zero (0,955) or an
  // exponent (1,000e3) leave the decimal reading alone.
  for (const auto& c : grouped) EXPECT_EQ(DecimalMarkHint(c.fault, c.text), c.hint) << c.text;
}

// An accuracy whose other mark would make it a percentage is given as the
// value that then works, not as one that is refused next as above 1.
TEST(Hints, AnAccuracyWithTheWrongMarkIsGivenAsTheValueThatWorks) {
  const struct {
    NumberFault fault;
    const char* text;
    const char* hint;
  } cases[] = {
      {NumberFault::kComma, "95,5",
       "decimals take a point, and an accuracy is a fraction: 0.955 (or 95.5%)"},
      {NumberFault::kPoint, " 95.5 ",
       "decimals take a comma here, and an accuracy is a fraction: 0,955 (or 95,5%)"},
      {NumberFault::kComma, "100,0",
       "decimals take a point, and an accuracy is a fraction: 1 (or 100.0%)"},
      {NumberFault::kComma, "0,955", "decimals take a point (0.955)"},
      {NumberFault::kComma, "95,5%", "decimals take a point (95.5%)"},
      {NumberFault::kComma, "150,5", "decimals take a point (150.5)"},
      {NumberFault::kComma, "1,000",
       "thousands take no separator (1000), decimals take a point (1.000)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalMarkHint(c.fault, c.text, true), c.hint) << c.text;
    EXPECT_EQ(DecimalMarkHint(c.fault, c.text, true) != DecimalMarkHint(c.fault, c.text),
              MarkFixLooksLikePercentage(c.fault, c.text))
        << c.text;
  }
}

TEST(Escape, ShowsEveryByteATerminalWouldHide) {
  EXPECT_EQ(Quoted("0,95\r"), "\"0,95\\r\"");
  EXPECT_EQ(Quoted("a\tb\nc\x01\x7f\x1b[31m"), "\"a\\tb\\nc\\x01\\x7f\\x1b[31m\"");
  // The two bytes of a UTF-8 letter pass through unchanged; only the quotes and the backslash gain
  // a backslash.
  EXPECT_EQ(Quoted("say \"hi\" \\ Zo\xC3\xAB"), "\"say \\\"hi\\\" \\\\ Zo\xC3\xAB\"");
  // The length is given because a view built from the bare literal would end at the NUL.
  EXPECT_EQ(Quoted(std::string_view("a\0b", 3)), "\"a\\x00b\"");
  // Unlike Quoted, Shown leaves backslashes and quotes as they are and escapes just the control
  // byte.
  EXPECT_EQ(Shown("C:\\plays\r.csv \"x\""), "C:\\plays\\r.csv \"x\"");
  std::string ascii;
  // With true as the last argument, bytes beyond ASCII are escaped too, and only the quote
  // character passed in gets a backslash.
  AppendEscaped(&ascii, "\xC3\xA9'\"", '\'', true);
  EXPECT_EQ(ascii, "\\xc3\\xa9\\'\"");
}

}  // namespace
}  // namespace dorvel_internal::text
