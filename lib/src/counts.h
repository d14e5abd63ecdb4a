// Judgement counts as the counts functions take them: four doubles that
// must be whole numbers, one check for all of them.
#pragma once

#include <cstdint>

namespace dorvel_internal::library {

struct Counts {
  double n300, n100, n50, nmiss;
};

// 0 when the counts are whole, not negative, not all 0 and add up to at
// most DORVEL_MAX_COUNTED_CIRCLES; their total then goes to *circles.
// Else the counts status that says why.
int32_t CheckCounts(const Counts& counts, double* circles);

}  // namespace dorvel_internal::library
