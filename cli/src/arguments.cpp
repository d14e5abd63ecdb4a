#include "arguments.h"

#include "escape.h"
#include "hints.h"
#include "numbers.h"

namespace cli {

bool ReadArgument(const std::string& text, const char* name, bool accuracy, double* value,
                  std::FILE* err) {
  const NumberFault fault = ReadNumberText(text, {.percent_sign = accuracy}, value);
  if (fault == NumberFault::kNone) return true;
  std::string line =
      std::string("dorvel-cli: ") + name + ": " + dorvel_text::Quoted(text) + " is not a number";
  const std::string hint = dorvel_text::DecimalMarkHint(fault, text);
  if (!hint.empty()) line += ": " + hint;
  std::fprintf(err, "%s\n", line.c_str());
  return false;
}

}  // namespace cli
