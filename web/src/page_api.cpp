// What the page calls in the module: reading a field's text as the console
// program reads a number, the solve, the model for the plot, judgement
// counts with their estimate, and the fixed-decimal text of a result. Parsing and formatting stay
// in C so that the page shows the console program's digits: strtod and printf's "%.6f" are the C
// library's here too, where JavaScript's own conversions differ in corner cases.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dorvel/dorvel.h"

#define PAGE_API extern "C" __attribute__((used, visibility("default")))

namespace {

// What dorvel_parse_field says of a field's text.
enum FieldStatus : int32_t {
  kFieldNumber = 0,      // a number, available from dorvel_parsed_value
  kFieldEmpty = 1,       // nothing but blanks
  kFieldNotANumber = 2,  // text that strtod does not read whole
  kFieldTooLong = 3,     // more text than the buffer holds (the page checks)
};

// The page writes a field's UTF-8 text here (stringToUTF8) before parsing
// it, and reports a text that does not fit (with its terminating zero) as
// too long rather than hand over a cut number.
constexpr std::size_t kTextBytes = 1024;
char text_buffer[kTextBytes];

double parsed_value = 0.0;
double solved_x = 0.0;
// The doubles of the last counts, estimate or bound call, read back one by
// one with dorvel_page_result: a call writes them only when its status is 0.
double page_results[3];

// Wide enough for "%.6f" of the largest double: 309 digits, a sign, the
// point and six decimals.
char fixed_buffer[330];

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// strtod over [begin, end): true when it reads all of it.
bool ReadWhole(const char* begin, const char* end, double* value) {
  if (begin == end) return false;
  char* stop = nullptr;
  *value = std::strtod(begin, &stop);
  return stop == end;
}

bool IsHexadecimal(const char* begin) {
  if (*begin == '+' || *begin == '-') ++begin;
  return begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X');
}

// A decimal percentage, [begin, end) already read whole by strtod: the same digits with the decimal
// point two places further left, written as an exponent two lower, so that strtod rounds the exact
// value once. Dividing by 100 would round a second time.
bool ReadDecimalPercentage(const char* begin, const char* end, double* value) {
  const char* exponent_mark = begin;
  while (exponent_mark != end && *exponent_mark != 'e' && *exponent_mark != 'E') ++exponent_mark;
  long exponent = 0;
  if (exponent_mark != end) {
    // strtod has read it already; here it is only lowered. One beyond
    // long's range saturates, and with a mantissa that fits the buffer the
    // number is 0 either way.
    exponent = std::strtol(exponent_mark + 1, nullptr, 10);
    if (exponent == LONG_MIN) exponent = LONG_MIN + 2;
  }
  char shifted[kTextBytes + 32];
  const int written = std::snprintf(shifted, sizeof shifted, "%.*se%ld",
                                    static_cast<int>(exponent_mark - begin), begin, exponent - 2);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof shifted) return false;
  return ReadWhole(shifted, shifted + written, value);
}

// Keeps a call's doubles for dorvel_page_result when its status is 0.
int32_t Keep(int32_t status, double first, double second = 0.0, double third = 0.0) {
  if (status == DORVEL_OK) {
    page_results[0] = first;
    page_results[1] = second;
    page_results[2] = third;
  }
  return status;
}

}  // namespace

PAGE_API char* dorvel_text_buffer(void) {
  return text_buffer;
}

PAGE_API int32_t dorvel_text_capacity(void) {
  return static_cast<int32_t>(kTextBytes);
}

// Reads the text in the text buffer as one number: blanks around it are
// allowed, anything else that strtod leaves over is not. With
// allow_percent, a trailing "%" makes it a percentage (95% is 0.95).
PAGE_API int32_t dorvel_parse_field(int32_t allow_percent) {
  text_buffer[kTextBytes - 1] = '\0';
  const char* begin = text_buffer;
  const char* end = text_buffer + std::strlen(text_buffer);
  while (begin != end && IsBlank(*begin)) ++begin;
  while (end != begin && IsBlank(end[-1])) --end;
  if (begin == end) return kFieldEmpty;

  double value = 0.0;
  if (allow_percent && end[-1] == '%') {
    --end;
    while (end != begin && IsBlank(end[-1])) --end;
    if (!ReadWhole(begin, end, &value)) return kFieldNotANumber;
    // Infinity and NaN are their own percentage; a hexadecimal number has
    // no decimal point to move, and is divided (exact unless it has more
    // digits than a double holds).
    if (IsHexadecimal(begin)) {
      value /= 100.0;
    } else if (std::isfinite(value) && !ReadDecimalPercentage(begin, end, &value)) {
      return kFieldNotANumber;
    }
  } else if (!ReadWhole(begin, end, &value)) {
    return kFieldNotANumber;
  }
  parsed_value = value;
  return kFieldNumber;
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

// printf's "%.*f" of the value, decimals from 0 to 6: six as the console
// program prints it, two for the page's main figure.
PAGE_API const char* dorvel_fixed(double value, int32_t decimals) {
  if (decimals < 0 || decimals > 6) decimals = 6;
  std::snprintf(fixed_buffer, sizeof fixed_buffer, "%.*f", static_cast<int>(decimals), value);
  return fixed_buffer;
}

PAGE_API const char* dorvel_fixed6(double value) {
  return dorvel_fixed(value, 6);
}

PAGE_API double dorvel_page_result(int32_t index) {
  return index >= 0 && index < 3 ? page_results[index] : std::nan("");
}

// Results: the accuracy, the circles.
PAGE_API int32_t dorvel_counts_for_page(double n300, double n100, double n50, double nmiss) {
  double accuracy = 0.0, circles = 0.0;
  const int32_t status = dorvel_counts_accuracy(n300, n100, n50, nmiss, &accuracy, &circles);
  return Keep(status, accuracy, circles);
}

// Results: the estimated deviation, the low and the high end of its range.
PAGE_API int32_t dorvel_estimate_for_page(double n300, double n100, double n50, double nmiss,
                                          double w300, double w100, double w50,
                                          int32_t count_misses) {
  double deviation = 0.0, low = 0.0, high = 0.0;
  const int32_t status = dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50, count_misses,
                                         &deviation, &low, &high);
  return Keep(status, deviation, low, high);
}

// Result: the deviation at which the model's upper limit meets the target.
PAGE_API int32_t dorvel_bound_for_page(double accuracy, double circles, double w300, double w100,
                                       double w50) {
  double deviation = 0.0;
  return Keep(dorvel_bound(accuracy, circles, w300, w100, w50, &deviation), deviation);
}
