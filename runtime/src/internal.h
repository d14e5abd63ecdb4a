// Pieces of the runtime that its own source files share. Nothing here is
// part of the contract with compiled code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel::runtime {

// ---- Allocation ------------------------------------------------------------
// Every allocation of the runtime goes through these two functions, so that
// tests can make any one of them fail (see dorvel/runtime_testing.h).

// Returns NULL when memory runs out (or a failure is injected).
void* Allocate(std::size_t bytes);
void Release(void* block);

// Allocation of the runtime's own records (contexts, working sets): when it
// fails, writes the out-of-memory notice, waits and ends the process with 1.
void* AllocateOrDie(std::size_t bytes);
[[noreturn]] void OutOfMemory();

// ---- Tensors ---------------------------------------------------------------

inline std::size_t ElementSize(int32_t type) {
  return type == kTypeComplex ? 2 * sizeof(double) : sizeof(int64_t);
}
inline bool IsElementType(int32_t type) {
  return type == kTypeInteger || type == kTypeReal || type == kTypeComplex;
}

// Makes *cell hold a tensor of this type, rank and extents (all >= 0). The
// storage of the tensor already in the cell is reused when it fits; its
// element data is then left as it was. A new tensor comes zero-filled.
// When the element count overflows or memory runs out, returns
// `no_memory_status` and leaves the cell as it was.
int32_t EnsureTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                     int32_t no_memory_status);

// Frees a tensor made by EnsureTensor (NULL is allowed).
void FreeTensor(MTensor tensor);

// ---- Context ---------------------------------------------------------------

// Scratch storage of the context, kept until ReleaseTemporaries. Returns
// NULL when memory runs out. Its content does not survive the next call.
void* ContextScratch(RuntimeContext context, std::size_t bytes);

}  // namespace dorvel::runtime

// ---- Services implemented in their own files --------------------------------
// The service table (services.cpp) is built from these.
namespace dorvel::runtime {

// context.cpp
WorkingTensors* GetWorkingTensors(RuntimeContext context, int64_t n);
void ReleaseWorkingTensors(WorkingTensors* set);
void ReleaseTemporaries(RuntimeContext context, int32_t all);

// tensor.cpp
int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents);

// extract.cpp
int32_t ExtractParts(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                     void** specs);

// kernels.cpp
OperationKernel GetOperationKernel(int32_t code, int32_t first_type, int32_t second_type);

// compare.cpp
int32_t CompareReals(int32_t code, double tolerance, int64_t n, const double* values);
int32_t CompareComplex(int32_t code, double tolerance, int64_t n, const double* values,
                       int32_t* holds);

// named_functions.cpp: builds the registry once (called by the first
// CreateRuntimeContext; safe when threads race) and looks names up in it.
void BuildFunctionRegistry();
NamedFunction LookupFunction(const char* name);

// The named functions themselves.
int32_t CopyTensor(RuntimeContext context, int64_t argc, void** args, void* result);
int32_t Ordering(RuntimeContext context, int64_t argc, void** args, void* result);  // ordering.cpp
int32_t MaxRG(RuntimeContext context, int64_t argc, void** args, void* result);     // maximum.cpp

// The shared table (services.cpp).
extern const CompiledServices kCompiledServices;

}  // namespace dorvel::runtime
