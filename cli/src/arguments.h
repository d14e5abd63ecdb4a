// The numbers of a command line, read as the dialogue reads them.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

// Reads `text` (the argument `name`) into *value, as a percentage too when
// `accuracy`; on failure writes the usage message and returns false.
bool ReadArgument(const std::string& text, const char* name, bool accuracy, double* value,
                  std::FILE* err);

}  // namespace cli
