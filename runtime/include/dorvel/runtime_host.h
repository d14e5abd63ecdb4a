/* Services for a host that runs compiled code inside another program (a
 * library, say), where ending the process on out of memory is not an
 * option. They are not part of the contract with compiled code: the host
 * calls them around its calls into the module.
 *
 * None of them ends or pauses the process: when memory runs out they say
 * so in their answer and leave nothing new behind. */
#ifndef DORVEL_RUNTIME_HOST_H
#define DORVEL_RUNTIME_HOST_H

#include <stdint.h>

#include "dorvel/runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

/* CreateRuntimeContext, except that it returns NULL when memory for the
 * context runs out (and for any version other than kRuntimeInterfaceVersion). */
RuntimeContext RuntimeTryCreateContext(int32_t version);

/* Frees a context with all that it holds: its working sets and their
 * tensors, and its scratch. NULL is allowed. */
void RuntimeDestroyContext(RuntimeContext context);

/* Gets the context ready to lend a set of n cells without allocating: its
 * top working set is free and has at least n cells, and cell i holds a
 * list of `length` elements of type types[i] (zero-filled when new). A
 * later GetWorkingTensors for at most n cells lends that set, and services
 * asked for lists of those types and that length refill its tensors in
 * place. Returns 0, 12 for a negative count or length or an unknown type,
 * or 5 when memory runs out; then a set that this call made is freed
 * again. */
int32_t RuntimeReserveWorkingSet(RuntimeContext context, int64_t n, const int32_t* types,
                                 int64_t length);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_RUNTIME_HOST_H */
