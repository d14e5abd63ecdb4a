// The pooled estimate over a pool's state.
#pragma once

#include "dorvel/dorvel.h"
#include "pool_state.h"

namespace dorvel_internal::library {

// dorvel_pool_estimate's answer: plays and circles always written, the
// rest where it returns 0. May throw std::bad_alloc.
int32_t EstimatePool(const PoolState& state, dorvel_pool_result* result);

}  // namespace dorvel_internal::library
