#include "hints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef DORVEL_TEXT_HAVE_DOUBLE_TO_CHARS
#include <charconv>
#include <system_error>
#endif

namespace dorvel_internal::text {
namespace {

constexpr const char* kFraction = "the target accuracy is a fraction between 0 and 1: ";

#ifdef DORVEL_TEXT_HAVE_DOUBLE_TO_CHARS

// The shortest text that reads back as the value: std::to_chars's choice,
// or with `fixed` its shortest text without an exponent.
std::string ShortestText(double value, bool fixed) {
  char text[400];  // the fixed form of the largest double takes 309 digits
  const std::to_chars_result end =
      fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
            : std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ec == std::errc() ? end.ptr : text);
}

#else

// The same texts through snprintf, for a C++ library without a double
// to_chars (emscripten's): the fewest significant digits that read back,
// written as "%f" and as "%e", the shorter taken and "%f" on a tie, as
// to_chars chooses.
std::string ShortestText(double value, bool fixed) {
  char text[400];
  if (!std::isfinite(value)) {
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
  const std::string scientific = text;
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  const std::string plain = text;
  return fixed || plain.size() <= scientific.size() ? plain : scientific;
}

#endif

}  // namespace

std::string ShownNumber(double value) {
  return ShortestText(value, false);
}

bool LooksLikePercentage(double accuracy) {
  return accuracy > 1.0 && accuracy <= 100.0;
}

std::string PercentAsFraction(double percent) {
  std::string digits = ShortestText(percent, true);
  std::string sign;
  if (!digits.empty() && digits.front() == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  std::size_t point = digits.find('.');
  if (point == std::string::npos) point = digits.size();
  std::string whole = digits.substr(0, point);
  std::string fraction = point < digits.size() ? digits.substr(point + 1) : "";
  // Two digits from the whole part move behind the point.
  whole.insert(0, whole.size() < 2 ? 2 - whole.size() : 0, '0');
  fraction.insert(0, whole, whole.size() - 2, 2);
  whole.erase(whole.size() - 2);
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  if (whole.empty()) whole = "0";
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return sign + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string TargetAboveOneHint(double target) {
  if (LooksLikePercentage(target)) {
    return kFraction + ShownNumber(target) + "% is " + PercentAsFraction(target);
  }
  return kFraction + ShownNumber(target) + " is above 1";
}

std::string PercentScaleHint(double accuracy) {
  const std::string shown = ShownNumber(accuracy);
  return shown + " looks like a percentage: " + shown + "% or --percent";
}

namespace {

// Digits in groups of three after a first group of one to three, the mark
// between them (1,000 or 12.500.000): as likely a thousands separator as a
// decimal mark.
bool LooksGrouped(std::string_view text, char mark) {
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t first = text.find(mark);
  if (first == 0 || first > 3 || first == std::string_view::npos || text[0] == '0') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool at_mark = i >= first && (i - first) % 4 == 0;
    if (at_mark ? text[i] != mark : (text[i] < '0' || text[i] > '9')) return false;
  }
  return (text.size() - first) % 4 == 0;
}

}  // namespace

// The text with the other decimal mark in place of each of its own.
std::string WithOtherMark(NumberFault fault, std::string_view text) {
  const bool to_point = fault == NumberFault::kComma;
  std::string fixed(TrimBlanks(text));
  std::replace(fixed.begin(), fixed.end(), to_point ? ',' : '.', to_point ? '.' : ',');
  return fixed;
}

bool MarkFixLooksLikePercentage(NumberFault fault, std::string_view text) {
  if (fault != NumberFault::kComma && fault != NumberFault::kPoint) return false;
  double value = 0.0;
  const NumberOptions options{.decimal_comma = fault == NumberFault::kPoint};
  return ReadNumberText(WithOtherMark(fault, text), options, &value) == NumberFault::kNone &&
         LooksLikePercentage(value);
}

std::string DecimalMarkHint(NumberFault fault, std::string_view text, bool accuracy) {
  if (fault != NumberFault::kComma && fault != NumberFault::kPoint) return "";
  const bool to_point = fault == NumberFault::kComma;
  const std::string fixed = WithOtherMark(fault, text);
  const std::string decimals = to_point ? "decimals take a point" : "decimals take a comma here";
  if (accuracy && MarkFixLooksLikePercentage(fault, text)) {
    double percent = 0.0;
    ReadNumberText(fixed, {.decimal_comma = !to_point}, &percent);
    std::string fraction = PercentAsFraction(percent);
    if (!to_point) std::replace(fraction.begin(), fraction.end(), '.', ',');
    return decimals + ", and an accuracy is a fraction: " + fraction + " (or " + fixed + "%)";
  }
  const std::string mark_hint = decimals + " (" + fixed + ")";
  if (!LooksGrouped(std::string(TrimBlanks(text)), to_point ? ',' : '.')) return mark_hint;
  std::string whole(TrimBlanks(text));  // the number without its thousands separators
  std::erase(whole, to_point ? ',' : '.');
  return "thousands take no separator (" + whole + "), " + mark_hint;
}

}  // namespace dorvel_internal::text
