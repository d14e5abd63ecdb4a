// The exit statuses of dorvel-cli.
#pragma once

#include "layers.h"

namespace dorvel_internal::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;       // a failed solve, or a row that failed
inline constexpr int kExitUsage = 2;        // an unknown option, a missing or unreadable argument
inline constexpr int kExitInputOutput = 3;  // a file that cannot be opened, read or written

}  // namespace dorvel_internal::cli
