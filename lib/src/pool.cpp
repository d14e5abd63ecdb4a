// The pool's C API: an opaque handle around a PoolState, every C++
// exception (only std::bad_alloc can arise) turned into a status here.
#include <memory>
#include <new>

#include "dorvel/dorvel.h"
#include "pool_bytes.h"
#include "pool_estimate.h"
#include "pool_state.h"

struct dorvel_pool {
  dorvel_internal::library::PoolState state;
};

namespace {

using dorvel_internal::library::Counts;
using dorvel_internal::library::Windows;

template <typename Step>
int32_t Guarded(Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    return DORVEL_STATUS_OUT_OF_MEMORY;
  }
}

double At(const dorvel_column& column, size_t row) {
  return column.data[static_cast<ptrdiff_t>(row) * column.stride];
}

}  // namespace

extern "C" {

DORVEL_API int32_t dorvel_pool_new(int count_misses, dorvel_pool** pool) {
  if (pool == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  dorvel_pool* made =
      new (std::nothrow) dorvel_pool{dorvel_internal::library::PoolState(count_misses != 0)};
  if (made == nullptr) return DORVEL_STATUS_OUT_OF_MEMORY;
  *pool = made;
  return DORVEL_OK;
}

DORVEL_API void dorvel_pool_free(dorvel_pool* pool) {
  delete pool;
}

DORVEL_API int32_t dorvel_pool_add(dorvel_pool* pool, double n300, double n100, double n50,
                                   double nmiss, double w300, double w100, double w50) {
  if (pool == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  return Guarded([&] {
    return pool->state.Add(Counts{n300, n100, n50, nmiss}, Windows{w300, w100, w50});
  });
}

DORVEL_API int32_t dorvel_pool_remove(dorvel_pool* pool, double n300, double n100, double n50,
                                      double nmiss, double w300, double w100, double w50) {
  if (pool == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  return pool->state.Remove(Counts{n300, n100, n50, nmiss}, Windows{w300, w100, w50});
}

DORVEL_API int32_t dorvel_pool_merge(dorvel_pool* into, const dorvel_pool* from) {
  if (into == nullptr || from == nullptr ||
      into->state.count_misses() != from->state.count_misses()) {
    return DORVEL_STATUS_BAD_ARGUMENTS;
  }
  return Guarded([&]() -> int32_t { return into->state.Merge(from->state); });
}

DORVEL_API int32_t dorvel_pool_save(const dorvel_pool* pool, void* bytes, size_t capacity,
                                    size_t* size) {
  if (pool == nullptr || size == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  *size = dorvel_internal::library::SavedSize(pool->state);
  if (bytes == nullptr || capacity < *size) return DORVEL_STATUS_BAD_ARGUMENTS;
  dorvel_internal::library::Save(pool->state, static_cast<unsigned char*>(bytes));
  return DORVEL_OK;
}

DORVEL_API int32_t dorvel_pool_load(const void* bytes, size_t size, dorvel_pool** pool) {
  if (pool == nullptr || (bytes == nullptr && size != 0)) return DORVEL_STATUS_BAD_ARGUMENTS;
  return Guarded([&]() -> int32_t {
    std::unique_ptr<dorvel_internal::library::PoolState> state;
    const int32_t status =
        dorvel_internal::library::Load(static_cast<const unsigned char*>(bytes), size, &state);
    if (status != DORVEL_OK) return status;
    *pool = new dorvel_pool{std::move(*state)};
    return DORVEL_OK;
  });
}

DORVEL_API int32_t dorvel_pool_estimate(const dorvel_pool* pool, dorvel_pool_result* result) {
  if (pool == nullptr || result == nullptr) return DORVEL_STATUS_BAD_ARGUMENTS;
  return Guarded(
      [&]() -> int32_t { return dorvel_internal::library::EstimatePool(pool->state, result); });
}

DORVEL_API size_t dorvel_pool_add_columns(dorvel_pool* pool, size_t n, dorvel_column n300,
                                          dorvel_column n100, dorvel_column n50,
                                          dorvel_column nmiss, dorvel_column w300,
                                          dorvel_column w100, dorvel_column w50, int32_t* status) {
  const dorvel_column* columns[] = {&n300, &n100, &n50, &nmiss, &w300, &w100, &w50};
  bool missing = pool == nullptr;
  for (const dorvel_column* column : columns) missing = missing || column->data == nullptr;
  size_t failed = 0;
  for (size_t i = 0; i < n; ++i) {
    const int32_t row = missing
                            ? DORVEL_STATUS_BAD_ARGUMENTS
                            : dorvel_pool_add(pool, At(n300, i), At(n100, i), At(n50, i),
                                              At(nmiss, i), At(w300, i), At(w100, i), At(w50, i));
    if (status != nullptr) status[i] = row;
    if (row != DORVEL_OK) ++failed;
  }
  return failed;
}

}  // extern "C"
