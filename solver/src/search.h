// The search behind the module's dorvel, for the front ends in the same
// tree that must tell its one answer that is no measurement.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_internal::solver {

// What dorvel does, with the same arguments, statuses and answer, and on
// success also whether any secant step ran. Without one, the answer is
// the fixed 10.0: the model stayed above the target until the halving
// took x below 2^-26 (26 halvings or more), so the target is met at every
// deviation (a target of 0, a circle count near 0) and the 10.0 is no
// measurement.
int32_t Search(RuntimeContext context, double target_accuracy, double circles, double window300,
               double window100, double window50, double* result, bool* secant_ran);

}  // namespace dorvel_internal::solver
