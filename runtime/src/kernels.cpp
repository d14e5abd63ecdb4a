// Placeholder until the operation table lands.
#include "internal.h"
namespace dorvel::runtime {
OperationKernel GetOperationKernel(int32_t, int32_t, int32_t) { return nullptr; }
}  // namespace dorvel::runtime
