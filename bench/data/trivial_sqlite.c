/* The floor of the SQLite benchmark: an extension whose one function,
 * dorvel_trivial(a, b, c, d, e), reads five numbers as dorvel's functions
 * do and returns their sum, so that a query calling it costs what SQLite
 * spends on a call of five arguments without the solve. */
#include <sqlite3ext.h>
#include <stddef.h>
SQLITE_EXTENSION_INIT1

static void trivial(sqlite3_context* context, int argc, sqlite3_value** argv) {
  double sum = 0;
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
      sqlite3_result_null(context);
      return;
    }
    sum += sqlite3_value_double(argv[i]);
  }
  sqlite3_result_double(context, sum);
}

__attribute__((visibility("default"))) int sqlite3_dorveltrivial_init(
    sqlite3* db, char** error, const sqlite3_api_routines* api) {
  (void)error;
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_function(db, "dorvel_trivial", 5,
                                 SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, NULL,
                                 trivial, NULL, NULL);
}
