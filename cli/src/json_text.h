// The pieces of the one-line JSON records that solve and estimate print.
#pragma once

#include <string>

namespace cli {

// The number as AppendNumber writes it; JSON has no infinity or NaN, so
// those are null.
void AppendJsonNumber(std::string& out, double value, bool exact);

// A quoted string with its quotes and backslashes escaped.
void AppendJsonString(std::string& out, const char* text);

}  // namespace cli
