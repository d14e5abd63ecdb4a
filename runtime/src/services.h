// The services and named functions of the runtime, each in a file of its
// own; the service table (services.cpp) and the registry of named functions
// (named_functions.cpp) are built from them.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_internal::runtime {

// context.cpp
WorkingTensors* GetWorkingTensors(RuntimeContext context, int64_t n);
void ReleaseWorkingTensors(WorkingTensors* set);
void ReleaseTemporaries(RuntimeContext context, int32_t all);

// tensor.cpp
int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents);

// extract.cpp
int32_t ExtractParts(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                     void** selectors);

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

// The named functions.
int32_t CopyTensor(RuntimeContext context, int64_t argc, void** args,
                   void* result);  // copy_tensor.cpp
int32_t Ordering(RuntimeContext context, int64_t argc, void** args, void* result);  // ordering.cpp
int32_t MaxRG(RuntimeContext context, int64_t argc, void** args, void* result);     // maximum.cpp

// The shared table (services.cpp).
extern const CompiledServices kCompiledServices;

}  // namespace dorvel_internal::runtime
