#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cli {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// strtod needs a terminated string; fields are short, so a stack copy
// serves all but absurdly long ones.
bool ConvertWhole(std::string_view text, double* value) {
  char small[64];
  std::string large;
  char* start = small;
  if (text.size() < sizeof small) {
    std::memcpy(small, text.data(), text.size());
    small[text.size()] = '\0';
  } else {
    large.assign(text);
    start = large.data();
  }
  // strtod would skip any white space, line breaks included; only the
  // blanks trimmed above are allowed.
  if (text.empty() || text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')) {
    return false;
  }
  char* end = nullptr;
  const double converted = std::strtod(start, &end);
  if (end != start + text.size()) return false;
  *value = converted;
  return true;
}

}  // namespace

bool ReadNumber(std::string_view text, double* value) {
  return ConvertWhole(TrimBlanks(text), value);
}

bool ReadAccuracy(std::string_view text, double* value) {
  text = TrimBlanks(text);
  if (text.empty() || text.back() != '%') return ConvertWhole(text, value);
  text.remove_suffix(1);

  // [sign] digits [. digits], at least one digit.
  std::string shifted;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    shifted += text.front();
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && fraction.empty()) return false;
  for (const char c : whole) {
    if (!IsDigit(c)) return false;
  }
  for (const char c : fraction) {
    if (!IsDigit(c)) return false;
  }

  // The same digits with the point two places further left.
  const std::string digits = std::string(whole) + std::string(fraction);
  const std::ptrdiff_t new_point = static_cast<std::ptrdiff_t>(whole.size()) - 2;
  if (new_point <= 0) {
    shifted += "0.";
    shifted.append(static_cast<std::size_t>(-new_point), '0');
    shifted += digits;
  } else {
    shifted.append(digits, 0, static_cast<std::size_t>(new_point));
    shifted += '.';
    shifted.append(digits, static_cast<std::size_t>(new_point));
  }
  return ConvertWhole(shifted, value);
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

}  // namespace cli
