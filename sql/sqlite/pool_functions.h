// The pooled estimate's aggregate and window functions (pool_functions.cpp).
#pragma once

#include <sqlite3ext.h>

namespace dorvel_internal::sqlite {

// SQLITE_OK, or SQLite's code with *error set (where error is not NULL).
int register_pool_functions(sqlite3* db, char** error);

}  // namespace dorvel_internal::sqlite
