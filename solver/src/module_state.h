// The solver module's process-wide state: what Initialize_dorvel fills in
// and what the solver and the accuracy model only read.
#pragma once

#include <cstdint>

#include "dorvel/runtime.h"

namespace dorvel_internal::solver {

// Constants of the accuracy model. Each is stored as the exact double of
// its bit pattern (see constants.cpp); none is recomputed.
struct ModelConstants {
  double H, ONE, M1, M3, C16, B1, B2, B0, K2, K4, K16, KPI, KHI, KLO, KZ;
};

// Constants of the root finder.
struct SolverConstants {
  double first_trial;       // 0.5
  double no_secant_result;  // 10.0
  double tolerance_bits;    // 7.0
  double min_squared_step;  // 2^-52
  int64_t zero;             // lower bound offered to MaxRG
  int64_t two;              // halving divisor; MaxRG kind of an integer
  int64_t three;            // MaxRG kind of a real
  int64_t ten;              // base of 10^6
  int64_t six;              // exponent of 10^6
};

extern const ModelConstants kModelConstants;
extern const SolverConstants kSolverConstants;

struct ModuleState {
  int32_t initialized = 0;  // 0 at process start, 1 once Initialize_dorvel succeeded
  const CompiledServices* services = nullptr;
  MTensorCell initial_order = nullptr;  // integer tensor {1, 2, 3}, never freed
  NamedFunction copy_tensor = nullptr;
  OperationKernel integer_power = nullptr;
  NamedFunction max_real = nullptr;
  NamedFunction ordering = nullptr;
  SolverConstants solver{};
  ModelConstants model{};
};

extern ModuleState module;

// True when every runtime function the solver calls has been resolved. The
// `initialized` flag does not enter: Uninitialize_dorvel clears it but
// releases nothing, so a module once initialised goes on solving, and only a
// module whose functions were never resolved answers "not initialised".
inline bool ModuleReady(const ModuleState& m) {
  return m.services != nullptr && m.initial_order != nullptr && m.copy_tensor != nullptr &&
         m.integer_power != nullptr && m.max_real != nullptr && m.ordering != nullptr;
}

// The accuracy figure at trial value x: the one-sided 99% upper limit of the
// average score over `circles` circles. Always returns 0.
int32_t AccuracyModel(RuntimeContext context, double x, double circles, double window300,
                      double window100, double window50, double* result);

}  // namespace dorvel_internal::solver
