/* libdorvel: the timing deviation that an accuracy corresponds to.
 *
 * From a target accuracy (a fraction between 0 and 1), a number of circles
 * and the 300, 100 and 50 hit windows in milliseconds, dorvel_solve finds
 * the x at which the accuracy model (the one-sided 99% upper limit of the
 * average score over that many circles) meets the target; 1/x is the
 * timing deviation in milliseconds. The answers are bit for bit those of
 * the dorvel console program built for the same platform.
 *
 * Every function is safe to call from any number of threads at once, needs
 * no set-up call, accepts every input (NaN, infinities, negatives, zero
 * circles: the answer is a number or a status) and never ends, pauses or
 * prints anything in the calling process. The answers do not depend on
 * the caller's floating-point mode (rounding, flushing of subnormals, the
 * x87 precision on Windows): each call solves in the console program's and
 * gives the caller's mode back. Each thread solves on state of
 * its own, made on its first call and freed when the thread ends.
 *
 * Link with -ldorvel (pkg-config dorvel, or CMake's find_package(dorvel)
 * and the target dorvel::dorvel). */
#ifndef DORVEL_DORVEL_H
#define DORVEL_DORVEL_H

#include <stddef.h>
#include <stdint.h>

#define DORVEL_VERSION_MAJOR 1
#define DORVEL_VERSION_MINOR 2
#define DORVEL_VERSION_PATCH 0
#define DORVEL_VERSION_STRING "1.2.0"
/* MAJOR * 10000 + MINOR * 100 + PATCH, for #if tests. */
#define DORVEL_VERSION_NUMBER \
  (DORVEL_VERSION_MAJOR * 10000 + DORVEL_VERSION_MINOR * 100 + DORVEL_VERSION_PATCH)

/* Define DORVEL_STATIC when linking the static library on Windows. */
#if defined(_WIN32) && !defined(DORVEL_STATIC)
#ifdef DORVEL_BUILDING_LIBRARY
#define DORVEL_API __declspec(dllexport)
#else
#define DORVEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define DORVEL_API __attribute__((visibility("default")))
#else
#define DORVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses. 0 is success; dorvel_status_text gives each one's meaning. */
enum {
  DORVEL_OK = 0,
  DORVEL_STATUS_POSITION_OR_POWER = 4,   /* the runtime: a position out of range, a failed power */
  DORVEL_STATUS_OUT_OF_MEMORY = 5,       /* no memory for the solve */
  DORVEL_STATUS_UNRESOLVED = 6,          /* a runtime function was not resolved */
  DORVEL_STATUS_BAD_ARGUMENTS = 12,      /* rejected arguments; here: a NULL result */
  DORVEL_STATUS_NOT_INITIALIZED = 20,    /* the solver module was not initialised */
  DORVEL_STATUS_HALVING_NO_END = 21,     /* the model exceeds the target at every x */
  DORVEL_STATUS_SECANT_NO_PROGRESS = 22, /* the target is beyond the model's reach */
  DORVEL_STATUS_NO_NUMBER = 23,          /* the model or the search gave no number */
  DORVEL_STATUS_EVERY_DEVIATION = 24,    /* the target is met at every deviation: no x */
  DORVEL_STATUS_RANKING_NO_MEMORY = 403  /* no memory for the ranking of the points */
};

/* Statuses of the judgement counts, the estimate and the bound (since 1.1). */
enum {
  DORVEL_STATUS_COUNTS_NOT_WHOLE = 25,    /* a count is negative, not whole or not a number */
  DORVEL_STATUS_COUNTS_ALL_ZERO = 26,     /* every count is 0 */
  DORVEL_STATUS_COUNTS_TOO_MANY = 27,     /* more circles than an exact accuracy allows */
  DORVEL_STATUS_NO_ESTIMATE = 28,         /* no hits to estimate the deviation from */
  DORVEL_STATUS_WINDOWS_OUT_OF_ORDER = 29 /* not 0 <= w300 <= w100 <= w50 */
};

/* Statuses since 1.2. */
enum {
  DORVEL_STATUS_UNREADABLE_FIELD = 30,  /* a table's field is not a number (dorvel_read_number) */
  DORVEL_STATUS_CIRCLES_NOT_WHOLE = 31, /* the limit needs a whole number of circles (or +inf) */
  DORVEL_STATUS_POOL_NOT_ADDED = 32,    /* a play removed from a pool that does not hold it */
  DORVEL_STATUS_POOL_STATE_INVALID = 33 /* bytes that are not a pool's saved state */
};

/* The most circles whose accuracy dorvel_counts_accuracy forms exactly:
 * 6 times it is at most 2^53. */
#define DORVEL_MAX_COUNTED_CIRCLES 1501199875790165.0

/* Finds x for the target accuracy (a fraction, 0.95 for 95%), the number
 * of circles and the 300, 100 and 50 windows in milliseconds. On success
 * writes x to *x and returns 0; 1/x is the timing deviation in ms. On
 * failure returns a status (see dorvel_status_text) and leaves *x as it
 * was; a NULL x gives DORVEL_STATUS_BAD_ARGUMENTS. A target that every
 * deviation meets (a target of 0, a circle count near 0) has no x:
 * DORVEL_STATUS_EVERY_DEVIATION, where the console program prints its
 * fixed 10. Windows out of order (not 0 <= w300 <= w100 <= w50; a NaN
 * window is left to the model) give DORVEL_STATUS_WINDOWS_OUT_OF_ORDER,
 * where the console program answers with a warning; so do
 * dorvel_solve_array, dorvel_accuracy and dorvel_bound. The first call on a
 * thread sets up what the thread's solves need (and, the first in the
 * process, the solver itself); when memory runs out there, it returns
 * DORVEL_STATUS_OUT_OF_MEMORY and the next call tries again. */
DORVEL_API int32_t dorvel_solve(double accuracy, double circles, double w300, double w100,
                                double w50, double* x);

/* n solves over parallel arrays of n values each, as n calls of
 * dorvel_solve would make them but without a call's overhead per row and
 * without allocating. Row i's status goes to status[i], and x[i] is written
 * only where status[i] is 0. Returns the number of rows whose status is not
 * 0: n, with nothing written, when an array is NULL; n, with every status
 * set, when the thread's first call finds no memory. */
DORVEL_API size_t dorvel_solve_array(size_t n, const double* accuracy, const double* circles,
                                     const double* w300, const double* w100, const double* w50,
                                     double* x, int32_t* status);

/* The accuracy model at x: the one-sided 99% upper limit of the average
 * score over `circles` circles for these windows, the curve whose meeting
 * with the target dorvel_solve finds (bit for bit the value it uses). Gives
 * the accuracy that a deviation of 1/x ms corresponds to. Writes it to
 * *accuracy and returns 0, or returns a status and leaves *accuracy as it
 * was (DORVEL_STATUS_BAD_ARGUMENTS for a NULL accuracy; the set-up of a
 * thread's first call as for dorvel_solve). */
DORVEL_API int32_t dorvel_accuracy(double x, double circles, double w300, double w100, double w50,
                                   double* accuracy);

/* The accuracy and the number of circles of a play from its judgement
 * counts: circles = n300 + n100 + n50 + nmiss and accuracy =
 * (6*n300 + 2*n100 + n50) / (6*circles), numerator and denominator formed
 * exactly and divided once, so the same counts always give the same double
 * and dorvel_solve on it gives the answer of that accuracy typed in. The
 * counts are doubles that must be whole and 0 or more, not all 0, and add
 * up to at most DORVEL_MAX_COUNTED_CIRCLES (where every sum is exact).
 * Writes both and returns 0, or returns DORVEL_STATUS_COUNTS_NOT_WHOLE,
 * _ALL_ZERO or _TOO_MANY (DORVEL_STATUS_BAD_ARGUMENTS for a NULL pointer)
 * and writes nothing. */
DORVEL_API int32_t dorvel_counts_accuracy(double n300, double n100, double n50, double nmiss,
                                          double* accuracy, double* circles);

/* The timing deviation (ms) that the counts point to, by maximum
 * likelihood: with normal hit errors of deviation 1/x a hit lands within a
 * window w with probability erf(w*x/sqrt(2)), and the counts are
 * multinomial over the four judgements. By default (count_misses 0) only
 * the hits count, conditioned on landing within the 50 window; count_misses
 * non-zero adds the misses and drops the conditioning. *low and *high are
 * the ends of the 99% range (the deviations whose likelihood ratio to the
 * estimate's is within the chi-squared 0.99 quantile,
 * 6.6348966010212145); an end that does not exist is +inf (high) or 0
 * (low). All 300s give an estimate
 * of 0; counts that spread wider than any normal error explains, or only
 * misses counted, give +inf. Returns 0, a counts status as for
 * dorvel_counts_accuracy, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER (the windows
 * must be finite, 0 <= w300 <= w100 <= w50 with w50 above 0, and a band of
 * zero width must hold no judgement), or
 * DORVEL_STATUS_NO_ESTIMATE when there are no hits and the misses are not
 * counted; on failure nothing is written. */
DORVEL_API int32_t dorvel_estimate(double n300, double n100, double n50, double nmiss, double w300,
                                   double w100, double w50, int count_misses, double* deviation,
                                   double* low, double* high);

/* The deviation (ms) at which the model (dorvel_accuracy) equals the target
 * exactly, within a unit or two in the last place: the crossing that
 * dorvel_solve's answer lies near (it keeps the search's own last point).
 * Returns 0, or dorvel_solve's status for the same inputs, or
 * DORVEL_STATUS_EVERY_DEVIATION when the model meets the
 * target at every deviation; on failure *deviation is left as it was. */
DORVEL_API int32_t dorvel_bound(double accuracy, double circles, double w300, double w100,
                                double w50, double* deviation);

/* ---- Since 1.2 ------------------------------------------------------ */

/* The 99% upper limit of the timing deviation (ms) that an accuracy over a
 * whole number of circles allows: with hit errors normal of deviation s,
 * the counts multinomial and a play's score (6*n300 + 2*n100 + n50) /
 * (6*circles), the s at which a score of at least `accuracy` comes in 1
 * play of 100. For every true deviation the limit lies at or above it in
 * at least 99% of plays. circles = +inf gives the deviation whose mean
 * score is exactly the accuracy (what a player "averages"); an accuracy of
 * 0 (or less) gives +inf. The chance is computed to a relative 1e-6 or
 * better. Returns 0, DORVEL_STATUS_CIRCLES_NOT_WHOLE,
 * DORVEL_STATUS_WINDOWS_OUT_OF_ORDER, DORVEL_STATUS_SECANT_NO_PROGRESS (a
 * score that no deviation reaches: above a third with a 300 window of 0),
 * or DORVEL_STATUS_NO_NUMBER (NaN, an accuracy above 1, circles not above
 * 0); on failure *deviation is left as it was. */
DORVEL_API int32_t dorvel_limit(double accuracy, double circles, double w300, double w100,
                                double w50, double* deviation);

/* Everything the counts say, as one record: the estimate and its 99%
 * range (as dorvel_estimate), the core estimate from how the 300s and 100s
 * alone split (hits within the 100 window, the same likelihood conditioned
 * on that window), and a fit check: the likelihood-ratio statistic of the
 * fitted normal model against the counts' own proportions, with fit_df
 * degrees of freedom (1 for the hits alone, 2 with the misses counted) and
 * its p-value. A small p-value says that normal errors do not explain the
 * split: typically a few hits far off, which widen the overall figure while
 * the core estimate times the bulk of the hits. */
typedef struct dorvel_estimate_result {
  double deviation, low, high;
  double core, core_low, core_high; /* NaN where core_status is not 0 */
  int32_t core_status;              /* 0, or why there is no core estimate */
  int32_t fit_df;                   /* 0 where no check is possible (p is then NaN) */
  double fit_statistic, fit_p;
} dorvel_estimate_result;

/* As dorvel_estimate, filling the whole record. Returns dorvel_estimate's
 * status for the same inputs (the core estimate's own failure is
 * core_status only); on failure *result is not written. The check's degrees
 * of freedom are the kinds of judgement the windows allow (300, 100 and 50
 * bands wider than 0, and the misses where they are counted) less 2; with
 * fewer than two kinds seen (all 300s, only misses) or none left, fit_df is
 * 0 and the statistic and p are NaN. The core is the estimate of the 300s
 * and 100s alone on the 300 and 100 windows (0 for all 300s, +inf for only
 * 100s); core_status is DORVEL_STATUS_NO_ESTIMATE where there are neither or
 * the two windows are alike. */
DORVEL_API int32_t dorvel_estimate_fit(double n300, double n100, double n50, double nmiss,
                                       double w300, double w100, double w50, int count_misses,
                                       dorvel_estimate_result* result);

/* Reads a number text as every front end does: blanks around it, a
 * percentage ("95.5%", "95,5 %"), decimals as strtod reads them; flags
 * choose decimal commas and a 0-100 scale. Returns 0 with *value, or
 * DORVEL_STATUS_UNREADABLE_FIELD (nothing written; also for an empty or
 * blank text), or DORVEL_STATUS_BAD_ARGUMENTS for a NULL value, a NULL
 * text of non-zero length or a flag this library does not know. `text`
 * need not end in a NUL: `length` bytes are read, and a NUL among them
 * makes the text unreadable. The caller's rounding mode changes nothing. */
enum {
  DORVEL_READ_PERCENT_SIGN = 1,   /* a trailing % makes a percentage */
  DORVEL_READ_PERCENT_SCALE = 2,  /* the number is written from 0 to 100 */
  DORVEL_READ_DECIMAL_COMMA = 4   /* 0,955 is 0.955 (a point is then not a decimal mark) */
};
DORVEL_API int32_t dorvel_read_number(const char* text, size_t length, unsigned flags,
                                      double* value);

/* ---- The batch: columns in, columns out ---------------------------- */

/* A column of values: row i is data[i * stride]; a stride of 0 gives
 * every row data[0] (a scalar broadcast). Strides count elements. */
typedef struct dorvel_column {
  const double* data;
  ptrdiff_t stride;
} dorvel_column;

/* A column written by the batch, row i at data[i * stride]; a NULL data
 * is not written. */
typedef struct dorvel_out_column {
  double* data;
  ptrdiff_t stride;
} dorvel_out_column;

enum {
  DORVEL_BATCH_COUNTS = 1,       /* rows are judgement counts, not accuracy and circles */
  DORVEL_BATCH_BOUND = 2,        /* also the bound */
  DORVEL_BATCH_ESTIMATE = 4,     /* also the estimate (counts only) */
  DORVEL_BATCH_COUNT_MISSES = 8, /* the estimate counts the misses */
  DORVEL_BATCH_LIMIT = 16,       /* also the limit */
  DORVEL_BATCH_FIT = 32,         /* also the core estimate and the fit check (counts only) */
  DORVEL_BATCH_NO_SOLVE = 64     /* no solve: x and deviation NaN, the status the other steps' */
};

/* One batch of rows. Inputs: accuracy and circles, or with
 * DORVEL_BATCH_COUNTS the four counts (which then also give accuracy and
 * circles), and the windows. Outputs: any that are not NULL; a figure not
 * found or not asked for is NaN. An output's stride of 0 is taken as 1
 * (outputs are never broadcast), and so is a status_stride of 0.
 * status[i] is the row's first failed step's, in the one order: the
 * counts, the solve, the bound, the limit, the estimate; every figure
 * whose own step succeeded is written. Counts that fail end their row
 * (the later steps would repeat their status). DORVEL_BATCH_FIT implies
 * the estimate. DORVEL_BATCH_NO_SOLVE leaves the solve out, for callers
 * that want another figure alone with its own status (the estimate's
 * columns, the limit's); the bound still solves for itself. Flags this
 * library does not know, the estimate or the fit check without counts, or
 * a NULL input column that the flags need give every row
 * DORVEL_STATUS_BAD_ARGUMENTS and NaN figures. */
typedef struct dorvel_batch {
  size_t rows;
  unsigned flags;
  dorvel_column accuracy, circles;
  dorvel_column n300, n100, n50, nmiss;
  dorvel_column w300, w100, w50;
  dorvel_out_column x, deviation;
  dorvel_out_column counted_accuracy, counted_circles; /* what the counts make */
  dorvel_out_column bound, limit;
  dorvel_out_column estimate, low, high;
  dorvel_out_column core, core_low, core_high, fit_p;
  int32_t* status; /* required */
  ptrdiff_t status_stride;
} dorvel_batch;

/* Runs the batch on the calling thread (a caller splits its rows over
 * threads with a record for each part). Returns the number of rows whose
 * status is not 0: all of them, nothing written, for a NULL status; 0 for
 * a NULL batch. */
DORVEL_API size_t dorvel_batch_run(const dorvel_batch* batch);

/* ---- The pool: one deviation over many plays ------------------------ */

/* Plays taken to share one deviation: the estimate maximises the sum of
 * their likelihoods (each as dorvel_estimate forms it). Plays with the same
 * windows add their counts exactly, so the answer's bits depend on the
 * plays alone: not on their order, on how they were split into pools, nor
 * on which pools were merged. A pool is not safe to use from two threads at
 * once; different pools are. */
typedef struct dorvel_pool dorvel_pool;

typedef struct dorvel_pool_result {
  double deviation, low, high;
  double core, core_low, core_high; /* NaN where core_status is not 0 */
  int32_t core_status;
  double plays, circles;
} dorvel_pool_result;

/* A new empty pool (count_misses as for dorvel_estimate) in *pool; 0 or
 * DORVEL_STATUS_OUT_OF_MEMORY. */
DORVEL_API int32_t dorvel_pool_new(int count_misses, dorvel_pool** pool);
DORVEL_API void dorvel_pool_free(dorvel_pool* pool);

/* Adds one play. A play that dorvel_estimate refuses for its counts or
 * windows is not pooled but remembered by its status: while the pool holds
 * one, dorvel_pool_estimate answers the smallest such status. Returns 0
 * (the play was taken, pooled or remembered), DORVEL_STATUS_COUNTS_TOO_MANY
 * where the pool's circles would pass 2^64 (the play not taken) or
 * DORVEL_STATUS_OUT_OF_MEMORY. */
DORVEL_API int32_t dorvel_pool_add(dorvel_pool* pool, double n300, double n100, double n50,
                                   double nmiss, double w300, double w100, double w50);

/* Takes one play out again (a moving window's inverse step), a refused
 * one as well: 0, or
 * DORVEL_STATUS_POOL_NOT_ADDED where the pool holds no such play. */
DORVEL_API int32_t dorvel_pool_remove(dorvel_pool* pool, double n300, double n100, double n50,
                                      double nmiss, double w300, double w100, double w50);

/* Adds every play of `from` to `into` (both must count misses alike, else
 * DORVEL_STATUS_BAD_ARGUMENTS); DORVEL_STATUS_COUNTS_TOO_MANY where the
 * circles would pass 2^64 or DORVEL_STATUS_OUT_OF_MEMORY, `into` then
 * unchanged. */
DORVEL_API int32_t dorvel_pool_merge(dorvel_pool* into, const dorvel_pool* from);

/* The pool's state as bytes, the same on every platform: *size is always
 * set to the bytes needed, and they are written where capacity allows
 * (else DORVEL_STATUS_BAD_ARGUMENTS, nothing written). */
DORVEL_API int32_t dorvel_pool_save(const dorvel_pool* pool, void* bytes, size_t capacity,
                                    size_t* size);

/* A new pool from saved bytes: 0, DORVEL_STATUS_POOL_STATE_INVALID or
 * DORVEL_STATUS_OUT_OF_MEMORY. */
DORVEL_API int32_t dorvel_pool_load(const void* bytes, size_t size, dorvel_pool** pool);

/* The pooled estimate: 0 with *result, or the smallest status of the
 * pool's refused plays, DORVEL_STATUS_COUNTS_ALL_ZERO for an empty pool,
 * DORVEL_STATUS_COUNTS_TOO_MANY past DORVEL_MAX_COUNTED_CIRCLES circles in
 * all, or DORVEL_STATUS_NO_ESTIMATE as for one play; plays and circles
 * (those of the pooled plays) are written whatever the status. */
DORVEL_API int32_t dorvel_pool_estimate(const dorvel_pool* pool, dorvel_pool_result* result);

/* Adds n plays from columns (as the batch's) to the pool; per-row statuses
 * as dorvel_pool_add's go to status (may be NULL). Returns the number of
 * rows whose status is not 0. */
DORVEL_API size_t dorvel_pool_add_columns(dorvel_pool* pool, size_t n, dorvel_column n300,
                                          dorvel_column n100, dorvel_column n50,
                                          dorvel_column nmiss, dorvel_column w300,
                                          dorvel_column w100, dorvel_column w50, int32_t* status);

/* A short phrase saying what a status means, the words the console program
 * prints; a static string, never NULL ("unknown status" for a code that no
 * function returns). */
DORVEL_API const char* dorvel_status_text(int32_t status);

/* The library's version, "MAJOR.MINOR.PATCH": that of the library loaded,
 * which may be newer than the DORVEL_VERSION_STRING compiled against. */
DORVEL_API const char* dorvel_version(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_DORVEL_H */
