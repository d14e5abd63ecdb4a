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
 * no set-up call, accepts every input (NaN, infinities, negatives) and
 * never ends, pauses or prints anything in the calling process. */
#ifndef DORVEL_DORVEL_H
#define DORVEL_DORVEL_H

#include <stddef.h>
#include <stdint.h>

#define DORVEL_VERSION_MAJOR 1
#define DORVEL_VERSION_MINOR 0
#define DORVEL_VERSION_PATCH 0
#define DORVEL_VERSION_STRING "1.0.0"
/* MAJOR * 10000 + MINOR * 100 + PATCH, for #if tests. */
#define DORVEL_VERSION_NUMBER                                                     \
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
  DORVEL_STATUS_POSITION_OR_POWER = 4, /* the runtime: a position out of range, a failed power */
  DORVEL_STATUS_OUT_OF_MEMORY = 5,     /* no memory for the solve */
  DORVEL_STATUS_UNRESOLVED = 6,        /* a runtime function was not resolved */
  DORVEL_STATUS_BAD_ARGUMENTS = 12,    /* a runtime function rejected its arguments */
  DORVEL_STATUS_NOT_INITIALIZED = 20,  /* the solver module was not initialised */
  DORVEL_STATUS_HALVING_NO_END = 21,   /* the model exceeds the target at every x */
  DORVEL_STATUS_SECANT_NO_PROGRESS = 22, /* the target is beyond the model's reach */
  DORVEL_STATUS_NO_NUMBER = 23,        /* the model or the search gave no number */
  DORVEL_STATUS_RANKING_NO_MEMORY = 403 /* no memory for the ranking of the points */
};

/* Finds x for the target accuracy, the number of circles and the 300, 100
 * and 50 windows (ms). On success writes x to *x (1/x is the deviation in
 * ms) and returns 0; otherwise returns a status and leaves *x unwritten. */
DORVEL_API int32_t dorvel_solve(double accuracy, double circles, double w300, double w100,
                                double w50, double* x);

/* n solves over parallel arrays. Row i is solved as dorvel_solve would;
 * its status goes to status[i], and x[i] is written only where status[i]
 * is 0. Returns the number of rows whose status is not 0. */
DORVEL_API size_t dorvel_solve_array(size_t n, const double* accuracy, const double* circles,
                                     const double* w300, const double* w100, const double* w50,
                                     double* x, int32_t* status);

/* The accuracy model at x: the one-sided 99% upper limit of the average
 * score over `circles` circles, for these windows (the curve that
 * dorvel_solve meets the target on). Writes it to *accuracy and returns 0,
 * or returns a status and leaves *accuracy unwritten. */
DORVEL_API int32_t dorvel_accuracy(double x, double circles, double w300, double w100, double w50,
                                   double* accuracy);

/* A short sentence saying what a status means; never NULL ("unknown
 * status" for a code that no function returns). */
DORVEL_API const char* dorvel_status_text(int32_t status);

/* The library's version, as "MAJOR.MINOR.PATCH". */
DORVEL_API const char* dorvel_version(void);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_DORVEL_H */
