// The module's lifecycle entry points and its process-wide state.
#include "dorvel/solver.h"
#include "module_state.h"

namespace dorvel_internal::solver {
ModuleState module;
}  // namespace dorvel_internal::solver

using dorvel_internal::solver::module;

extern "C" DORVEL_EXPORT int32_t Initialize_dorvel(RuntimeContext context) {
  if (module.initialized != 0) return kStatusSuccess;

  const CompiledServices* services = context->services;
  module.services = services;

  int64_t extents[1] = {3};
  const int32_t status = services->AllocateTensor(&module.initial_order, kTypeInteger, 1, extents);
  if (status != kStatusSuccess) return status;
  auto* order = static_cast<int64_t*>(module.initial_order->data);
  order[0] = 1;
  order[1] = 2;
  order[2] = 3;
  module.solver = dorvel_internal::solver::kSolverConstants;
  module.model = dorvel_internal::solver::kModelConstants;

  // Each function is kept the moment it is resolved; the first one missing
  // ends the initialisation and the later ones are not attempted.
  module.copy_tensor = services->LookupFunction("CopyTensor");
  if (module.copy_tensor == nullptr) return kStatusUnresolved;
  module.integer_power = services->GetOperationKernel(kOperationPower, kTypeInteger, kTypeInteger);
  if (module.integer_power == nullptr) return kStatusUnresolved;
  module.max_real = services->LookupFunction("MaxRG");
  if (module.max_real == nullptr) return kStatusUnresolved;
  module.ordering = services->LookupFunction("Ordering");
  if (module.ordering == nullptr) return kStatusUnresolved;

  module.initialized = 1;
  return kStatusSuccess;
}

extern "C" DORVEL_EXPORT void Uninitialize_dorvel(RuntimeContext /*context*/) {
  module.initialized = 0;
}
