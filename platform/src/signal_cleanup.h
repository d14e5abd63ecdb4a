// A named temporary file removed by any signal that ends the process, for
// the systems where a file cannot be made without a name.
#pragma once

#include <string>

namespace cli {

// While set, each signal that would end the process removes the file at
// `path` first and then ends the process as the signal ends it. A signal
// the process ignores stays ignored. An empty path clears it.
void RemoveOnSignal(const std::string& path);

}  // namespace cli
