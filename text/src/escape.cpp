#include "escape.h"

namespace dorvel_internal::text {

void AppendEscaped(std::string* out, std::string_view text, char quote, bool ascii_only) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte would be negative and pass the test for control bytes
    // below.
    const unsigned char byte = static_cast<unsigned char>(c);
    // With no quote, a NUL in the text would equal `quote`; the first test sends it on to become
    // \x00.
    if (quote != '\0' && (c == '\\' || c == quote)) {
      *out += '\\';
      *out += c;
    } else if (c == '\t' || c == '\n' || c == '\r') {
      *out += '\\';
      *out += c == '\t' ? 't' : c == '\n' ? 'n' : 'r';
    } else if (byte < 0x20 || byte == 0x7f || (ascii_only && byte > 0x7f)) {
      *out += "\\x";
      *out += kHex[byte >> 4];
      *out += kHex[byte & 0xf];
    } else {
      *out += c;
    }
  }
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  AppendEscaped(&quoted, text, '"', false);
  return quoted + '"';
}

std::string Shown(std::string_view text) {
  std::string shown;
  AppendEscaped(&shown, text, '\0', false);
  return shown;
}

}  // namespace dorvel_internal::text
