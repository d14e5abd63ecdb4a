// Placeholder until the registry lands.
#include "internal.h"
namespace dorvel::runtime {
void BuildFunctionRegistry() {}
NamedFunction LookupFunction(const char*) { return nullptr; }
int32_t CopyTensor(RuntimeContext, int64_t, void**, void*) { return kStatusBadArguments; }
}  // namespace dorvel::runtime
