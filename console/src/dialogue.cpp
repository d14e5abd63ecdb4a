#include "dialogue.h"

#include "dorvel/dorvel.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "exit_status.h"
#include "inputs.h"
#include "messages.h"
#include "number_reader.h"
#include "search.h"

namespace dorvel_internal::console {
namespace {

// The program-wide context: made once, on first use, and never released.
RuntimeContext program_context = nullptr;

RuntimeContext ProgramContext() {
  if (program_context == nullptr) program_context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  return program_context;
}

// Ends the prompt's line on the output, so that the message that follows on
// a shared terminal starts a line of its own.
void EndDialogueLine(std::FILE* out) {
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace

int RunDialogue(std::FILE* in, std::FILE* out, std::FILE* err) {
  RuntimeContext context = ProgramContext();
  if (context == nullptr) {
    std::fprintf(err, "dorvel: the runtime made no context for interface version %d\n",
                 static_cast<int>(kRuntimeInterfaceVersion));
    return kExitNoSolver;
  }

  double values[kInputCount];
  bool right_after[kInputCount];
  for (int i = 0; i < kInputCount; ++i) {
    // fputs, not printf: the percent sign of the first prompt is plain text.
    std::fputs(kInputs[i].prompt, out);
    // The prompt must be on the screen before the read waits for input.
    std::fflush(out);
    ReadFailure failure;
    if (!ReadNumber(in, &values[i], &failure)) {
      // Nothing that was not read may reach the solver: the dialogue stops.
      EndDialogueLine(out);
      std::fputs(UnreadableValueMessage(i, failure, values).c_str(), err);
      return kExitUnreadableInput;
    }
    right_after[i] = failure.right_after_previous;
  }

  const int32_t init_status = Initialize_dorvel(context);
  if (init_status != 0) {
    // The module's runtime functions may be unresolved: dorvel must not run.
    EndDialogueLine(out);
    std::fprintf(err, "dorvel: the solver could not be initialised: status %d (%s)\n",
                 static_cast<int>(init_status), dorvel_status_text(init_status));
    return kExitNoSolver;
  }

  // The module's dorvel, through the search behind it, which also tells
  // whether a secant step ran: without one, the 10.0 is no measurement.
  double result = 0.0;
  bool secant_ran = true;
  const int32_t solve_status = solver::Search(context, values[0], values[1], values[2], values[3],
                                              values[4], &result, &secant_ran);
  if (solve_status != 0) {
    // Output and exit status stay those of the 0.0 that dorvel left
    // untouched, since callers may parse them; the failure is told apart
    // on the error stream only.
    std::fputs(SolveFailedMessage(solve_status, values).c_str(), err);
  } else if (!secant_ran) {
    // Likewise the fixed 10.0 is printed as it is, and explained there.
    std::fputs(EveryDeviationMessage().c_str(), err);
  }
  std::fputs(InputNotes(values, right_after).c_str(), err);

  std::fprintf(out, "\na:%.6f\ns:%.6f", result, 1.0 / result);
  Uninitialize_dorvel(context);

  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("dorvel: could not write the results to standard output\n", err);
    return kExitOutputFailed;
  }
  return ExitStatusOf(result);
}

}  // namespace dorvel_internal::console
