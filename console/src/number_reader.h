// Reads the dialogue's numbers as " %lf" of scanf reads them, and keeps
// what a message needs when a read fails.
#ifndef DORVEL_DRIVER_NUMBER_READER_H
#define DORVEL_DRIVER_NUMBER_READER_H

#include <cstdio>
#include <string>

namespace dorvel_internal::console {

// Why a number could not be read, and what stood where the read stopped.
struct ReadFailure {
  enum class Cause {
    kEndOfInput,
    kReadError,
    // The first character after the blanks cannot begin a number; scanf
    // took nothing, so `found` holds the text from that character on.
    kNoNumberHere,
    // The text began like a number (a sign, a point, "0x", a word starting
    // with i or n) and broke off. scanf has taken an unknown part of it,
    // so only its first character is known: `found` holds that one.
    kNumberBrokeOff,
  };
  Cause cause = Cause::kEndOfInput;
  // No blank came before this text: it directly follows the previous
  // number (or starts the input, for the first read). Set by every read,
  // also one that succeeds: "30.5.5" reads as 30.5 and then .5 right
  // after it.
  bool right_after_previous = false;
  // Shown as typed, with control and non-ASCII bytes, quotes and
  // backslashes escaped, and a long run cut (see kShownCharacters).
  std::string found;
};

// How many characters of the text where a read stopped are shown at most.
inline constexpr int kShownCharacters = 12;

// Skips blanks and reads one number exactly as fscanf(in, " %lf", value)
// does, taking from the stream what it takes. On failure fills *failure
// and returns false; it may then have read up to kShownCharacters + 1 more
// characters of the same word, which nothing else reads after a failure.
bool ReadNumber(std::FILE* in, double* value, ReadFailure* failure);

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_NUMBER_READER_H
