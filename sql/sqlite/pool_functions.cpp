// The pooled estimate: one timing deviation for many plays taken to share
// it (dorvel_pool_estimate), as aggregate functions for GROUP BY and as
// window functions over a frame, whose inverse step takes a play out:
//
//   SELECT player, dorvel_pool_estimate(n300, n100, n50, nmiss, w300, w100, w50)
//   FROM plays GROUP BY player;
//   SELECT played_at, dorvel_pool_estimate(n300, n100, n50, nmiss, w300, w100, w50)
//            OVER (PARTITION BY player ORDER BY played_at ROWS 49 PRECEDING)
//   FROM plays;
//
// Each takes a play's four counts and three windows, and an eighth
// argument, not 0, to count the misses (the same for every row of a
// group, else an error):
//
//   dorvel_pool_estimate(...)         the pooled estimate, in ms
//   dorvel_pool_estimate_low(...)     the low end of its 99% range
//   dorvel_pool_estimate_high(...)    the high end (+inf where there is none)
//   dorvel_pool_estimate_status(...)  0, or why there is no estimate
//   dorvel_pool_core(...)             the core estimate from the 300/100 split
//   dorvel_pool_core_low(...), dorvel_pool_core_high(...)
//
// A row with a NULL argument is left out, as every SQL aggregate leaves
// NULLs out; a group with no play left has status 26. A play that the
// estimate refuses (counts not whole, windows out of order) is not pooled,
// and the group's value is NULL with that status (the smallest, where
// there are several). Values are NULL wherever the status is not 0. The
// answer's bits are those of the plays alone, whatever their order.
#include "pool_functions.h"
SQLITE_EXTENSION_INIT3

#include <dorvel/dorvel.h>

#include <cmath>

#include "arguments.h"

namespace dorvel_internal::sqlite {
namespace {

// The aggregate context: the pool, made at the group's first play.
struct Group {
  dorvel_pool* pool;
  int count_misses;
};

enum class Part { kDeviation, kLow, kHigh, kStatus, kCore, kCoreLow, kCoreHigh };

const Signature& signature_of(sqlite3_context* context) {
  return *static_cast<const Signature*>(sqlite3_user_data(context));
}

// The group's pool, made at its first play; NULL with the error set.
Group* group_for(sqlite3_context* context, int count_misses) {
  auto* group = static_cast<Group*>(sqlite3_aggregate_context(context, sizeof(Group)));
  if (group == nullptr) {
    sqlite3_result_error_nomem(context);
    return nullptr;
  }
  if (group->pool == nullptr) {
    if (dorvel_pool_new(count_misses, &group->pool) != DORVEL_OK) {
      sqlite3_result_error_nomem(context);
      return nullptr;
    }
    group->count_misses = count_misses;
  } else if (group->count_misses != count_misses) {
    char* message = sqlite3_mprintf("%s: count_misses must be the same for every row of a group",
                                    signature_of(context).name);
    sqlite3_result_error(context, message != nullptr ? message : "count_misses changed", -1);
    sqlite3_free(message);
    return nullptr;
  }
  return group;
}

// One row's play into (add) or out of (remove) the group.
template <bool add>
void step(sqlite3_context* context, int argc, sqlite3_value** argv) {
  double v[8];
  if (read_arguments(context, signature_of(context), argc, argv, v) != Read::kNumbers) return;
  Group* group = group_for(context, argc > 7 && v[7] != 0);
  if (group == nullptr) return;
  if (add) {
    const int32_t status = dorvel_pool_add(group->pool, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    if (status == DORVEL_STATUS_OUT_OF_MEMORY) return sqlite3_result_error_nomem(context);
    // The pool's circles past 2^64.
    if (status != DORVEL_OK) sqlite3_result_error(context, dorvel_status_text(status), -1);
  } else if (dorvel_pool_remove(group->pool, v[0], v[1], v[2], v[3], v[4], v[5], v[6]) !=
             DORVEL_OK) {
    // SQLite takes out only rows it added: a fault here is the extension's.
    sqlite3_result_error(context, "dorvel: a play left the frame that never entered it", -1);
  }
}

template <Part part>
void result(sqlite3_context* context, const Group* group) {
  dorvel_pool_result r;
  int32_t status = DORVEL_STATUS_COUNTS_ALL_ZERO;
  if (group != nullptr && group->pool != nullptr) status = dorvel_pool_estimate(group->pool, &r);
  if (status == DORVEL_STATUS_OUT_OF_MEMORY) return sqlite3_result_error_nomem(context);
  if (part == Part::kStatus) return sqlite3_result_int(context, status);
  if (status != DORVEL_OK) return sqlite3_result_null(context);
  const double values[] = {r.deviation, r.low, r.high, 0, r.core, r.core_low, r.core_high};
  const bool core = part == Part::kCore || part == Part::kCoreLow || part == Part::kCoreHigh;
  if (core && r.core_status != DORVEL_OK) return sqlite3_result_null(context);
  sqlite3_result_double(context, values[static_cast<int>(part)]);
}

// The frame's value, the group kept for the next rows.
template <Part part>
void value(sqlite3_context* context) {
  result<part>(context, static_cast<Group*>(sqlite3_aggregate_context(context, 0)));
}

// The group's value, and its pool freed.
template <Part part>
void final(sqlite3_context* context) {
  auto* group = static_cast<Group*>(sqlite3_aggregate_context(context, 0));
  result<part>(context, group);
  if (group != nullptr) {
    dorvel_pool_free(group->pool);
    group->pool = nullptr;
  }
}

#define DORVEL_POOL_ARGUMENTS "n300", "n100", "n50", "nmiss", "w300", "w100", "w50", "count_misses"

struct Aggregate {
  Signature signature;
  void (*value)(sqlite3_context*);
  void (*final)(sqlite3_context*);
};

#define DORVEL_AGGREGATE(name, part)                                            \
  {{name, 7, {DORVEL_POOL_ARGUMENTS}}, value<Part::part>, final<Part::part>}, { \
    {name, 8, {DORVEL_POOL_ARGUMENTS}}, value<Part::part>, final<Part::part>    \
  }

const Aggregate kAggregates[] = {
    DORVEL_AGGREGATE("dorvel_pool_estimate", kDeviation),
    DORVEL_AGGREGATE("dorvel_pool_estimate_low", kLow),
    DORVEL_AGGREGATE("dorvel_pool_estimate_high", kHigh),
    DORVEL_AGGREGATE("dorvel_pool_estimate_status", kStatus),
    DORVEL_AGGREGATE("dorvel_pool_core", kCore),
    DORVEL_AGGREGATE("dorvel_pool_core_low", kCoreLow),
    DORVEL_AGGREGATE("dorvel_pool_core_high", kCoreHigh),
};

}  // namespace

int register_pool_functions(sqlite3* db, char** error) {
  // Deterministic: the same plays give the same bits in any order.
  constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  for (const Aggregate& a : kAggregates) {
    const int rc = sqlite3_create_window_function(db, a.signature.name, a.signature.arity, kFlags,
                                                  const_cast<Signature*>(&a.signature), step<true>,
                                                  a.final, a.value, step<false>, nullptr);
    if (rc != SQLITE_OK) {
      if (error != nullptr)
        *error = sqlite3_mprintf("dorvel: cannot register %s", a.signature.name);
      return rc;
    }
  }
  return SQLITE_OK;
}

}  // namespace dorvel_internal::sqlite
