// The console dialogue of dorvel: five prompts and reads, one solve, the
// result and its reciprocal.
#ifndef DORVEL_DRIVER_DIALOGUE_H
#define DORVEL_DRIVER_DIALOGUE_H

#include <cstdio>

namespace dorvel_internal::console {

// Exit statuses of the dialogue's own failures. A successful run exits with
// the result's status (ExitStatusOf), which can take any value, these ones
// included; the line on the error stream tells the cases apart.
inline constexpr int kExitUnreadableInput = 65;  // a value could not be read
inline constexpr int kExitNoSolver = 70;         // no runtime context, or no initialisation
inline constexpr int kExitOutputFailed = 74;     // the output stream reported an error

// Runs the whole dialogue on the given streams and returns the exit status.
// The runtime context is made on the first call, before the first prompt,
// and kept for every later call; it is never released.
int RunDialogue(std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_DIALOGUE_H
