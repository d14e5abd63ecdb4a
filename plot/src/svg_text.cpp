#include "svg_text.h"

#include <cmath>
#include <cstdio>

namespace dorvel_plot {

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
  if (!(std::fabs(value) < 1e9) || value != std::floor(value)) return Short(value);
  std::string digits = Fixed(std::fabs(value), 0);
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
  return characters * font_size * 0.58;
}

}  // namespace dorvel_plot
