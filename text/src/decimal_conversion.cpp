#include "decimal_conversion.h"

#include <cstdlib>
#include <string>

#ifdef DORVEL_TEXT_HAVE_DOUBLE_FROM_CHARS
#include <charconv>
#include <system_error>
#endif

namespace dorvel_internal::text {

bool ConvertWithStrtod(std::string_view text, double* value) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return false;
  // strtod needs a terminated string.
  const std::string terminated(text);
  const char* start = terminated.c_str();
  char* end = nullptr;
  const double converted = std::strtod(start, &end);
  if (end != start + text.size()) return false;
  *value = converted;
  return true;
}

bool ConvertDecimal(std::string_view text, double* value) {
#ifdef DORVEL_TEXT_HAVE_DOUBLE_FROM_CHARS
  // from_chars takes no "+"; strtod's overflow to infinity and underflow
  // to zero or a subnormal are strtod's to decide.
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double converted = 0.0;
  const std::from_chars_result result =
      std::from_chars(digits.data(), digits.data() + digits.size(), converted);
  if (result.ec == std::errc() && result.ptr == digits.data() + digits.size()) {
    *value = converted;
    return true;
  }
  if (result.ec != std::errc::result_out_of_range) return false;
#endif
  return ConvertWithStrtod(text, value);
}

}  // namespace dorvel_internal::text
