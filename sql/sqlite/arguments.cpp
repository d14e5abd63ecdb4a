#include "arguments.h"
SQLITE_EXTENSION_INIT3

#include <dorvel/dorvel.h>

#include <cstring>

namespace dorvel_internal::sqlite {

void result_error(sqlite3_context* context, const Signature& f, int i, const char* what) {
  char* message =
      sqlite3_mprintf("%s: argument %d (%s) is not %s", f.name, i + 1, f.arguments[i], what);
  if (message == nullptr) return sqlite3_result_error_nomem(context);
  sqlite3_result_error(context, message, -1);
  sqlite3_free(message);
}

namespace {

// A text as the table reads its field: a percentage only for an accuracy.
bool read_text(sqlite3_value* value, const char* argument, double* number) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const unsigned flags = std::strcmp(argument, "accuracy") == 0 ? DORVEL_READ_PERCENT_SIGN : 0;
  return text != nullptr &&
         dorvel_read_number(text, static_cast<size_t>(sqlite3_value_bytes(value)), flags, number) ==
             DORVEL_OK;
}

}  // namespace

Read read_arguments(sqlite3_context* context, const Signature& f, int argc, sqlite3_value** argv,
                    double* values) {
  bool null_seen = false;
  for (int i = 0; i < argc; ++i) {
    const int type = sqlite3_value_type(argv[i]);
    if (type == SQLITE_NULL) {
      null_seen = true;
    } else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
      values[i] = sqlite3_value_double(argv[i]);
    } else if (type != SQLITE_TEXT || !read_text(argv[i], f.arguments[i], &values[i])) {
      result_error(context, f, i, "a number");
      return Read::kError;
    }
  }
  return null_seen ? Read::kNull : Read::kNumbers;
}

}  // namespace dorvel_internal::sqlite
