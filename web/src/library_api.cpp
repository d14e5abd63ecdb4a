// The library's calls as JavaScript makes them, for the npm module
// (web/npm/functions.js) and the page alike: the solve, the model, the
// judgement counts, the estimate (alone and with its fit check), the bound
// and the limit, each returning its status; the array solve; the pool. The numbers a call gives go
// to one static array that JavaScript reads afterwards with dorvel_wasm_result, so that a call
// needs no allocation in the module's memory.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "dorvel/dorvel.h"

#define LIBRARY_API extern "C" __attribute__((used, visibility("default")))

namespace {
// The numbers of the last call, in the order of the C function's results
// (a record's fields in their order, its integers as doubles).
constexpr int32_t kResults = 10;
double results[kResults] = {};
}  // namespace

LIBRARY_API double dorvel_wasm_result(int32_t index) {
  return index >= 0 && index < kResults ? results[index] : 0.0;
}

// Each writes results only when its status is 0.
LIBRARY_API int32_t dorvel_wasm_solve(double accuracy, double circles, double w300, double w100,
                                      double w50) {
  return dorvel_solve(accuracy, circles, w300, w100, w50, &results[0]);
}

LIBRARY_API int32_t dorvel_wasm_accuracy(double x, double circles, double w300, double w100,
                                         double w50) {
  return dorvel_accuracy(x, circles, w300, w100, w50, &results[0]);
}

LIBRARY_API int32_t dorvel_wasm_counts_accuracy(double n300, double n100, double n50,
                                                double nmiss) {
  return dorvel_counts_accuracy(n300, n100, n50, nmiss, &results[0], &results[1]);
}

LIBRARY_API int32_t dorvel_wasm_estimate(double n300, double n100, double n50, double nmiss,
                                         double w300, double w100, double w50,
                                         int32_t count_misses) {
  return dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50, count_misses, &results[0],
                         &results[1], &results[2]);
}

LIBRARY_API int32_t dorvel_wasm_estimate_fit(double n300, double n100, double n50, double nmiss,
                                             double w300, double w100, double w50,
                                             int32_t count_misses) {
  dorvel_estimate_result fit;
  const int32_t status =
      dorvel_estimate_fit(n300, n100, n50, nmiss, w300, w100, w50, count_misses, &fit);
  if (status != DORVEL_OK) return status;
  const double fields[] = {fit.deviation,
                           fit.low,
                           fit.high,
                           fit.core,
                           fit.core_low,
                           fit.core_high,
                           static_cast<double>(fit.core_status),
                           static_cast<double>(fit.fit_df),
                           fit.fit_statistic,
                           fit.fit_p};
  std::copy(std::begin(fields), std::end(fields), results);
  return status;
}

LIBRARY_API int32_t dorvel_wasm_limit(double accuracy, double circles, double w300, double w100,
                                      double w50) {
  return dorvel_limit(accuracy, circles, w300, w100, w50, &results[0]);
}

LIBRARY_API int32_t dorvel_wasm_bound(double accuracy, double circles, double w300, double w100,
                                      double w50) {
  return dorvel_bound(accuracy, circles, w300, w100, w50, &results[0]);
}

namespace {
// The rows of solveMany: five input columns and x (doubles), then the
// statuses, n rows each, in one block that JavaScript fills and reads. It is
// kept from call to call, so that a loop of calls allocates once.
void* rows_block = nullptr;
uint32_t rows_capacity = 0;

double* Column(uint32_t n, int index) {
  return static_cast<double*>(rows_block) + static_cast<std::size_t>(index) * n;
}
}  // namespace

// Room for n rows, laid out as above: the block's address, or 0 when there
// is not enough memory (the caller then solves nothing).
LIBRARY_API void* dorvel_wasm_rows(uint32_t n) {
  constexpr std::size_t kRowBytes = 6 * sizeof(double) + sizeof(int32_t);
  if (n <= rows_capacity) return rows_block;
  // size_t has 32 bits here: a count whose bytes it cannot hold gets no room.
  if (n > SIZE_MAX / kRowBytes) return nullptr;
  void* grown = std::realloc(rows_block, static_cast<std::size_t>(n) * kRowBytes);
  if (grown == nullptr) return nullptr;
  rows_block = grown;
  rows_capacity = n;
  return rows_block;
}

// dorvel_solve_array over the n rows that dorvel_wasm_rows(n) made room for.
LIBRARY_API uint32_t dorvel_wasm_solve_array(uint32_t n) {
  if (n > rows_capacity) return n;
  int32_t* status = reinterpret_cast<int32_t*>(Column(n, 6));
  return static_cast<uint32_t>(dorvel_solve_array(n, Column(n, 0), Column(n, 1), Column(n, 2),
                                                  Column(n, 3), Column(n, 4), Column(n, 5),
                                                  status));
}

// dorvel_batch_run over the same rows: the batch that every front end's many
// rows go through, here with only the solve asked for.
LIBRARY_API uint32_t dorvel_wasm_batch_solve(uint32_t n) {
  if (n > rows_capacity) return n;
  auto in = [n](int index) { return dorvel_column{Column(n, index), 1}; };
  dorvel_batch batch{};
  batch.rows = n;
  batch.accuracy = in(0);
  batch.circles = in(1);
  batch.w300 = in(2);
  batch.w100 = in(3);
  batch.w50 = in(4);
  batch.x = {Column(n, 5), 1};
  batch.status = reinterpret_cast<int32_t*>(Column(n, 6));
  batch.status_stride = 1;
  return static_cast<uint32_t>(dorvel_batch_run(&batch));
}

// The pool, by its address: 0 where it could not be made (the status is
// then results[0]).
LIBRARY_API dorvel_pool* dorvel_wasm_pool_new(int32_t count_misses) {
  dorvel_pool* pool = nullptr;
  const int32_t status = dorvel_pool_new(count_misses, &pool);
  results[0] = status;
  return status == DORVEL_OK ? pool : nullptr;
}

LIBRARY_API void dorvel_wasm_pool_free(dorvel_pool* pool) {
  dorvel_pool_free(pool);
}

LIBRARY_API int32_t dorvel_wasm_pool_add(dorvel_pool* pool, double n300, double n100, double n50,
                                         double nmiss, double w300, double w100, double w50) {
  return dorvel_pool_add(pool, n300, n100, n50, nmiss, w300, w100, w50);
}

LIBRARY_API int32_t dorvel_wasm_pool_remove(dorvel_pool* pool, double n300, double n100, double n50,
                                            double nmiss, double w300, double w100, double w50) {
  return dorvel_pool_remove(pool, n300, n100, n50, nmiss, w300, w100, w50);
}

LIBRARY_API int32_t dorvel_wasm_pool_merge(dorvel_pool* into, const dorvel_pool* from) {
  return dorvel_pool_merge(into, from);
}

namespace {
// The bytes of the last saved pool, or the bytes of a pool to load.
std::vector<unsigned char> pool_bytes;
}  // namespace

// The pool's saved state into pool_bytes: its address, with the size in
// results[0]; 0 where the state could not be written (status in results[1]).
LIBRARY_API unsigned char* dorvel_wasm_pool_save(const dorvel_pool* pool) {
  std::size_t size = 0;
  dorvel_pool_save(pool, nullptr, 0, &size);
  pool_bytes.resize(size);
  const int32_t status = dorvel_pool_save(pool, pool_bytes.data(), pool_bytes.size(), &size);
  results[0] = static_cast<double>(size);
  results[1] = status;
  return status == DORVEL_OK ? pool_bytes.data() : nullptr;
}

// Room for `size` bytes of a saved state, which JavaScript writes before
// dorvel_wasm_pool_load; 0 where there is no memory.
LIBRARY_API unsigned char* dorvel_wasm_pool_bytes(uint32_t size) {
  pool_bytes.resize(size == 0 ? 1 : size);
  return pool_bytes.data();
}

// A pool from the `size` bytes at dorvel_wasm_pool_bytes: its address, or
// 0 with the status in results[0].
LIBRARY_API dorvel_pool* dorvel_wasm_pool_load(uint32_t size) {
  dorvel_pool* pool = nullptr;
  const int32_t status = size > pool_bytes.size()
                             ? static_cast<int32_t>(DORVEL_STATUS_POOL_STATE_INVALID)
                             : dorvel_pool_load(pool_bytes.data(), size, &pool);
  results[0] = status;
  return status == DORVEL_OK ? pool : nullptr;
}

// The pooled estimate; its figures in results in the record's order, the
// plays and circles written whatever the status.
LIBRARY_API int32_t dorvel_wasm_pool_estimate(const dorvel_pool* pool) {
  dorvel_pool_result pooled{};
  const int32_t status = dorvel_pool_estimate(pool, &pooled);
  const double fields[] = {pooled.deviation,
                           pooled.low,
                           pooled.high,
                           pooled.core,
                           pooled.core_low,
                           pooled.core_high,
                           static_cast<double>(pooled.core_status),
                           pooled.plays,
                           pooled.circles};
  std::copy(std::begin(fields), std::end(fields), results);
  return status;
}
