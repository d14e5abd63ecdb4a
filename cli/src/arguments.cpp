#include "arguments.h"

#include "numbers.h"

namespace cli {

bool ReadArgument(const std::string& text, const char* name, bool accuracy, double* value,
                  std::FILE* err) {
  const bool read = accuracy ? ReadAccuracy(text, value) : ReadNumber(text, value);
  if (!read) std::fprintf(err, "dorvel-cli: %s: \"%s\" is not a number\n", name, text.c_str());
  return read;
}

}  // namespace cli
