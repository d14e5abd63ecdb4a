// What the page alone calls in the module, beside the library's calls that
// it shares with the npm module (library_api.cpp): reading a field's text
// with the reader of number texts that dorvel-cli shares, the hints, and
// the fixed-decimal text of a result. Parsing and formatting stay in C++ so
// that the page shows the console program's digits: strtod and printf's
// "%.*f" are the C library's here too, where JavaScript's own conversions
// differ in corner cases.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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
// Wide enough for "%.6f" of the largest double: 309 digits, a sign, the
// point and six decimals.
char fixed_buffer[330];

}  // namespace

PAGE_API char* dorvel_text_buffer(void) {
  return text_buffer;
}

PAGE_API int32_t dorvel_text_capacity(void) {
  return static_cast<int32_t>(kTextBytes);
}

// Reads the `length` bytes in the text buffer as one number, as every
// front end reads one (dorvel_internal::text::ReadNumberText). With allow_percent, a
// trailing "%" makes it a percentage (95% is 0.95).
PAGE_API int32_t dorvel_parse_field(int32_t length, int32_t allow_percent) {
  parsed_hint.clear();
  if (length < 0 || static_cast<std::size_t>(length) >= kTextBytes) return kFieldTooLong;
  const std::string_view text(text_buffer, static_cast<std::size_t>(length));
  double value = 0.0;
  const dorvel_internal::text::NumberFault fault =
      dorvel_internal::text::ReadNumberText(text, {.percent_sign = allow_percent != 0}, &value);
  switch (fault) {
    case dorvel_internal::text::NumberFault::kNone:
      parsed_value = value;
      return kFieldNumber;
    case dorvel_internal::text::NumberFault::kEmpty:
      return kFieldEmpty;
    case dorvel_internal::text::NumberFault::kComma:
      // The accuracy field (the one that takes a "%") is told the value
      // that works: "95,5" is 0.955, not 95.5, which is above 1.
      parsed_hint = dorvel_internal::text::DecimalMarkHint(fault, text, allow_percent != 0);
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
  target_hint = dorvel_internal::text::TargetAboveOneHint(target);
  return target_hint.c_str();
}

PAGE_API double dorvel_parsed_value(void) {
  return parsed_value;
}

// printf's "%.*f" of the value, decimals from 0 to 6: six as the console
// program prints it, two for the page's main figure.
PAGE_API const char* dorvel_fixed(double value, int32_t decimals) {
  if (decimals < 0 || decimals > 6) decimals = 6;
  std::snprintf(fixed_buffer, sizeof fixed_buffer, "%.*f", static_cast<int>(decimals), value);
  return fixed_buffer;
}
