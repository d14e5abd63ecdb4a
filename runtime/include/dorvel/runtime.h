/* The runtime for compiled code: the whole contract between the runtime and
 * the code that it serves.
 *
 * Compiled code holds a RuntimeContext, reaches every runtime operation
 * through the CompiledServices table of that context, and fetches named
 * functions by name (LookupFunction). Everything crosses this boundary as
 * plain records, function pointers and integer statuses; nothing throws.
 *
 * Positions handed to or by the runtime count from 1; negative positions
 * count from the end. */
#ifndef DORVEL_RUNTIME_H
#define DORVEL_RUNTIME_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ------------------------------------------------------ */

enum {
  kStatusSuccess = 0,
  kStatusPositionOutOfRange = 4, /* ExtractParts; a failed integer power */
  kStatusOutOfMemory = 5,        /* AllocateTensor: no memory, count overflow */
  kStatusUnresolved = 6,         /* a runtime function or kernel not resolved */
  kStatusBadArguments = 12,      /* argument count or kind, unknown name */
  kStatusOrderingNoMemory = 403  /* Ordering: no memory for its result */
};

/* ---- Tensors ----------------------------------------------------------- */

/* Element type codes. */
enum {
  kTypeInteger = 2, /* int64_t */
  kTypeReal = 3,    /* double */
  kTypeComplex = 4  /* two doubles, real part first */
};

/* The tensor record. The field order is part of the contract. Compiled code
 * reads every field of a tensor that the runtime made and writes its
 * elements; the other fields change only through the services. A record
 * that compiled code fills in itself sets the runtime's words to 0. */
typedef struct MTensorRecord {
  double reserved;  /* the runtime's own */
  int64_t* dims;    /* rank extents */
  int64_t rank;     /* number of extents */
  int32_t type;     /* element type code */
  int32_t flags[2]; /* the runtime's own */
  int64_t count;    /* product of the extents, 1 at rank 0 */
  void* data;       /* count elements, flat, last extent fastest */
} MTensorRecord;

typedef MTensorRecord* MTensor;

/* A cell is a place that holds an MTensor handle or NULL. Services that
 * produce a tensor take the address of a cell: they create its tensor when
 * the cell is empty and reuse its storage when it fits. The runtime owns the
 * tensor held by a cell of a working set. */
typedef MTensor MTensorCell;

/* A set of n cells that the runtime lends to one call of compiled code. */
typedef struct WorkingTensors {
  MTensorCell* slots; /* length cells */
  int64_t length;     /* number of cells */
  int32_t in_use;     /* 1 while lent, 0 when given back */
} WorkingTensors;

/* ---- Context ----------------------------------------------------------- */

typedef struct CompiledServices CompiledServices;

/* The context record. The runtime keeps its own state behind it. */
typedef struct RuntimeContextRecord {
  const CompiledServices* services;
} RuntimeContextRecord;

typedef RuntimeContextRecord* RuntimeContext;

enum { kRuntimeInterfaceVersion = 4 };

/* Makes a context for the given interface version; NULL for any other
 * version. The first creation in the process also builds the table of named
 * functions. When memory for the context runs out, the runtime writes its
 * out-of-memory notice, waits 3 seconds and ends the process with code 1. */
RuntimeContext CreateRuntimeContext(int32_t version);

/* ---- Named functions and kernels --------------------------------------- */

/* A named function: (context, argument count, arguments, result). The
 * argument array holds argc argument pointers followed by the result
 * pointer; a tensor passes as the address of its cell, a scalar as the
 * address of its value. Returns a status. */
typedef int32_t (*NamedFunction)(RuntimeContext context, int64_t argc, void** args, void* result);

/* Element strides of an OperationKernel, counted in elements; 0 repeats one
 * element. */
typedef struct KernelStrides {
  int64_t result;
  int64_t first;
  int64_t second;
} KernelStrides;

enum {
  kKernelDetectOverflow = 4, /* integer power: overflow fails the element */
  kKernelAllowParallel = 8   /* the runtime may split the work */
};

/* An element-wise two-operand kernel. Returns 0 when every element
 * succeeded, else the position (from 1) of the first element that failed;
 * elements before it are written, it and later ones are not. */
typedef int64_t (*OperationKernel)(void* result, const void* first, const void* second,
                                   int64_t count, const KernelStrides* strides, uint32_t flags);

enum { kOperationPower = 263 };

/* ---- The service table ------------------------------------------------- */

/* One table, shared by all contexts. Word 0 holds 1; slot k is the k-th
 * pointer after it. Slots without an operation here are NULL.
 *
 *  1 GetWorkingTensors      lend a set of at least n cells, marked in use
 *  2 ReleaseWorkingTensors  give a set back (its tensors stay in it)
 *  3 ReleaseTemporaries     free call scratch; all != 0 also every set
 *  5 AllocateTensor         give a cell a tensor of this type and shape
 * 10 ExtractParts           select parts of a tensor, level by level
 * 15 GetOperationKernel     element-wise kernel for (code, type, type)
 * 18 CompareReals           relation over reals under a bit tolerance
 * 19 CompareComplex         the same over complex values
 * 24 LookupFunction         named function by name */
struct CompiledServices {
  intptr_t word0; /* always 1 */
  /* 1: returns the set; out of memory ends the process */
  WorkingTensors* (*GetWorkingTensors)(RuntimeContext context, int64_t n);
  /* 2: clears the in-use flag */
  void (*ReleaseWorkingTensors)(WorkingTensors* set);
  /* 3: all != 0 also frees every working set and its tensors */
  void (*ReleaseTemporaries)(RuntimeContext context, int32_t all);
  void* slot4;
  /* 5: status 5 on overflow or no memory, leaving the cell as it was;
   * negative extents are set to 0 in the caller's array */
  int32_t (*AllocateTensor)(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents);
  void* slot6;
  void* slot7;
  void* slot8;
  void* slot9;
  /* 10: selector i (kind 1: address of a cell of integer positions; kind 0:
   * address of one int64 position, dropping the level) selects on level i;
   * status 4 for a position out of range, leaving the result as it was */
  int32_t (*ExtractParts)(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                          void** selectors);
  void* slot11;
  void* slot12;
  void* slot13;
  void* slot14;
  /* 15: NULL when the table has no kernel for the code and types */
  OperationKernel (*GetOperationKernel)(int32_t code, int32_t first_type, int32_t second_type);
  void* slot16;
  void* slot17;
  /* 18: 1 when the relation of code 1..8 holds over the n values, else 0 */
  int32_t (*CompareReals)(int32_t code, double tolerance, int64_t n, const double* values);
  /* 19: writes the truth value to *holds; status 12 for a bad code, 4 for
   * an order test on a value with a non-zero imaginary part */
  int32_t (*CompareComplex)(int32_t code, double tolerance, int64_t n, const double* values,
                            int32_t* holds);
  void* slot20;
  void* slot21;
  void* slot22;
  void* slot23;
  /* 24: never NULL; an unknown name gives a function that answers 12 */
  NamedFunction (*LookupFunction)(const char* name);
  void* slot25;
  void* slot26;
  void* slot27;
};

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DORVEL_RUNTIME_H */
