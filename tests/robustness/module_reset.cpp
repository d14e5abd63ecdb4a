// Kept apart from the tests: the runtime's internal namespace and the
// solver's exported function share the name `dorvel`, so no file can see
// both.
#include "module_reset.h"

#include "internal.h"
#include "module_state.h"

void ResetSolverModule() {
  dorvel::runtime::FreeTensor(deviation::module.initial_order);
  deviation::module = deviation::ModuleState{};
}
