// The service table that every context hands to compiled code.
#include "services.h"

namespace dorvel_internal::runtime {

// Fills one constant table with pointers to the runtime's services, keyed by slot number.
// Designated initialisers must follow the order in which the fields are declared, so an entry
// cannot simply be moved. Slots set to nullptr have no function to call. CopyTensor, MaxRG and
// Ordering have no slot here: they are reached by name through LookupFunction in slot 24, which
// answers an unknown name with a callable function that returns a bad-arguments status, not with
// null.
const CompiledServices kCompiledServices = {
    .word0 = 1,
    .GetWorkingTensors = GetWorkingTensors,          // 1
    .ReleaseWorkingTensors = ReleaseWorkingTensors,  // 2
    .ReleaseTemporaries = ReleaseTemporaries,        // 3
    .slot4 = nullptr,
    .AllocateTensor = AllocateTensor,  // 5
    .slot6 = nullptr,
    .slot7 = nullptr,
    .slot8 = nullptr,
    .slot9 = nullptr,
    .ExtractParts = ExtractParts,  // 10
    .slot11 = nullptr,
    .slot12 = nullptr,
    .slot13 = nullptr,
    .slot14 = nullptr,
    .GetOperationKernel = GetOperationKernel,  // 15
    .slot16 = nullptr,
    .slot17 = nullptr,
    .CompareReals = CompareReals,      // 18
    .CompareComplex = CompareComplex,  // 19
    .slot20 = nullptr,
    .slot21 = nullptr,
    .slot22 = nullptr,
    .slot23 = nullptr,
    .LookupFunction = LookupFunction,  // 24
    .slot25 = nullptr,
    .slot26 = nullptr,
    .slot27 = nullptr,
};

}  // namespace dorvel_internal::runtime
