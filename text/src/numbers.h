// Numbers as the console dialogue reads and prints them: strtod syntax in
// (through the one reader of number texts that every front end shares),
// "%.6f" out, and the shortest text that reads back to the same double.
#pragma once

#include <string>
#include <string_view>

#include "number_text.h"

namespace dorvel_internal::text {

// A whole field as one number (see ReadNumberText), with no percentage
// and no decimal comma.
bool ReadNumber(std::string_view text, double* value);

// As ReadNumber, and also a percentage ("95%", "95.5 %", "9.55e1%"), which
// gives the very double of the fraction written out ("0.955").
bool ReadAccuracy(std::string_view text, double* value);

// Appends the number as the console program prints it ("%.6f"), or with
// `exact` as the shortest text that reads back to the same double.
void AppendNumber(std::string& out, double value, bool exact);

// Appends a probability (the fit check's p) in six significant digits,
// where six decimals would make 7.4e-21 a bare 0.000000; with `exact`, or
// for a value that is not finite, as AppendNumber.
void AppendProbability(std::string& out, double value, bool exact);

}  // namespace dorvel_internal::text
