#include "messages.h"

#include <cmath>

#include "dorvel/dorvel.h"
#include "hints.h"
#include "inputs.h"

namespace dorvel_internal::console {
namespace {

using dorvel_internal::text::TargetAboveOneHint;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// "; what to type instead" for the text that stopped a read, or "".
std::string TypingHint(int index, const ReadFailure& failure, const double* values) {
  const std::string& found = failure.found;
  const bool after_number = index > 0 && failure.right_after_previous;
  if (found[0] == ',') {
    // Right after a whole number and before digits, the comma is most
    // likely a decimal comma or a thousands separator; elsewhere it
    // separates numbers.
    if (after_number && found.size() > 1 && IsDigit(found[1]) &&
        values[index - 1] == std::trunc(values[index - 1])) {
      return "; numbers take no commas: decimals have a point (0.95), thousands no separator "
             "(1000), and blanks go between numbers";
    }
    return "; separate the numbers with blanks or line breaks, not commas";
  }
  if (found[0] == '%') {
    if (after_number && index == kCircles) {
      if (values[kTarget] > 1.0) return "; " + TargetAboveOneHint(values[kTarget]);
      return "; the target accuracy is a fraction between 0 and 1, typed without '%'";
    }
    return "; type the numbers without '%'";
  }
  if (found.size() >= 2 && (found[0] == 'm' || found[0] == 'M') &&
      (found[1] == 's' || found[1] == 'S')) {
    return "; type the windows in milliseconds, without the unit";
  }
  return "";
}

// What stood where the read stopped, when the text began like a number
// and broke off. Only its first character is known (see ReadFailure).
std::string BrokenNumber(const std::string& first) {
  switch (first[0]) {
    case '+':
    case '-':
      return "found '" + first + "' with no number right after it";
    case '.':
      return "found '.' with no digit after it";
    case '0':
      return "found '0x' with no hexadecimal digit after it";
    case 'i':
    case 'I':
    case 'n':
    case 'N':
      return "found a word starting with '" + first + "' that is not inf, infinity or nan";
    default:
      return "found text starting with '" + first + "' that is not a number";
  }
}

// "A", "A and B", "A, B and C".
std::string Listed(const std::string& list, const char* next, bool last) {
  if (list.empty()) return next;
  return list + (last ? " and " : ", ") + next;
}

// The hint for a failed solve, or "" when the values do not show the cause.
std::string SolveHint(int32_t status, const double* values) {
  const double target = values[kTarget];
  const double circles = values[kCircles];
  if (status == DORVEL_STATUS_HALVING_NO_END) {
    if (target < 0.0) {
      return "the target accuracy is a fraction between 0 and 1: " + ShownNumber(target) +
             " is below 0, and every player's average lies above it";
    }
    return "";
  }
  if (status != DORVEL_STATUS_SECANT_NO_PROGRESS && status != DORVEL_STATUS_NO_NUMBER) return "";

  int nan_count = 0;
  for (int i = 0; i < kInputCount; ++i) nan_count += std::isnan(values[i]) ? 1 : 0;
  if (nan_count > 0) {
    std::string names;
    for (int i = 0, listed = 0; i < kInputCount; ++i) {
      if (!std::isnan(values[i])) continue;
      ++listed;
      names = Listed(names, kInputs[i].name, listed == nan_count);
    }
    return names + (nan_count == 1 ? " is not a number (nan)" : " are not numbers (nan)");
  }
  if (target > 1.0) return TargetAboveOneHint(target);
  if (circles <= 0.0) {
    return "the number of circles must be above 0, and it is " + ShownNumber(circles);
  }
  for (int i = kWindow300; i <= kWindow50; ++i) {
    if (values[i] == 0.0) {
      return std::string(kInputs[i].name) +
             " is 0: no hit lands within it, which puts the target out of reach";
    }
  }
  return "";
}

}  // namespace

std::string UnreadableValueMessage(int index, const ReadFailure& failure, const double* values) {
  std::string line = std::string("dorvel: could not read ") + kInputs[index].name + ": ";
  switch (failure.cause) {
    case ReadFailure::Cause::kEndOfInput:
      line += "end of input";
      break;
    case ReadFailure::Cause::kReadError:
      line += "read error";
      break;
    case ReadFailure::Cause::kNumberBrokeOff:
      line += BrokenNumber(failure.found);
      break;
    case ReadFailure::Cause::kNoNumberHere:
      line += "found '" + failure.found + "'";
      if (index > 0 && failure.right_after_previous) {
        // Where the previous number ended is the mistake more often than
        // the text itself: "0,95" reads as 0 and stops at the comma.
        line += std::string(" right after ") + kInputs[index - 1].short_name + " " +
                ShownNumber(values[index - 1]);
      } else {
        line += " instead of a number";
      }
      line += TypingHint(index, failure, values);
      break;
  }
  return line + "\n";
}

std::string InputNotes(const double* values, const bool* right_after) {
  std::string lines;
  for (int i = 1; i < kInputCount; ++i) {
    if (!right_after[i]) continue;
    lines += std::string("dorvel: ") + kInputs[i].name + " " + ShownNumber(values[i]) +
             " was read straight after " + kInputs[i - 1].short_name + " " +
             ShownNumber(values[i - 1]) + ", with no blank between them\n";
  }
  // Only the windows' sizes count; NaN has its own hint.
  const double w300 = std::fabs(values[kWindow300]), w100 = std::fabs(values[kWindow100]),
               w50 = std::fabs(values[kWindow50]);
  if (!std::isnan(w300 + w100 + w50) && !(w300 <= w100 && w100 <= w50)) {
    lines +=
        "dorvel: the windows are not in increasing order (MS300 <= MS100 <= MS50): the answer "
        "has no meaning as an average score\n";
  }
  return lines;
}

std::string SolveFailedMessage(int32_t status, const double* values) {
  std::string lines = "dorvel: the solve failed: status " + std::to_string(status) + " (" +
                      dorvel_status_text(status) + ")\n";
  const std::string hint = SolveHint(status, values);
  if (!hint.empty()) lines += "dorvel: " + hint + "\n";
  return lines;
}

std::string EveryDeviationMessage() {
  return std::string("dorvel: a:10.000000 is not a measurement: ") +
         dorvel_status_text(DORVEL_STATUS_EVERY_DEVIATION) + " (status " +
         std::to_string(DORVEL_STATUS_EVERY_DEVIATION) + ")\n";
}

}  // namespace dorvel_internal::console
