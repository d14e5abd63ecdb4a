#include "svg_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dorvel_internal::plot {

std::string Fixed(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string At(double value) {
  return Fixed(value, 1);
}

std::string Short(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string Count(double value) {
  if (!std::isfinite(value)) return Short(value);
  if (std::fabs(value) >= 1e9) {
    // "2 × 10⁹": the mantissa's six significant digits, the exponent raised.
    char text[64];
    std::snprintf(text, sizeof text, "%.5e", value);
    const char* e = std::strchr(text, 'e');
    const double mantissa =
        std::strtod(std::string(text, static_cast<std::size_t>(e - text)).c_str(), nullptr);
    const int exponent = std::atoi(e + 1);
    static const char* const kRaised[] = {"\u2070", "\u00b9", "\u00b2", "\u00b3", "\u2074",
                                          "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string power = exponent < 0 ? "\u207b" : "";
    for (const char digit : std::to_string(std::abs(exponent))) power += kRaised[digit - '0'];
    return Short(mantissa) + " \u00d7 10" + power;
  }
  // Six significant digits, the thousands separated by commas.
  char rounded[64];
  std::snprintf(rounded, sizeof rounded, "%.6g", value);
  std::string digits = Fixed(std::fabs(std::strtod(rounded, nullptr)), 0);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return value < 0 ? "-" + digits : digits;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '&':
        escaped += "&amp;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string Text(double x, double y, const std::string& attributes, const std::string& text) {
  return "<text x=\"" + At(x) + "\" y=\"" + At(y) + "\" " + attributes + ">" + text + "</text>\n";
}

std::string Line(double x1, double y1, double x2, double y2, const std::string& attributes) {
  return "<line x1=\"" + At(x1) + "\" y1=\"" + At(y1) + "\" x2=\"" + At(x2) + "\" y2=\"" + At(y2) +
         "\" " + attributes + "/>\n";
}

double TextWidth(const std::string& text, double font_size) {
  // Characters, not bytes: UTF-8 continuation bytes add nothing.
  std::size_t characters = 0;
  for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return characters * font_size * 0.6;
}

std::vector<std::string> WrappedText(const std::string& text, double width, double font_size) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (lines.empty() || TextWidth(lines.back() + ' ' + word, font_size) > width) {
      lines.push_back(word);
    } else {
      lines.back() += ' ' + word;
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace dorvel_internal::plot
