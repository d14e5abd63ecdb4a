// The baseline of the solve benchmarks: the same search as dorvel(), done
// in plain doubles with no runtime layer in between. It evaluates the same
// accuracy model, makes the same loop tests under the same 7-bit tolerance
// and ranks the points with the same stable merge of three positions, so
// its answers match dorvel()'s bit for bit; what dorvel() costs beyond it
// is the price of the runtime calls.
#pragma once

#include <cstdint>

namespace bench {

struct SolveInputs {
  const char* name;
  double target;
  double circles;
  double w300;
  double w100;
  double w50;
};

// The counts of a baseline solve, for choosing benchmark inputs.
struct SolveTrace {
  int64_t halvings = 0;
  int64_t secant_steps = 0;
};

// Runs the search; returns dorvel()'s status for these inputs and, on
// success, writes the answer to *answer. Needs an initialised module (the
// model reads its constants).
int32_t BaselineSolve(const SolveInputs& in, double* answer, SolveTrace* trace = nullptr);

}  // namespace bench
