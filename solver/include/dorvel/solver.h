/* The deviation solver module: its three exported entry points. */
#ifndef DORVEL_SOLVER_H
#define DORVEL_SOLVER_H

#include <stdint.h>

#include "dorvel/runtime.h"

/* The console program exports the entry points; a library that carries the
 * module inside defines DORVEL_MODULE_NOT_EXPORTED and keeps them hidden. */
#if defined(DORVEL_MODULE_NOT_EXPORTED)
#define DORVEL_EXPORT
#elif defined(_WIN32)
#define DORVEL_EXPORT __declspec(dllexport)
#else
#define DORVEL_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses of the solver's own, beside those of the runtime (0, 4, 5, 6,
 * 12, 403) that it passes on unchanged. */
enum {
  kStatusNotInitialized = 20,   /* dorvel before a successful Initialize_dorvel */
  kStatusHalvingNoEnd = 21,     /* the model stays above the target down to x = 0 */
  kStatusSecantNoProgress = 22, /* the secant steps stopped making progress */
  kStatusNoNumber = 23          /* the model or the secant steps gave no number */
};

/* Prepares the module: keeps the context's service table, creates the
 * constant order tensor, stores the constants and resolves the runtime
 * functions. 0 when ready (also when it already was), 6 when a runtime
 * function cannot be resolved, else the status of AllocateTensor. */
DORVEL_EXPORT int32_t Initialize_dorvel(RuntimeContext context);

/* Marks the module uninitialised; releases nothing. */
DORVEL_EXPORT void Uninitialize_dorvel(RuntimeContext context);

/* Finds the x at which the accuracy model meets the target accuracy for
 * this number of circles and these 300, 100 and 50 windows. On success
 * writes x to *result and returns 0; on failure leaves *result untouched
 * and returns the failure status. */
DORVEL_EXPORT int32_t dorvel(RuntimeContext context, double target_accuracy, double circles,
                             double window300, double window100, double window50, double* result);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_SOLVER_H */
