#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace dorvel_internal::text {

bool ReadNumber(std::string_view text, double* value) {
  return ReadNumberText(text, {}, value) == NumberFault::kNone;
}

bool ReadAccuracy(std::string_view text, double* value) {
  return ReadNumberText(text, {.percent_sign = true}, value) == NumberFault::kNone;
}

void AppendNumber(std::string& out, double value, bool exact) {
  char text[512];  // "%.6f" of the largest double needs 316
  int length;
  if (exact) {
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    length = static_cast<int>(r.ptr - text);
  } else if (std::isfinite(value)) {
    // The digits of "%.6f" (to_chars rounds as printf does), at about half
    // the cost of snprintf, which dominated the table's formatting.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    length = static_cast<int>(r.ptr - text);
  } else {
    // Infinity and NaN as the C library prints them, like the console program.
    length = std::snprintf(text, sizeof text, "%.6f", value);
  }
  out.append(text, static_cast<std::size_t>(length));
}

void AppendProbability(std::string& out, double value, bool exact) {
  if (exact || !std::isfinite(value)) return AppendNumber(out, value, exact);
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%.6g", value);
  out.append(text, static_cast<std::size_t>(length));
}

}  // namespace dorvel_internal::text
