// The library's calls as JavaScript makes them, for the npm module
// (web/npm/functions.js) and the page alike: the solve, the model, the
// judgement counts, the estimate and the bound, each returning its status,
// and the array solve. The numbers a call gives go to one static array that
// JavaScript reads afterwards with dorvel_wasm_result, so that a call needs
// no allocation in the module's memory.
#include <cstdint>
#include <cstdlib>

#include "dorvel/dorvel.h"

#define LIBRARY_API extern "C" __attribute__((used, visibility("default")))

namespace {
// The numbers of the last call, in the order of the C function's results.
double results[3] = {0.0, 0.0, 0.0};
}  // namespace

LIBRARY_API double dorvel_wasm_result(int32_t index) {
  return index >= 0 && index < 3 ? results[index] : 0.0;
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
