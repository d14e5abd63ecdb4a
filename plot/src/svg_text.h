// Numbers and elements as the picture writes them.
#pragma once

#include <string>

namespace dorvel_plot {

std::string Fixed(double value, int decimals);
// A number in the picture's coordinates.
std::string At(double value);
// A number as a label: up to six significant digits, no trailing zeros.
std::string Short(double value);
// Up to a billion with its thousands separated by commas ("1,000"), as the
// page writes counts; beyond, as Short.
std::string Count(double value);
// Text for an element's content: the characters XML reserves there, escaped
// (the picture's attributes hold only its own numbers and names).
std::string Escaped(const std::string& text);
std::string Text(double x, double y, const std::string& attributes, const std::string& text);
std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes);
// An approximate width of text in px at this font size (the picture's
// sans-serif: about 0.58 em a character, digits included).
double TextWidth(const std::string& text, double font_size);

}  // namespace dorvel_plot
