/* Hooks for the runtime's own tests and fault-injection runs. A program
 * never calls them. */
#ifndef DORVEL_RUNTIME_TESTING_H
#define DORVEL_RUNTIME_TESTING_H

#include <stdint.h>

#include "dorvel/runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the k-th runtime allocation from now on fail (1 = the next one);
 * 0 switches injection off. Only one allocation fails per call. */
void RuntimeFailAllocation(int64_t k);

/* Number of runtime allocations that the calling thread has made so far,
 * and of blocks it allocated less those it freed. They are kept per thread
 * so that counting costs an allocation no locked instruction; a thread
 * that frees its own blocks sees its live count return to where it was. */
int64_t RuntimeAllocationCount(void);
int64_t RuntimeLiveBlocks(void);

/* The pause after the out-of-memory notice, in milliseconds (3000). */
void RuntimeSetOutOfMemoryPause(int32_t milliseconds);

/* Number of working sets on the context's stack. */
int64_t RuntimeWorkingSetCount(RuntimeContext context);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_RUNTIME_TESTING_H */
