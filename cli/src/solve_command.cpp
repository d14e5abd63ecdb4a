#include "solve_command.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <memory>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "hints.h"
#include "layers.h"

namespace dorvel_internal::cli {
namespace {

// With --counts: the accuracy and circles that the counts make, and the
// windows; a status of the counts when they make none.
bool ReadCounts(const std::vector<std::string>& texts, double in[5], int32_t* status,
                std::FILE* err) {
  double value[7];
  if (!ReadCountsAndWindows(texts, value, err)) return false;
  *status = dorvel_counts_accuracy(value[0], value[1], value[2], value[3], &in[0], &in[1]);
  // The array keeps the order that dorvel_solve takes: accuracy, circles, then the three windows.
  // The four counts have been reduced to the first two.
  in[2] = value[4], in[3] = value[5], in[4] = value[6];
  return true;
}

// True means just that the texts could be read: counts that make no accuracy still return true,
// with the reason in *status, and the caller then skips the solve.
bool ReadInputs(const SolveOptions& options, double in[5], int32_t* status, std::FILE* err) {
  if (!options.counts.empty()) return ReadCounts(options.counts, in, status, err);
  *status = DORVEL_OK;
  // The && chain stops at the first argument that fails.
  return ReadArgument(options.accuracy, "ACCURACY", true, &in[0], err) &&
         ReadArgument(options.circles, "CIRCLES", false, &in[1], err) &&
         ReadArgument(options.w300, "W300", false, &in[2], err) &&
         ReadArgument(options.w100, "W100", false, &in[3], err) &&
         ReadArgument(options.w50, "W50", false, &in[4], err);
}

// A failed step's words, and the "95% is 0.95" hint for a target above 1.
int Failed(const char* what, int32_t status, double target, std::FILE* err) {
  std::fprintf(err, "dorvel-cli: %s: status %d (%s)\n", what, static_cast<int>(status),
               dorvel_status_text(status));
  if (target > 1.0) {
    std::fprintf(err, "dorvel-cli: %s\n",
                 dorvel_internal::text::TargetAboveOneHint(target).c_str());
  }
  return kExitFailed;
}

// The options that solve and limit share: the five numbers or --counts,
// --format and --exact. `run` gets them once they are checked.
Command AddAnswerCommand(CLI::App& app, const char* name, const char* description,
                         int (*run)(const SolveOptions&, std::FILE*, std::FILE*)) {
  struct Parsed {
    SolveOptions options;
    std::string format = "text";
    // Required unless --counts stands in for them (checked after parsing).
    std::vector<CLI::Option*> inputs;
  };
  auto parsed = std::make_shared<Parsed>();
  SolveOptions& solve = parsed->options;
  CLI::App* command = app.add_subcommand(name, description);
  parsed->inputs = {command->add_option("ACCURACY", solve.accuracy, "target accuracy, 0.95 or 95%"),
                    command->add_option("CIRCLES", solve.circles, "number of circles"),
                    command->add_option("W300", solve.w300, "300 window (ms)"),
                    command->add_option("W100", solve.w100, "100 window (ms)"),
                    command->add_option("W50", solve.w50, "50 window (ms)")};
  command
      ->add_option("--counts", solve.counts,
                   "N300 N100 N50 NMISS W300 W100 W50: the accuracy and circles of these "
                   "judgement counts, in place of ACCURACY CIRCLES W300 W100 W50")
      ->expected(7)
      ->allow_extra_args(false);
  AddAnswerFormat(command, &parsed->format, &solve.exact);
  // The five numbers, or --counts in their place: one or the other.
  auto checked_run = [parsed, run](std::FILE* out, std::FILE* err) {
    SolveOptions& solve = parsed->options;
    for (const CLI::Option* input : parsed->inputs) {
      if (solve.counts.empty() && input->count() == 0) {
        std::fprintf(err, "dorvel-cli: %s is required\n", input->get_name().c_str());
        return kExitUsage;
      }
      if (!solve.counts.empty() && input->count() != 0) {
        std::fputs("dorvel-cli: --counts takes the place of ACCURACY CIRCLES W300 W100 W50\n", err);
        return kExitUsage;
      }
    }
    solve.format = FormatNamed(parsed->format);
    return run(solve, out, err);
  };
  return {command, checked_run, nullptr};
}

}  // namespace

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err) {
  double in[5];
  int32_t status;
  if (!ReadInputs(options, in, &status, err)) return kExitUsage;
  double x = 0.0;
  if (status == DORVEL_OK) status = dorvel_solve(in[0], in[1], in[2], in[3], in[4], &x);

  const std::string answer = FormatAnswer({{"x", "a", x}, {"deviation", "s", 1.0 / x}}, status,
                                          options.format, options.exact);
  if (!WriteStandardOutput(answer, out, err)) return kExitInputOutput;
  if (status != DORVEL_OK) return Failed("the solve failed", status, in[0], err);
  return kExitSuccess;
}

int RunLimitCommand(const SolveOptions& options, std::FILE* out, std::FILE* err) {
  double in[5];
  int32_t status;
  if (!ReadInputs(options, in, &status, err)) return kExitUsage;
  double limit = NAN;
  if (status == DORVEL_OK) status = dorvel_limit(in[0], in[1], in[2], in[3], in[4], &limit);
  // +inf (a target of 0, which every deviation meets) is null in JSON.
  const std::string answer =
      FormatAnswer({{"limit", "limit", limit}}, status, options.format, options.exact);
  if (!WriteStandardOutput(answer, out, err)) return kExitInputOutput;
  if (status != DORVEL_OK) return Failed("no limit", status, in[0], err);
  return kExitSuccess;
}

Command AddSolveCommand(CLI::App& app) {
  return AddAnswerCommand(
      app, "solve", "Prints x and the deviation 1/x for one accuracy (a: and s:, six decimals).",
      RunSolveCommand);
}

Command AddLimitCommand(CLI::App& app) {
  return AddAnswerCommand(
      app, "limit",
      "Prints the 99% upper limit of the deviation (ms) for one accuracy over a whole number of "
      "circles (limit:, six decimals): with normal hit errors, the largest deviation under which "
      "a score of at least ACCURACY still comes in 1 play of 100. CIRCLES inf gives the deviation "
      "that averages ACCURACY.",
      RunLimitCommand);
}

}  // namespace dorvel_internal::cli
