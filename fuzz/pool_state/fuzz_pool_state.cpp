// A pool's saved state read from arbitrary bytes: the loader takes exactly
// the states that a save writes (a loaded state saves to the same bytes),
// and a loaded pool behaves as one made by adding plays: its estimate
// ends, a play added and taken out again leaves it as it was, and merged
// with a copy of itself it is the same as merged with itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../fuzz_check.h"
#include "dorvel/dorvel.h"

namespace {

std::vector<unsigned char> Saved(const dorvel_pool* pool) {
  size_t size = 0;
  dorvel_pool_save(pool, nullptr, 0, &size);
  std::vector<unsigned char> bytes(size);
  FUZZ_CHECK(dorvel_pool_save(pool, bytes.data(), bytes.size(), &size) == DORVEL_OK);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dorvel_pool* pool = nullptr;
  const int32_t status = dorvel_pool_load(data, size, &pool);
  FUZZ_CHECK(status == DORVEL_OK || status == DORVEL_STATUS_POOL_STATE_INVALID);
  if (status != DORVEL_OK) return 0;
  const std::vector<unsigned char> bytes = Saved(pool);
  FUZZ_CHECK(bytes.size() == size && std::memcmp(bytes.data(), data, size) == 0);

  dorvel_pool_result result;
  const int32_t estimated = dorvel_pool_estimate(pool, &result);
  FUZZ_CHECK(estimated != DORVEL_STATUS_POOL_STATE_INVALID);

  // A play is taken (or, where the circles would pass 2^64, not at all).
  const int32_t added = dorvel_pool_add(pool, 950, 40, 5, 5, 30, 80, 130);
  FUZZ_CHECK(added == DORVEL_OK || added == DORVEL_STATUS_COUNTS_TOO_MANY);
  if (added == DORVEL_OK)
    FUZZ_CHECK(dorvel_pool_remove(pool, 950, 40, 5, 5, 30, 80, 130) == DORVEL_OK);
  FUZZ_CHECK(Saved(pool) == bytes);

  dorvel_pool* copy = nullptr;
  FUZZ_CHECK(dorvel_pool_load(bytes.data(), bytes.size(), &copy) == DORVEL_OK);
  const int32_t merged = dorvel_pool_merge(copy, pool);
  const int32_t self_merged = dorvel_pool_merge(pool, pool);
  FUZZ_CHECK(merged == self_merged);
  if (merged == DORVEL_OK) FUZZ_CHECK(Saved(copy) == Saved(pool));
  dorvel_pool_free(copy);
  dorvel_pool_free(pool);
  return 0;
}
