// The one reader of number texts that every front end shares: a field or
// an argument read as strtod reads a number, with blanks around it,
// percentages, and decimal commas when asked.
#pragma once

#include <string_view>

namespace dorvel_internal::text {

// How a text is read.
struct NumberOptions {
  // A trailing "%" (a blank before it allowed) makes it a percentage.
  bool percent_sign = false;
  // The number is written from 0 to 100, with or without its "%".
  bool percent_scale = false;
  // The decimal mark is a comma (0,955); a point is then not one.
  bool decimal_comma = false;
};

// Why a text is not a number.
enum class NumberFault {
  kNone = 0,
  kEmpty,       // nothing but blanks
  kNotANumber,  // anything but one number
  kComma,       // would be a number with a point where it has a comma (0,955)
  kPoint,       // with decimal commas: would be one with a comma for its point
};

// The blanks that may stand around a number: space, tab, and the line
// breaks (\n, \v, \f, \r).
bool IsBlank(char c);

// The text without the blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// Reads the whole text as one number: decimal, hexadecimal, inf, infinity
// or nan as strtod reads them, with the same double. A percentage moves
// the decimal point in the text, so that "95.5%" gives the very double of
// "0.955". A NUL or any other text beside the number makes it unreadable.
// *value is written only when the result is kNone.
NumberFault ReadNumberText(std::string_view text, const NumberOptions& options, double* value);

}  // namespace dorvel_internal::text
