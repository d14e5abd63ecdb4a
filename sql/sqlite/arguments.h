// What every SQL function of the extension shares: its signature (for the
// error messages) and the reading of its arguments as numbers.
#pragma once

#include <sqlite3ext.h>

namespace dorvel_internal::sqlite {

// A function's SQL name and its arguments' names, for the error messages;
// the user data of its registration.
struct Signature {
  const char* name;
  int arity;
  const char* arguments[8];
};

enum class Read { kNumbers, kNull, kError };

// Sets the error "NAME: argument I (ARGUMENT) is not WHAT".
void result_error(sqlite3_context* context, const Signature& f, int i, const char* what);

// Reads the arguments as doubles. An integer or a real is taken as it is,
// a text as dorvel-cli table reads its field (dorvel_read_number: ' 0.95 ',
// '1e3', and for an accuracy '95.5%'); any other text, and every blob, is
// an error that names the function and the argument. An error anywhere
// wins over a NULL elsewhere, so a bad value never hides behind a missing
// one.
Read read_arguments(sqlite3_context* context, const Signature& f, int argc, sqlite3_value** argv,
                    double* values);

}  // namespace dorvel_internal::sqlite
