/* dorvel's SQL functions for PostgreSQL (CREATE EXTENSION dorvel): thin
 * shells over the library's C API, so that a query gives the same doubles,
 * bit for bit, as dorvel_solve and dorvel_accuracy. Every function is
 * declared STRICT (a NULL argument gives NULL without a call), IMMUTABLE
 * and PARALLEL SAFE: the library keeps its state per thread and needs no
 * set-up, so each backend and parallel worker solves on its own.
 *
 * The functions (the scripts dorvel--*.sql create them; docs/sql.md says
 * what each gives; a test holds the three to each other):
 *   dorvel_x(accuracy, circles, w300, w100, w50)
 *   dorvel_deviation(accuracy, circles, w300, w100, w50)
 *   dorvel_status(accuracy, circles, w300, w100, w50)
 *   dorvel_status_text(status)
 *   dorvel_accuracy(x, circles, w300, w100, w50)
 *   dorvel_bound(accuracy, circles, w300, w100, w50)
 *   dorvel_limit(accuracy, circles, w300, w100, w50), dorvel_limit_status(...)
 *   dorvel_counts_accuracy(n300, n100, n50, nmiss)
 *   dorvel_estimate(n300, n100, n50, nmiss, w300, w100, w50[, count_misses])
 *   dorvel_estimate_low(...), dorvel_estimate_high(...), dorvel_estimate_status(...)
 *   dorvel_core(...), dorvel_core_low(...), dorvel_core_high(...), dorvel_core_status(...)
 *   dorvel_fit_p(...)
 *   dorvel_solve(accuracy, circles, w300, w100, w50): the dorvel_result
 *     (x, deviation, status, message) of one solve
 * the core estimate and the fit check (dorvel_estimate_fit) with the
 * arguments of dorvel_estimate; each is NULL where the library answers a
 * status. In dorvel_pg_pool.c, the pooled estimate's aggregates, with the
 * same arguments:
 *   dorvel_pool_estimate(...), dorvel_pool_estimate_low(...),
 *   dorvel_pool_estimate_high(...), dorvel_pool_estimate_status(...),
 *   dorvel_pool_core(...), dorvel_pool_core_low(...), dorvel_pool_core_high(...),
 *   dorvel_pool(...): the whole dorvel_pool_result
 * and their machinery (functions of an internal state, not for calls). */
/* postgres.h comes first, as in every file of a server module. */
/* clang-format off */
#include "postgres.h"
/* clang-format on */

#include <dorvel/dorvel.h>

#include "access/htup_details.h"
#include "fmgr.h"
#include "funcapi.h"
#include "utils/builtins.h"

PG_MODULE_MAGIC;

PG_FUNCTION_INFO_V1(dorvel_pg_x);
PG_FUNCTION_INFO_V1(dorvel_pg_deviation);
PG_FUNCTION_INFO_V1(dorvel_pg_status);
PG_FUNCTION_INFO_V1(dorvel_pg_accuracy);
PG_FUNCTION_INFO_V1(dorvel_pg_status_text);
PG_FUNCTION_INFO_V1(dorvel_pg_solve);
PG_FUNCTION_INFO_V1(dorvel_pg_counts_accuracy);
PG_FUNCTION_INFO_V1(dorvel_pg_estimate);
PG_FUNCTION_INFO_V1(dorvel_pg_estimate_low);
PG_FUNCTION_INFO_V1(dorvel_pg_estimate_high);
PG_FUNCTION_INFO_V1(dorvel_pg_estimate_status);
PG_FUNCTION_INFO_V1(dorvel_pg_bound);
PG_FUNCTION_INFO_V1(dorvel_pg_limit);
PG_FUNCTION_INFO_V1(dorvel_pg_limit_status);
PG_FUNCTION_INFO_V1(dorvel_pg_core);
PG_FUNCTION_INFO_V1(dorvel_pg_core_low);
PG_FUNCTION_INFO_V1(dorvel_pg_core_high);
PG_FUNCTION_INFO_V1(dorvel_pg_core_status);
PG_FUNCTION_INFO_V1(dorvel_pg_fit_p);

/* The solve of the five float8 arguments of the call. */
static int32 solve_arguments(FunctionCallInfo fcinfo, double* x) {
  return dorvel_solve(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                      PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), x);
}

/* x, or NULL where the solve fails. */
Datum dorvel_pg_x(PG_FUNCTION_ARGS) {
  double x = 0;
  if (solve_arguments(fcinfo, &x) != DORVEL_OK) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(x);
}

/* The deviation in ms, 1/x, or NULL where the solve fails. */
Datum dorvel_pg_deviation(PG_FUNCTION_ARGS) {
  double x = 0;
  if (solve_arguments(fcinfo, &x) != DORVEL_OK) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(1 / x);
}

/* The solve's status, 0 on success. */
Datum dorvel_pg_status(PG_FUNCTION_ARGS) {
  double x = 0;
  PG_RETURN_INT32(solve_arguments(fcinfo, &x));
}

/* The model at x, or NULL where it gives a status. */
Datum dorvel_pg_accuracy(PG_FUNCTION_ARGS) {
  double accuracy = 0;
  if (dorvel_accuracy(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                      PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), &accuracy) != DORVEL_OK) {
    PG_RETURN_NULL();
  }
  PG_RETURN_FLOAT8(accuracy);
}

/* What a status means, in the console program's words. */
Datum dorvel_pg_status_text(PG_FUNCTION_ARGS) {
  PG_RETURN_TEXT_P(cstring_to_text(dorvel_status_text(PG_GETARG_INT32(0))));
}

/* The whole answer as a dorvel_result (x, deviation, status, message): the
 * numbers NULL and the status's text where the solve fails, the message
 * NULL where it succeeds. */
Datum dorvel_pg_solve(PG_FUNCTION_ARGS) {
  TupleDesc descriptor;
  Datum values[4];
  bool nulls[4] = {false, false, false, false};
  double x = 0;
  int32 status;
  if (get_call_result_type(fcinfo, NULL, &descriptor) != TYPEFUNC_COMPOSITE) {
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("dorvel_solve: called where no record can be returned")));
  }
  descriptor = BlessTupleDesc(descriptor);
  status = solve_arguments(fcinfo, &x);
  values[0] = Float8GetDatum(x);
  values[1] = Float8GetDatum(1 / x);
  values[2] = Int32GetDatum(status);
  values[3] = (Datum)0;
  if (status == DORVEL_OK) {
    nulls[3] = true;
  } else {
    nulls[0] = nulls[1] = true;
    values[3] = PointerGetDatum(cstring_to_text(dorvel_status_text(status)));
  }
  PG_RETURN_DATUM(HeapTupleGetDatum(heap_form_tuple(descriptor, values, nulls)));
}

/* Since 1.1: the judgement counts, the estimate and the bound. */

/* The accuracy of the counts (n300, n100, n50, nmiss), or NULL where they
 * make none. */
Datum dorvel_pg_counts_accuracy(PG_FUNCTION_ARGS) {
  double accuracy = 0, circles = 0;
  if (dorvel_counts_accuracy(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                             PG_GETARG_FLOAT8(3), &accuracy, &circles) != DORVEL_OK) {
    PG_RETURN_NULL();
  }
  PG_RETURN_FLOAT8(accuracy);
}

/* The estimate of the counts and windows, the eighth argument saying
 * whether the misses count: its status, and its parts (the estimate, the
 * low and the high end of its range). */
static int32 estimate_of(FunctionCallInfo fcinfo, double parts[3]) {
  return dorvel_estimate(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                         PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), PG_GETARG_FLOAT8(5),
                         PG_GETARG_FLOAT8(6), PG_GETARG_BOOL(7) ? 1 : 0, &parts[0], &parts[1],
                         &parts[2]);
}

/* Part 0, 1 or 2 of the estimate; false where there is none. */
static bool estimate_part(FunctionCallInfo fcinfo, int part, double* answer) {
  double parts[3] = {0, 0, 0};
  if (estimate_of(fcinfo, parts) != DORVEL_OK) return false;
  *answer = parts[part];
  return true;
}

/* The estimate's status, 0 where there is one. */
Datum dorvel_pg_estimate_status(PG_FUNCTION_ARGS) {
  double parts[3] = {0, 0, 0};
  PG_RETURN_INT32(estimate_of(fcinfo, parts));
}

Datum dorvel_pg_estimate(PG_FUNCTION_ARGS) {
  double answer = 0;
  if (!estimate_part(fcinfo, 0, &answer)) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(answer);
}

Datum dorvel_pg_estimate_low(PG_FUNCTION_ARGS) {
  double answer = 0;
  if (!estimate_part(fcinfo, 1, &answer)) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(answer);
}

Datum dorvel_pg_estimate_high(PG_FUNCTION_ARGS) {
  double answer = 0;
  if (!estimate_part(fcinfo, 2, &answer)) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(answer);
}

/* The deviation at which the model meets the target exactly, or NULL. */
Datum dorvel_pg_bound(PG_FUNCTION_ARGS) {
  double deviation = 0;
  if (dorvel_bound(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                   PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), &deviation) != DORVEL_OK) {
    PG_RETURN_NULL();
  }
  PG_RETURN_FLOAT8(deviation);
}

/* Since 1.2: the limit and the fit check. */

/* The 99% upper limit of the deviation (dorvel_limit), or NULL. */
Datum dorvel_pg_limit(PG_FUNCTION_ARGS) {
  double deviation = 0;
  if (dorvel_limit(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                   PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), &deviation) != DORVEL_OK) {
    PG_RETURN_NULL();
  }
  PG_RETURN_FLOAT8(deviation);
}

/* The limit's status, 0 where there is one. */
Datum dorvel_pg_limit_status(PG_FUNCTION_ARGS) {
  double deviation = 0;
  PG_RETURN_INT32(dorvel_limit(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                               PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), &deviation));
}

/* The fit record of the counts, windows and count_misses: its status. */
static int32 fit_of(FunctionCallInfo fcinfo, dorvel_estimate_result* result) {
  return dorvel_estimate_fit(PG_GETARG_FLOAT8(0), PG_GETARG_FLOAT8(1), PG_GETARG_FLOAT8(2),
                             PG_GETARG_FLOAT8(3), PG_GETARG_FLOAT8(4), PG_GETARG_FLOAT8(5),
                             PG_GETARG_FLOAT8(6), PG_GETARG_BOOL(7) ? 1 : 0, result);
}

/* The core estimate's part (0 the estimate, 1 low, 2 high), or NULL. */
static Datum core_part(FunctionCallInfo fcinfo, int part) {
  dorvel_estimate_result r;
  if (fit_of(fcinfo, &r) != DORVEL_OK || r.core_status != DORVEL_OK) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(part == 0 ? r.core : part == 1 ? r.core_low : r.core_high);
}

Datum dorvel_pg_core(PG_FUNCTION_ARGS) {
  return core_part(fcinfo, 0);
}
Datum dorvel_pg_core_low(PG_FUNCTION_ARGS) {
  return core_part(fcinfo, 1);
}
Datum dorvel_pg_core_high(PG_FUNCTION_ARGS) {
  return core_part(fcinfo, 2);
}

/* The core estimate's status: the estimate's where that fails, else its own. */
Datum dorvel_pg_core_status(PG_FUNCTION_ARGS) {
  dorvel_estimate_result r;
  const int32 status = fit_of(fcinfo, &r);
  PG_RETURN_INT32(status != DORVEL_OK ? status : r.core_status);
}

/* The fit check's p-value, or NULL where no check is possible. */
Datum dorvel_pg_fit_p(PG_FUNCTION_ARGS) {
  dorvel_estimate_result r;
  if (fit_of(fcinfo, &r) != DORVEL_OK || r.fit_df == 0) PG_RETURN_NULL();
  PG_RETURN_FLOAT8(r.fit_p);
}
