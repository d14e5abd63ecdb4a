// A text to its double, exactly as the C library's strtod converts it.
#pragma once

#include <string_view>

namespace dorvel_internal::text {

// A decimal number already checked to be one: [+|-] digits [. digits]
// [e [+|-] digits]. std::from_chars where the C++ library has a correct
// one for doubles (it gives strtod's bits in about a third of the time),
// strtod where it does not and for results out of the double's range.
bool ConvertDecimal(std::string_view text, double* value);

// strtod over the whole text: false when it leaves any of it, or the text
// holds a NUL.
bool ConvertWithStrtod(std::string_view text, double* value);

}  // namespace dorvel_internal::text
