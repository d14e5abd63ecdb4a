// The pooled estimate: the search of estimate_search.h over one term per
// windows triple, in the map's sorted order, so that the sum is formed in
// the same order whatever the order of the plays.
#include "pool_estimate.h"

#include <cmath>
#include <vector>

#include "estimate_search.h"
#include "float_state.h"

namespace dorvel_internal::library {
namespace {

std::vector<PlayTerm> TermsOf(const PoolState& state) {
  std::vector<PlayTerm> terms;
  terms.reserve(state.entries().size());
  for (const auto& [w, sums] : state.entries()) {
    // Each sum is at most the pool's circles, below 2^53: exact doubles.
    const Counts counts{static_cast<double>(sums.n300), static_cast<double>(sums.n100),
                        static_cast<double>(sums.n50), static_cast<double>(sums.nmiss)};
    terms.push_back({counts, w.w300, w.w100, w.w50});
  }
  return terms;
}

}  // namespace

int32_t EstimatePool(const PoolState& state, dorvel_pool_result* result) {
  result->plays = static_cast<double>(state.plays());
  result->circles = static_cast<double>(state.circles());
  if (!state.refused().empty()) return state.refused().begin()->first;
  if (state.plays() == 0) return DORVEL_STATUS_COUNTS_ALL_ZERO;
  // Past this the summed counts are no longer exact doubles.
  if (state.circles() > static_cast<uint64_t>(DORVEL_MAX_COUNTED_CIRCLES)) {
    return DORVEL_STATUS_COUNTS_TOO_MANY;
  }
  const std::vector<PlayTerm> terms = TermsOf(state);
  const ConsoleFloatState float_state;
  EstimateRange range, core;
  const int32_t status = EstimateOver(terms.data(), terms.size(), state.count_misses(), &range);
  if (status != DORVEL_OK) return status;
  result->deviation = range.deviation;
  result->low = range.low;
  result->high = range.high;
  result->core_status = CoreEstimateOver(terms.data(), terms.size(), &core);
  const bool has_core = result->core_status == DORVEL_OK;
  result->core = has_core ? core.deviation : NAN;
  result->core_low = has_core ? core.low : NAN;
  result->core_high = has_core ? core.high : NAN;
  return DORVEL_OK;
}

}  // namespace dorvel_internal::library
