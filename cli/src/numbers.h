// Numbers as the console dialogue reads and prints them: strtod syntax in,
// "%.6f" out, and the shortest text that reads back to the same double.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// The text without the blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

// Reads a whole field as strtod reads a number (decimal, hexadecimal,
// inf, infinity, nan), with blanks and tabs allowed around it. False when
// the text is empty or anything but one number.
bool ReadNumber(std::string_view text, double* value);

// As ReadNumber, and also a percentage written in decimals ("95%", "95.5%",
// ".5%"): the decimal point is moved two places left in the text before
// the conversion, so that "95.5%" gives the very double of "0.955".
bool ReadAccuracy(std::string_view text, double* value);

// Appends the number as the console program prints it ("%.6f"), or with
// `exact` as the shortest text that reads back to the same double.
void AppendNumber(std::string& out, double value, bool exact);

}  // namespace cli
