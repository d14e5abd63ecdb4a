// What the page calls in the module: reading a field's text with the
// reader of number texts that dorvel-cli shares, the hints, the solve, the
// model for the plot, and the six-decimal text of a result. Parsing and
// formatting stay in C++ so that the page shows the console program's
// digits: strtod and printf's "%.6f" are the C library's here too, where
// JavaScript's own conversions differ in corner cases.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "dorvel/dorvel.h"
#include "hints.h"
#include "number_text.h"

#define PAGE_API extern "C" __attribute__((used, visibility("default")))

namespace {

// What dorvel_parse_field says of a field's text.
enum FieldStatus : int32_t {
  kFieldNumber = 0,      // a number, available from dorvel_parsed_value
  kFieldEmpty = 1,       // nothing but blanks
  kFieldNotANumber = 2,  // anything but one number (a NUL included)
  kFieldTooLong = 3,     // more text than the buffer holds (the page checks)
  kFieldComma = 4,       // a number but for a decimal comma: dorvel_parsed_hint says so
};

// The page writes a field's UTF-8 text here (stringToUTF8) and passes its
// length: the text is read by its length, not up to a NUL, so that a NUL in
// it makes it unreadable instead of ending it early.
constexpr std::size_t kTextBytes = 1024;
char text_buffer[kTextBytes];

double parsed_value = 0.0;
std::string parsed_hint;
std::string target_hint;
double solved_x = 0.0;

// Wide enough for "%.6f" of the largest double: 309 digits, a sign, the
// point and six decimals.
char fixed6_buffer[330];

}  // namespace

PAGE_API char* dorvel_text_buffer(void) {
  return text_buffer;
}

PAGE_API int32_t dorvel_text_capacity(void) {
  return static_cast<int32_t>(kTextBytes);
}

// Reads the `length` bytes in the text buffer as one number, as every
// front end reads one (dorvel_text::ReadNumberText). With allow_percent, a
// trailing "%" makes it a percentage (95% is 0.95).
PAGE_API int32_t dorvel_parse_field(int32_t length, int32_t allow_percent) {
  parsed_hint.clear();
  if (length < 0 || static_cast<std::size_t>(length) >= kTextBytes) return kFieldTooLong;
  const std::string_view text(text_buffer, static_cast<std::size_t>(length));
  double value = 0.0;
  const dorvel_text::NumberFault fault =
      dorvel_text::ReadNumberText(text, {.percent_sign = allow_percent != 0}, &value);
  switch (fault) {
    case dorvel_text::NumberFault::kNone:
      parsed_value = value;
      return kFieldNumber;
    case dorvel_text::NumberFault::kEmpty:
      return kFieldEmpty;
    case dorvel_text::NumberFault::kComma:
      parsed_hint = dorvel_text::DecimalMarkHint(fault, text);
      return kFieldComma;
    default:
      return kFieldNotANumber;
  }
}

// What the last field that failed on its decimal mark should have been:
// "decimals take a point (0.95)".
PAGE_API const char* dorvel_parsed_hint(void) {
  return parsed_hint.c_str();
}

// The hint for a target above 1, as the console program and dorvel-cli
// give it: "the target accuracy is a fraction between 0 and 1: 95% is 0.95".
PAGE_API const char* dorvel_target_hint(double target) {
  target_hint = dorvel_text::TargetAboveOneHint(target);
  return target_hint.c_str();
}

PAGE_API double dorvel_parsed_value(void) {
  return parsed_value;
}

// dorvel_solve with its x kept for dorvel_solved_x, which is written only
// when the status is 0.
PAGE_API int32_t dorvel_solve_for_page(double accuracy, double circles, double w300, double w100,
                                       double w50) {
  return dorvel_solve(accuracy, circles, w300, w100, w50, &solved_x);
}

PAGE_API double dorvel_solved_x(void) {
  return solved_x;
}

// The model at x for the plot, NaN when it gives no figure.
PAGE_API double dorvel_accuracy_or_nan(double x, double circles, double w300, double w100,
                                       double w50) {
  double accuracy = 0.0;
  if (dorvel_accuracy(x, circles, w300, w100, w50, &accuracy) != DORVEL_OK) return std::nan("");
  return accuracy;
}

// printf's "%.6f" of the value, as the console program prints it.
PAGE_API const char* dorvel_fixed6(double value) {
  std::snprintf(fixed6_buffer, sizeof fixed6_buffer, "%.6f", value);
  return fixed6_buffer;
}
