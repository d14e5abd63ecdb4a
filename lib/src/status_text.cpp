// What each status means: one table for the library and the console
// program, so that their words cannot drift apart. The library's statuses
// are the runtime's and the solver's own numbers, passed on unchanged;
// the checks below keep the three lists in step at compile time.
#include <cstddef>
#include <iterator>

#include "dorvel/dorvel.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"

namespace {

struct StatusText {
  int32_t status;
  const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {DORVEL_OK, "success"},
    {DORVEL_STATUS_POSITION_OR_POWER,
     "an internal fault of dorvel (a list position out of range or a failed power); please report "
     "it with the inputs"},
    {DORVEL_STATUS_OUT_OF_MEMORY, "there was not enough memory"},
    {DORVEL_STATUS_UNRESOLVED,
     "dorvel is incomplete: a function that the solver needs is missing; please report it"},
    {DORVEL_STATUS_BAD_ARGUMENTS,
     "an internal fault of dorvel (a runtime function refused its arguments); please report it "
     "with the inputs"},
    {DORVEL_STATUS_RANKING_NO_MEMORY, "there was not enough memory to rank the trial points"},
    {DORVEL_STATUS_NOT_INITIALIZED,
     "an internal fault of dorvel (the solver was used before it was set up); please report it"},
    {DORVEL_STATUS_HALVING_NO_END,
     "no timing deviation, however large, brings the average score down to the target"},
    {DORVEL_STATUS_SECANT_NO_PROGRESS,
     "the search found no timing deviation that reaches the target: it lies above what these "
     "windows allow"},
    {DORVEL_STATUS_NO_NUMBER,
     "the computation gave no number: an input is not a number, the number of circles is not "
     "above 0, or the target lies out of reach"},
    {DORVEL_STATUS_EVERY_DEVIATION, "every deviation meets this target"},
    {DORVEL_STATUS_COUNTS_NOT_WHOLE, "the judgement counts must be whole numbers of 0 or more"},
    {DORVEL_STATUS_COUNTS_ALL_ZERO,
     "the judgement counts are all 0: there is no play to take an accuracy from"},
    {DORVEL_STATUS_COUNTS_TOO_MANY,
     "the judgement counts add up to more than 1501199875790165 circles, too many for an exact "
     "accuracy"},
    {DORVEL_STATUS_NO_ESTIMATE,
     "there are no hits to estimate the timing deviation from (counting the misses gives a lower "
     "end)"},
    {DORVEL_STATUS_WINDOWS_OUT_OF_ORDER,
     "the windows must be in order: 0 <= MS300 <= MS100 <= MS50, finite and MS50 above 0 for an "
     "estimate, which counts no judgement in a band of zero width"},
    {DORVEL_STATUS_UNREADABLE_FIELD, "a field of the row is not a number"},
    {DORVEL_STATUS_CIRCLES_NOT_WHOLE,
     "the limit needs a whole number of circles (or unlimited circles for the average)"},
    {DORVEL_STATUS_POOL_NOT_ADDED, "the play to take out of the pool was never added to it"},
    {DORVEL_STATUS_POOL_STATE_INVALID, "the bytes are not the saved state of a pool"},
};

constexpr const char* TextOf(int32_t status) {
  for (const StatusText& entry : kStatusTexts) {
    if (entry.status == status) return entry.text;
  }
  return nullptr;
}

constexpr bool EachStatusOnce() {
  for (std::size_t i = 0; i < std::size(kStatusTexts); ++i) {
    for (std::size_t j = i + 1; j < std::size(kStatusTexts); ++j) {
      if (kStatusTexts[i].status == kStatusTexts[j].status) return false;
    }
  }
  return true;
}

// The two enums are of different types: compared as the int32_t they travel as.
constexpr bool Same(int32_t library, int32_t layer) {
  return library == layer;
}

// The runtime's statuses, which the solver passes on.
static_assert(Same(DORVEL_OK, kStatusSuccess));
static_assert(Same(DORVEL_STATUS_POSITION_OR_POWER, kStatusPositionOutOfRange));
static_assert(Same(DORVEL_STATUS_OUT_OF_MEMORY, kStatusOutOfMemory));
static_assert(Same(DORVEL_STATUS_UNRESOLVED, kStatusUnresolved));
static_assert(Same(DORVEL_STATUS_BAD_ARGUMENTS, kStatusBadArguments));
static_assert(Same(DORVEL_STATUS_RANKING_NO_MEMORY, kStatusOrderingNoMemory));
// The solver's own.
static_assert(Same(DORVEL_STATUS_NOT_INITIALIZED, kStatusNotInitialized));
static_assert(Same(DORVEL_STATUS_HALVING_NO_END, kStatusHalvingNoEnd));
static_assert(Same(DORVEL_STATUS_SECANT_NO_PROGRESS, kStatusSecantNoProgress));
static_assert(Same(DORVEL_STATUS_NO_NUMBER, kStatusNoNumber));
// Every status of every layer has its words, and no two share a number
// (the library's own, such as DORVEL_STATUS_EVERY_DEVIATION, included).
static_assert(TextOf(kStatusSuccess) && TextOf(kStatusPositionOutOfRange) &&
              TextOf(kStatusOutOfMemory) && TextOf(kStatusUnresolved) &&
              TextOf(kStatusBadArguments) && TextOf(kStatusOrderingNoMemory) &&
              TextOf(kStatusNotInitialized) && TextOf(kStatusHalvingNoEnd) &&
              TextOf(kStatusSecantNoProgress) && TextOf(kStatusNoNumber));
static_assert(EachStatusOnce());

}  // namespace

extern "C" DORVEL_API const char* dorvel_status_text(int32_t status) {
  const char* text = TextOf(status);
  return text != nullptr ? text : "unknown status";
}
