/*
 * Appends numbers and strings to a JSON record; text must be non-null and free of control
 * characters, which are copied as they are.
 */
#include "json_text.h"

#include <cmath>

#include "numbers.h"

namespace cli {

void AppendJsonNumber(std::string& out, double value, bool exact) {
  if (std::isfinite(value)) {
    AppendNumber(out, value, exact);
  } else {
    out += "null";
  }
}

void AppendJsonString(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
}

}  // namespace cli
