#include "dialogue.h"

#include "dorvel/dorvel.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "exit_status.h"

namespace dorvel_internal::console {
namespace {

struct Input {
  const char* prompt;
  const char* name;  // for the message when the value cannot be read
};

// In the order of the reads and of the arguments of dorvel.
constexpr Input kInputs[] = {
    {"input acc% (0~1):", "the target accuracy (acc%)"},
    {"input number of circles:", "the number of circles"},
    {"input MS300:", "the 300 window (MS300)"},
    {"input MS100:", "the 100 window (MS100)"},
    {"input  MS50:", "the 50 window (MS50)"},
};
constexpr int kInputCount = sizeof(kInputs) / sizeof(kInputs[0]);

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
  for (int i = 0; i < kInputCount; ++i) {
    // fputs, not printf: the percent sign of the first prompt is plain text.
    std::fputs(kInputs[i].prompt, out);
    // The prompt must be on the screen before the read waits for input.
    std::fflush(out);
    const int converted = std::fscanf(in, " %lf", &values[i]);
    if (converted != 1) {
      // Nothing that was not read may reach the solver: the dialogue stops.
      const char* why = converted == 0    ? "not a number"
                        : std::ferror(in) ? "read error"
                                          : "end of input";
      EndDialogueLine(out);
      std::fprintf(err, "dorvel: could not read %s: %s\n", kInputs[i].name, why);
      return kExitUnreadableInput;
    }
  }

  const int32_t init_status = Initialize_dorvel(context);
  if (init_status != 0) {
    // The module's runtime functions may be unresolved: dorvel must not run.
    EndDialogueLine(out);
    std::fprintf(err, "dorvel: the solver could not be initialised: status %d (%s)\n",
                 static_cast<int>(init_status), dorvel_status_text(init_status));
    return kExitNoSolver;
  }

  double result = 0.0;
  const int32_t solve_status =
      dorvel(context, values[0], values[1], values[2], values[3], values[4], &result);
  if (solve_status != 0) {
    // Output and exit status stay those of the 0.0 that dorvel left
    // untouched, since callers may parse them; the failure is told apart
    // on the error stream only.
    std::fprintf(err, "dorvel: the solve failed: status %d (%s)\n", static_cast<int>(solve_status),
                 dorvel_status_text(solve_status));
  }

  std::fprintf(out, "\na:%.6f\ns:%.6f", result, 1.0 / result);
  Uninitialize_dorvel(context);

  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("dorvel: could not write the results to standard output\n", err);
    return kExitOutputFailed;
  }
  return ExitStatusOf(result);
}

}  // namespace dorvel_internal::console
