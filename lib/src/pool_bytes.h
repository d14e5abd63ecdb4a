// A pool's state as bytes, the same on every platform: little-endian, the
// windows as IEEE doubles' bits, in the map's sorted order, so that equal
// states give equal bytes.
//
//   "DVPL", version (u16) 1, flags (u16: 1 = misses counted),
//   entries E (u32), refused statuses R (u32),
//   E times: w300, w100, w50 (f64), n300, n100, n50, nmiss, plays (u64),
//   R times: status (i32), plays (u64).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pool_state.h"

namespace dorvel_internal::library {

size_t SavedSize(const PoolState& state);
// Writes SavedSize(state) bytes.
void Save(const PoolState& state, unsigned char* bytes);
// A state from bytes that a save could have written, else
// DORVEL_STATUS_POOL_STATE_INVALID. May throw std::bad_alloc.
int32_t Load(const unsigned char* bytes, size_t size, std::unique_ptr<PoolState>* state);

}  // namespace dorvel_internal::library
