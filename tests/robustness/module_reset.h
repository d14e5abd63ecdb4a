// Puts the solver module back into the state of a fresh process.
#pragma once

// Frees the module's constant order tensor (it would become unreachable)
// and resets the module's process-wide state.
void ResetSolverModule();
