// The dialogue's lines on standard error when a value cannot be read or a
// solve fails: what went wrong in the player's terms, and where the inputs
// show the cause, what to type instead.
#ifndef DORVEL_DRIVER_MESSAGES_H
#define DORVEL_DRIVER_MESSAGES_H

#include <cstdint>
#include <string>

#include "hints.h"
#include "number_reader.h"

namespace dorvel_internal::console {

// A double in the fewest digits that read back as the same value.
using dorvel_internal::text::ShownNumber;

// The line for the value at `index` (see InputIndex) that could not be
// read; `values` holds the values read before it.
std::string UnreadableValueMessage(int index, const ReadFailure& failure, const double* values);

// The line that names a failed solve's status, and a second line with a
// hint when the five values show the cause.
std::string SolveFailedMessage(int32_t status, const double* values);

// The line that says what the fixed 10 of a search without a secant step
// means: the target is met at every deviation.
std::string EveryDeviationMessage();

// Notes on five values that were read and solved: a number read straight
// after the previous one with no blank between (right_after[i]), and
// windows out of increasing order. "" when there is nothing to note.
std::string InputNotes(const double* values, const bool* right_after);

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_MESSAGES_H
