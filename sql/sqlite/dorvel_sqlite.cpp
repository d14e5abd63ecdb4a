// dorvel's SQL functions for SQLite, as a loadable extension:
//   .load ./libdorvel_sqlite
//   SELECT dorvel_deviation(0.95, 1000, 30, 80, 130);
// Each function is a thin shell over the library's C API, so a query gives
// the same doubles, bit for bit, as the library's functions.
//
// The functions (docs/sql.md says what each gives; a test holds this list,
// the registrations below and that page to each other):
//   dorvel_x(accuracy, circles, w300, w100, w50)
//   dorvel_deviation(accuracy, circles, w300, w100, w50)
//   dorvel_status(accuracy, circles, w300, w100, w50)
//   dorvel_status_text(status)
//   dorvel_accuracy(x, circles, w300, w100, w50)
//   dorvel_bound(accuracy, circles, w300, w100, w50)
//   dorvel_counts_accuracy(n300, n100, n50, nmiss)
//   dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50[, count_misses])
//   dorvel_estimate_low(...), dorvel_estimate_high(...), dorvel_estimate_status(...)
// the last four with the arguments of dorvel_estimate.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <dorvel/dorvel.h>

#include <cstdint>

namespace {

// A function's SQL name and its arguments' names, for the error messages;
// the user data of its registration.
struct Signature {
  const char* name;
  int arity;
  const char* arguments[8];
};

using Call = void (*)(sqlite3_context*, const double* values, int count);

enum class Read { kNumbers, kNull, kError };

void result_error(sqlite3_context* context, const Signature& f, int i, const char* what) {
  char* message =
      sqlite3_mprintf("%s: argument %d (%s) is not %s", f.name, i + 1, f.arguments[i], what);
  if (message == nullptr) return sqlite3_result_error_nomem(context);
  sqlite3_result_error(context, message, -1);
  sqlite3_free(message);
}

// Reads the arguments as doubles. An integer or a real is taken as it is, a
// text only when SQLite's numeric affinity reads all of it as a number
// (' 0.95 ', '1e3'); any other text, and every blob, is an error that names
// the function and the argument. An error anywhere wins over a NULL
// elsewhere, so a bad value never hides behind a missing one.
Read read_arguments(sqlite3_context* context, const Signature& f, int argc, sqlite3_value** argv,
                    double* values) {
  bool null_seen = false;
  for (int i = 0; i < argc; ++i) {
    int type = sqlite3_value_type(argv[i]);
    if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(argv[i]);
    if (type == SQLITE_NULL) {
      null_seen = true;
    } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
      values[i] = sqlite3_value_double(argv[i]);
    } else {
      result_error(context, f, i, "a number");
      return Read::kError;
    }
  }
  return null_seen ? Read::kNull : Read::kNumbers;
}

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
    {{"dorvel_status_text", 1, {"status"}}, status_text_function},
};

// Deterministic, so that they may serve in generated columns, indexes and
// CHECK constraints; innocuous, since they read nothing but their arguments.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

}  // namespace

// The entry point that SQLite derives from the file name libdorvel_sqlite
// (or dorvel_sqlite.dll), so that `.load ./libdorvel_sqlite` needs no second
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
  return SQLITE_OK;
}
