#include "pool_estimate.h"

#include <cmath>

#include "float_state.h"

namespace dorvel_library {

int32_t EstimatePool(const PoolState& state, dorvel_pool_result* result) {
  result->plays = static_cast<double>(state.plays());
  result->circles = static_cast<double>(state.circles());
  if (!state.refused().empty()) return state.refused().begin()->first;
  if (state.plays() == 0) return DORVEL_STATUS_COUNTS_ALL_ZERO;
  // Past this the summed counts are no longer exact doubles.
  if (state.circles() > static_cast<uint64_t>(DORVEL_MAX_COUNTED_CIRCLES)) {
    return DORVEL_STATUS_COUNTS_TOO_MANY;
  }
  bool hits = false;
  for (const auto& [windows, sums] : state.entries()) {
    hits = hits || sums.n300 + sums.n100 + sums.n50 != 0;
  }
  if (!hits && !state.count_misses()) return DORVEL_STATUS_NO_ESTIMATE;
  const ConsoleFloatState float_state;
  return DORVEL_STATUS_UNRESOLVED;  // the search over the sum comes next
}

}  // namespace dorvel_library
