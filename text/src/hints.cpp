#include "hints.h"

#include <charconv>
#include <system_error>

namespace dorvel_text {
namespace {

constexpr const char* kFraction = "the target accuracy is a fraction between 0 and 1: ";

// The shortest text of the value in fixed notation (no exponent).
std::string FixedText(double value) {
  char text[400];  // the fixed form of the largest double takes 309 digits
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, end.ec == std::errc() ? end.ptr : text);
}

}  // namespace

std::string ShownNumber(double value) {
  char text[32];  // the shortest form of any double takes at most 24 characters
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end.ptr);
}

bool LooksLikePercentage(double accuracy) {
  return accuracy > 1.0 && accuracy <= 100.0;
}

std::string PercentAsFraction(double percent) {
  std::string digits = FixedText(percent);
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

std::string DecimalMarkHint(NumberFault fault, std::string_view text) {
  if (fault != NumberFault::kComma && fault != NumberFault::kPoint) return "";
  const bool to_point = fault == NumberFault::kComma;
  std::string fixed(TrimBlanks(text));
  for (char& c : fixed) {
    if (c == (to_point ? ',' : '.')) c = to_point ? '.' : ',';
  }
  return (to_point ? "decimals take a point (" : "decimals take a comma here (") + fixed + ")";
}

}  // namespace dorvel_text
