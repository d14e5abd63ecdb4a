// Numbers and elements as the picture writes them.
#pragma once

#include <string>
#include <vector>

namespace dorvel_internal::plot {

std::string Fixed(double value, int decimals);
// A number in the picture's coordinates.
std::string At(double value);
// A number as a label: up to six significant digits, no trailing zeros.
std::string Short(double value);
// A count as the page writes one: up to a billion with six significant
// digits and its thousands separated ("123,457,000"); beyond, as a power
// of ten ("2 × 10⁹").
std::string Count(double value);
// Text for an element's content: the characters XML reserves there, escaped
// (the picture's attributes hold only its own numbers and names).
std::string Escaped(const std::string& text);
std::string Text(double x, double y, const std::string& attributes, const std::string& text);
std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes);
// An approximate width of text in px at this font size (the picture's
// sans-serif: about 0.6 em a character, digits included).
double TextWidth(const std::string& text, double font_size);

// Text broken into lines that fit `width` px at this size, at blanks (a
// word longer than the width keeps a line of its own).
std::vector<std::string> WrappedText(const std::string& text, double width, double font_size);

}  // namespace dorvel_internal::plot
