// The inputs that the solve benchmarks run on.
#pragma once

#include "baseline.h"

namespace bench {

// The usual question: 95% over 1000 circles with windows 30, 80 and 130.
inline constexpr SolveInputs kTypical = {"typical", 0.95, 1000.0, 30.0, 80.0, 130.0};

// A target of 0: the halving runs until the model gives exactly 0 and no
// secant step follows.
inline constexpr SolveInputs kNoSecant = {"no_secant", 0.0, 1000.0, 30.0, 80.0, 130.0};

// A demanding target with narrow windows: no halving, 21 secant steps
// (three times the typical solve's 7) while the secant climbs from 0.5.
inline constexpr SolveInputs kLongSecant = {"long_secant", 0.99999, 1000000.0, 1.0, 2.0, 3.0};

// Every case, for the start-up check against dorvel().
inline constexpr SolveInputs kAllCases[] = {kTypical, kNoSecant, kLongSecant};

}  // namespace bench
