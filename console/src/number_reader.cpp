#include "number_reader.h"

#include <cctype>

#include "escape.h"

namespace dorvel_internal::console {
namespace {

bool IsBlank(int c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The characters with which scanf's "%lf" can begin a number: a digit, a
// sign, the decimal point, or the first letter of inf, infinity or nan.
bool CanBeginNumber(int c) {
  switch (c) {
    case '+':
    case '-':
    case '.':
    case 'i':
    case 'I':
    case 'n':
    case 'N':
      return true;
    default:
      return c >= '0' && c <= '9';
  }
}

// The word that starts with `first`, up to the next blank or the end of
// the input, at most kShownCharacters of it and "..." when it goes on.
std::string ShownWord(std::FILE* in, int first) {
  std::string word(1, static_cast<char>(first));
  bool cut = false;
  for (int count = 1;; ++count) {
    const int c = std::getc(in);
    if (c == EOF || IsBlank(c)) break;
    if (count == kShownCharacters) {
      cut = true;
      break;
    }
    word += static_cast<char>(c);
  }
  // Every byte above 127 escaped too: the cut may split a character.
  std::string shown;
  dorvel_internal::text::AppendEscaped(&shown, word, '\'', true);
  return cut ? shown + "..." : shown;
}

}  // namespace

bool ReadNumber(std::FILE* in, double* value, ReadFailure* failure) {
  // The blanks are skipped here, one character at a time as the " " of the
  // format would skip them, to learn whether any came before the number and
  // which character follows them.
  bool skipped_blank = false;
  int first;
  while (IsBlank(first = std::getc(in))) skipped_blank = true;
  failure->right_after_previous = !skipped_blank;
  if (first == EOF) {
    failure->cause =
        std::ferror(in) ? ReadFailure::Cause::kReadError : ReadFailure::Cause::kEndOfInput;
    return false;
  }
  std::ungetc(first, in);

  // The conversion itself stays scanf's, so that every number reads as it
  // always did, down to the library's own ways with text such as "1e".
  const int converted = std::fscanf(in, " %lf", value);
  if (converted == 1) return true;
  if (converted == EOF) {
    // Not expected with a character pushed back; should the library say
    // so all the same, the stream tells which of the two it was.
    failure->cause =
        std::ferror(in) ? ReadFailure::Cause::kReadError : ReadFailure::Cause::kEndOfInput;
    return false;
  }
  if (CanBeginNumber(first)) {
    failure->cause = ReadFailure::Cause::kNumberBrokeOff;
    failure->found.clear();
    dorvel_internal::text::AppendEscaped(&failure->found, std::string(1, static_cast<char>(first)),
                                         '\'', true);
  } else {
    // scanf gave back the one character it looked at: the stream still
    // starts with it.
    failure->cause = ReadFailure::Cause::kNoNumberHere;
    failure->found = ShownWord(in, std::getc(in));
  }
  return false;
}

}  // namespace dorvel_internal::console
