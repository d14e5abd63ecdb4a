#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {

bool ReadNumber(std::string_view text, double* value) {
  return ReadNumberText(text, {}, value) == NumberFault::kNone;
}

bool ReadAccuracy(std::string_view text, double* value) {
  return ReadNumberText(text, {.percent_sign = true}, value) == NumberFault::kNone;
}

#ifdef DORVEL_TEXT_HAVE_DOUBLE_TO_CHARS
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
#else
// Where the C++ library has no double to_chars (emscripten 3.1's libc++):
// printf's digits, the shortest "%.*g" that reads back for the exact form.
void AppendNumber(std::string& out, double value, bool exact) {
  char text[512];
  int length = std::snprintf(text, sizeof text, "%.6f", value);
  for (int digits = 1; exact && digits <= 17; ++digits) {
    length = std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::isnan(value) || std::strtod(text, nullptr) == value) break;
  }
  out.append(text, static_cast<std::size_t>(length));
}
#endif

}  // namespace cli
