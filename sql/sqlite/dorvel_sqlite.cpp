// dorvel's SQL functions for SQLite, as a loadable extension:
//   .load ./libdorvel_sqlite
//   SELECT dorvel_deviation(0.95, 1000, 30, 80, 130);
// Each function is a thin shell over the library's C API, so a query gives
// the same doubles, bit for bit, as the library's functions. A NULL
// argument gives NULL; a text is read as dorvel-cli table reads a field
// ('95.5%' for an accuracy); anything else that is not a number is an
// error naming the function and the argument. Where the library answers
// a status, the value is NULL and the *_status function says why.
//
// The functions (docs/sql.md says what each gives; a test holds this list,
// the registrations below and that page to each other):
//   dorvel_x(accuracy, circles, w300, w100, w50)
//   dorvel_deviation(accuracy, circles, w300, w100, w50)
//   dorvel_status(accuracy, circles, w300, w100, w50)
//   dorvel_status_text(status)
//   dorvel_accuracy(x, circles, w300, w100, w50)
//   dorvel_bound(accuracy, circles, w300, w100, w50)
//   dorvel_limit(accuracy, circles, w300, w100, w50), dorvel_limit_status(...)
//   dorvel_counts_accuracy(n300, n100, n50, nmiss)
//   dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50[, count_misses])
//   dorvel_estimate_low(...), dorvel_estimate_high(...), dorvel_estimate_status(...)
//   dorvel_core(...), dorvel_core_low(...), dorvel_core_high(...), dorvel_core_status(...)
//   dorvel_fit_p(...)
// the last ten with the arguments of dorvel_estimate (dorvel_estimate_fit's
// core estimate and fit check for the last five), and, in pool_functions.cpp,
// the pooled estimate's aggregate and window functions, with the same:
//   dorvel_pool_estimate(...), dorvel_pool_estimate_low(...),
//   dorvel_pool_estimate_high(...), dorvel_pool_estimate_status(...),
//   dorvel_pool_core(...), dorvel_pool_core_low(...), dorvel_pool_core_high(...)
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <dorvel/dorvel.h>

#include <cstdint>

#include "arguments.h"
#include "pool_functions.h"

namespace {

using dorvel_internal::sqlite::Read;
using dorvel_internal::sqlite::read_arguments;
using dorvel_internal::sqlite::result_error;
using dorvel_internal::sqlite::Signature;

using Call = void (*)(sqlite3_context*, const double* values, int count);

// The SQL function of a call on numbers: NULL for a NULL argument.
template <Call call>
void numbers_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto& f = *static_cast<const Signature*>(sqlite3_user_data(context));
  double values[8];
  switch (read_arguments(context, f, argc, argv, values)) {
    case Read::kError:
      return;
    case Read::kNull:
      return sqlite3_result_null(context);
    case Read::kNumbers:
      return call(context, values, argc);
  }
}

// A double, or NULL where the library gave a status instead. (Each caller
// takes the status in a statement of its own: the order in which a call's
// arguments are evaluated is not fixed.)
void result_number(sqlite3_context* context, int32_t status, double value) {
  if (status != DORVEL_OK) return sqlite3_result_null(context);
  sqlite3_result_double(context, value);
}

void solve_x(sqlite3_context* context, const double* v, int) {
  double x = 0;
  const int32_t status = dorvel_solve(v[0], v[1], v[2], v[3], v[4], &x);
  result_number(context, status, x);
}

void solve_deviation(sqlite3_context* context, const double* v, int) {
  double x = 0;
  const int32_t status = dorvel_solve(v[0], v[1], v[2], v[3], v[4], &x);
  result_number(context, status, 1 / x);
}

void solve_status(sqlite3_context* context, const double* v, int) {
  double x = 0;
  sqlite3_result_int(context, dorvel_solve(v[0], v[1], v[2], v[3], v[4], &x));
}

void model(sqlite3_context* context, const double* v, int) {
  double accuracy = 0;
  const int32_t status = dorvel_accuracy(v[0], v[1], v[2], v[3], v[4], &accuracy);
  result_number(context, status, accuracy);
}

void counts_accuracy(sqlite3_context* context, const double* v, int) {
  double accuracy = 0, circles = 0;
  const int32_t status = dorvel_counts_accuracy(v[0], v[1], v[2], v[3], &accuracy, &circles);
  result_number(context, status, accuracy);
}

// The estimate's status; with its estimate (0), the low (1) and the high (2)
// end of its range. An eighth argument, not 0, counts the misses.
int32_t estimate_of(const double* v, int count, double answer[3]) {
  const int count_misses = count > 7 && v[7] != 0;
  return dorvel_estimate(v[0], v[1], v[2], v[3], v[4], v[5], v[6], count_misses, &answer[0],
                         &answer[1], &answer[2]);
}

template <int part>
void estimate(sqlite3_context* context, const double* v, int count) {
  double answer[3] = {0, 0, 0};
  const int32_t status = estimate_of(v, count, answer);
  result_number(context, status, answer[part]);
}

void estimate_status(sqlite3_context* context, const double* v, int count) {
  double answer[3] = {0, 0, 0};
  sqlite3_result_int(context, estimate_of(v, count, answer));
}

// The fit record's part: the core estimate (0), its low (1) and high (2)
// end, the fit's p-value (3); NULL where the part does not exist.
template <int part>
void fit(sqlite3_context* context, const double* v, int count) {
  const int count_misses = count > 7 && v[7] != 0;
  dorvel_estimate_result r;
  const int32_t status =
      dorvel_estimate_fit(v[0], v[1], v[2], v[3], v[4], v[5], v[6], count_misses, &r);
  const double parts[] = {r.core, r.core_low, r.core_high, r.fit_p};
  const bool present = status == DORVEL_OK && (part == 3 ? r.fit_df != 0 : r.core_status == 0);
  result_number(context, present ? DORVEL_OK : DORVEL_STATUS_NO_NUMBER, parts[part]);
}

// The core estimate's status: the estimate's where that fails, else its own.
void core_status(sqlite3_context* context, const double* v, int count) {
  const int count_misses = count > 7 && v[7] != 0;
  dorvel_estimate_result r;
  const int32_t status =
      dorvel_estimate_fit(v[0], v[1], v[2], v[3], v[4], v[5], v[6], count_misses, &r);
  sqlite3_result_int(context, status != DORVEL_OK ? status : r.core_status);
}

void limit(sqlite3_context* context, const double* v, int) {
  double deviation = 0;
  const int32_t status = dorvel_limit(v[0], v[1], v[2], v[3], v[4], &deviation);
  result_number(context, status, deviation);
}

void limit_status(sqlite3_context* context, const double* v, int) {
  double deviation = 0;
  sqlite3_result_int(context, dorvel_limit(v[0], v[1], v[2], v[3], v[4], &deviation));
}

void bound(sqlite3_context* context, const double* v, int) {
  double deviation = 0;
  const int32_t status = dorvel_bound(v[0], v[1], v[2], v[3], v[4], &deviation);
  result_number(context, status, deviation);
}

// dorvel_status_text(status): the words of a status, as the console
// program prints them.
void status_text_function(sqlite3_context* context, int, sqlite3_value** argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(context);
  if (type != SQLITE_INTEGER) {
    const auto& f = *static_cast<const Signature*>(sqlite3_user_data(context));
    return result_error(context, f, 0, "an integer");
  }
  const sqlite3_int64 status = sqlite3_value_int64(argv[0]);
  const char* text = status >= INT32_MIN && status <= INT32_MAX
                         ? dorvel_status_text(static_cast<int32_t>(status))
                         : dorvel_status_text(-1);
  sqlite3_result_text(context, text, -1, SQLITE_STATIC);
}

#define DORVEL_SOLVE_ARGUMENTS "accuracy", "circles", "w300", "w100", "w50"
#define DORVEL_COUNTS_ARGUMENTS \
  "n300", "n100", "n50", "nmiss", "w300", "w100", "w50", "count_misses"

struct Function {
  Signature signature;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
};

// The estimate's four functions take seven arguments, or eight with
// count_misses.
const Function kFunctions[] = {
    {{"dorvel_x", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<solve_x>},
    {{"dorvel_deviation", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<solve_deviation>},
    {{"dorvel_status", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<solve_status>},
    {{"dorvel_accuracy", 5, {"x", "circles", "w300", "w100", "w50"}}, numbers_function<model>},
    {{"dorvel_bound", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<bound>},
    {{"dorvel_counts_accuracy", 4, {"n300", "n100", "n50", "nmiss"}},
     numbers_function<counts_accuracy>},
    {{"dorvel_estimate", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<0>>},
    {{"dorvel_estimate", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<0>>},
    {{"dorvel_estimate_low", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<1>>},
    {{"dorvel_estimate_low", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<1>>},
    {{"dorvel_estimate_high", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<2>>},
    {{"dorvel_estimate_high", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate<2>>},
    {{"dorvel_estimate_status", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate_status>},
    {{"dorvel_estimate_status", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<estimate_status>},
    {{"dorvel_limit", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<limit>},
    {{"dorvel_limit_status", 5, {DORVEL_SOLVE_ARGUMENTS}}, numbers_function<limit_status>},
    {{"dorvel_core", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<0>>},
    {{"dorvel_core", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<0>>},
    {{"dorvel_core_low", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<1>>},
    {{"dorvel_core_low", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<1>>},
    {{"dorvel_core_high", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<2>>},
    {{"dorvel_core_high", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<2>>},
    {{"dorvel_core_status", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<core_status>},
    {{"dorvel_core_status", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<core_status>},
    {{"dorvel_fit_p", 7, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<3>>},
    {{"dorvel_fit_p", 8, {DORVEL_COUNTS_ARGUMENTS}}, numbers_function<fit<3>>},
    {{"dorvel_status_text", 1, {"status"}}, status_text_function},
};

// Deterministic, so that they may serve in generated columns, indexes and
// CHECK constraints; innocuous, since they read nothing but their arguments.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

}  // namespace

// The entry point that SQLite derives from the file name libdorvel_sqlite
// (or dorvel_internal::sqlite.dll), so that `.load ./libdorvel_sqlite` needs no second
// argument.
extern "C"
#ifdef _WIN32
    __declspec(dllexport)
#else
    __attribute__((visibility("default")))
#endif
        int sqlite3_dorvelsqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  for (const Function& f : kFunctions) {
    const int rc =
        sqlite3_create_function(db, f.signature.name, f.signature.arity, kFlags,
                                const_cast<Signature*>(&f.signature), f.call, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      if (error != nullptr)
        *error = sqlite3_mprintf("dorvel: cannot register %s", f.signature.name);
      return rc;
    }
  }
  return dorvel_internal::sqlite::register_pool_functions(db, error);
}
