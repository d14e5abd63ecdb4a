// dorvel's SQL functions for SQLite, as a loadable extension:
//   .load ./libdorvel_sqlite
//   SELECT dorvel_deviation(0.95, 1000, 30, 80, 130);
// Each function is a thin shell over the library's C API, so a query gives
// the same doubles, bit for bit, as dorvel_solve and dorvel_accuracy.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include <dorvel/dorvel.h>

#include <cstdint>

namespace {

// The SQL names of the five arguments, for the error messages.
constexpr const char* kSolveArguments[5] = {"accuracy", "circles", "w300", "w100", "w50"};
constexpr const char* kModelArguments[5] = {"x", "circles", "w300", "w100", "w50"};

enum class Read { kNumbers, kNull, kError };

// Reads the five arguments as doubles. An integer or a real is taken as it
// is, a text only when SQLite's numeric affinity reads all of it as a
// number (' 0.95 ', '1e3'); any other text, and every blob, is an error
// that names the function and the argument. An error anywhere wins over a
// NULL elsewhere, so a bad value never hides behind a missing one.
Read read_arguments(sqlite3_context* context, sqlite3_value** argv, const char* const names[5],
                    double values[5]) {
  bool null_seen = false;
  for (int i = 0; i < 5; ++i) {
    int type = sqlite3_value_type(argv[i]);
    if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(argv[i]);
    if (type == SQLITE_NULL) {
      null_seen = true;
    } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
      values[i] = sqlite3_value_double(argv[i]);
    } else {
      char* message =
          sqlite3_mprintf("%s: argument %d (%s) is not a number",
                          static_cast<const char*>(sqlite3_user_data(context)), i + 1, names[i]);
      if (message == nullptr) {
        sqlite3_result_error_nomem(context);
      } else {
        sqlite3_result_error(context, message, -1);
        sqlite3_free(message);
      }
      return Read::kError;
    }
  }
  return null_seen ? Read::kNull : Read::kNumbers;
}

// What a solve-type function gives for one row's solved x and status.
using SolveResult = void (*)(sqlite3_context*, int32_t status, double x);

void result_x(sqlite3_context* context, int32_t status, double x) {
  if (status != DORVEL_OK) return sqlite3_result_null(context);
  sqlite3_result_double(context, x);
}

void result_deviation(sqlite3_context* context, int32_t status, double x) {
  if (status != DORVEL_OK) return sqlite3_result_null(context);
  sqlite3_result_double(context, 1 / x);
}

void result_status(sqlite3_context* context, int32_t status, double) {
  sqlite3_result_int(context, status);
}

template <SolveResult result>
void solve_function(sqlite3_context* context, int, sqlite3_value** argv) {
  double v[5];
  Read read = read_arguments(context, argv, kSolveArguments, v);
  if (read == Read::kError) return;
  if (read == Read::kNull) return sqlite3_result_null(context);
  double x = 0;
  int32_t status = dorvel_solve(v[0], v[1], v[2], v[3], v[4], &x);
  result(context, status, x);
}

void model_function(sqlite3_context* context, int, sqlite3_value** argv) {
  double v[5];
  Read read = read_arguments(context, argv, kModelArguments, v);
  if (read == Read::kError) return;
  if (read == Read::kNull) return sqlite3_result_null(context);
  double accuracy = 0;
  if (dorvel_accuracy(v[0], v[1], v[2], v[3], v[4], &accuracy) != DORVEL_OK) {
    return sqlite3_result_null(context);
  }
  sqlite3_result_double(context, accuracy);
}

// dorvel_status_text(status): the words of a status, as the console
// program prints them.
void status_text_function(sqlite3_context* context, int, sqlite3_value** argv) {
  int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_TEXT) type = sqlite3_value_numeric_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_null(context);
  if (type != SQLITE_INTEGER) {
    return sqlite3_result_error(context,
                                "dorvel_status_text: argument 1 (status) is not an integer", -1);
  }
  sqlite3_int64 status = sqlite3_value_int64(argv[0]);
  const char* text = status >= INT32_MIN && status <= INT32_MAX
                         ? dorvel_status_text(static_cast<int32_t>(status))
                         : dorvel_status_text(-1);
  sqlite3_result_text(context, text, -1, SQLITE_STATIC);
}

struct Function {
  const char* name;
  int arguments;
  void (*call)(sqlite3_context*, int, sqlite3_value**);
};

// Deterministic, so that they may serve in generated columns, indexes and
// CHECK constraints; innocuous, since they read nothing but their arguments.
constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

constexpr Function kFunctions[] = {
    {"dorvel_x", 5, solve_function<result_x>},
    {"dorvel_deviation", 5, solve_function<result_deviation>},
    {"dorvel_status", 5, solve_function<result_status>},
    {"dorvel_accuracy", 5, model_function},
    {"dorvel_status_text", 1, status_text_function},
};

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
    // The name is the user data, for the error messages.
    int rc = sqlite3_create_function(db, f.name, f.arguments, kFlags, const_cast<char*>(f.name),
                                     f.call, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      if (error != nullptr) *error = sqlite3_mprintf("dorvel: cannot register %s", f.name);
      return rc;
    }
  }
  return SQLITE_OK;
}
