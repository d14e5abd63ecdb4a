// The dialogue's lines on standard error when a value cannot be read or a
// solve fails: what went wrong in the player's terms, and where the inputs
// show the cause, what to type instead.
#ifndef DORVEL_DRIVER_MESSAGES_H
#define DORVEL_DRIVER_MESSAGES_H

#include <cstdint>
#include <string>

#include "number_reader.h"

namespace dorvel_internal::console {

// A double in the fewest digits that read back as the same value.
std::string ShownNumber(double value);

// The line for the value at `index` (see InputIndex) that could not be
// read; `values` holds the values read before it.
std::string UnreadableValueMessage(int index, const ReadFailure& failure, const double* values);

// The line that names a failed solve's status, and a second line with a
// hint when the five values show the cause.
std::string SolveFailedMessage(int32_t status, const double* values);

// The line that says what the fixed 10 of a search without a secant step
// means: the target is met at every deviation.
std::string EveryDeviationMessage();

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_MESSAGES_H
