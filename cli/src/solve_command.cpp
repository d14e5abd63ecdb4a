/*
 * Turns the typed arguments into five doubles, solves once, prints the answer and maps the outcome
 * to an exit code. Two kinds of failure stay apart: unreadable arguments end the run as a usage
 * error before anything is printed, while a failing status travels on through the formatter, so
 * that JSON and CSV still give a complete record.
 */
#include "solve_command.h"

#include <cmath>

#include "arguments.h"
#include "csv.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "hints.h"
#include "json_text.h"
#include "numbers.h"

namespace cli {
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

// The answer in the chosen format: x and the deviation where the solve
// succeeded, else (JSON and CSV) the status and its text with no number.
std::string FormatAnswer(const SolveOptions& options, int32_t status, double x) {
  const bool solved = status == DORVEL_OK;
  // Computed even after a failure, where x may be 0 and the quotient infinite, so it is used only
  // under `solved`. An x of 0.25 gives 4.
  const double deviation = 1.0 / x;
  std::string text;
  switch (options.format) {
    case SolveFormat::kText:
      if (solved) {
        text += "a:";
        AppendNumber(text, x, options.exact);
        text += "\ns:";
        AppendNumber(text, deviation, options.exact);
        text += '\n';
      }
      break;
    case SolveFormat::kJson:
      text += "{\"x\": ";
      if (solved) {
        AppendJsonNumber(text, x, options.exact);
        text += ", \"deviation\": ";
        AppendJsonNumber(text, deviation, options.exact);
      } else {
        text += "null, \"deviation\": null";
      }
      text += ", \"status\": " + std::to_string(status);
      if (!solved) {
        text += ", \"message\": ";
        AppendJsonString(text, dorvel_status_text(status));
      }
      text += "}\n";
      break;
    case SolveFormat::kCsv:
      text += "x,deviation,status,message\n";
      if (solved) {
        AppendNumber(text, x, options.exact);
        text += ',';
        AppendNumber(text, deviation, options.exact);
        text += ",0,\n";
      } else {
        // The leading commas leave x and deviation empty, which keeps four columns as in the
        // header.
        text += ",," + std::to_string(status) + ',';
        AppendField(text, dorvel_status_text(status), Dialect::kCsv);
        text += '\n';
      }
      break;
  }
  return text;
}

}  // namespace

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err) {
  double in[5];
  int32_t status;
  if (!ReadInputs(options, in, &status, err)) return kExitUsage;
  double x = 0.0;
  if (status == DORVEL_OK) status = dorvel_solve(in[0], in[1], in[2], in[3], in[4], &x);

  // The answer goes out before the status is looked at, so a failed write decides the exit code
  // even when the solve failed too.
  if (!WriteStandardOutput(FormatAnswer(options, status, x), out, err)) return kExitInputOutput;
  if (status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: the solve failed: status %d (%s)\n", static_cast<int>(status),
                 dorvel_status_text(status));
    if (in[0] > 1.0) {
      std::fprintf(err, "dorvel-cli: %s\n", dorvel_text::TargetAboveOneHint(in[0]).c_str());
    }
    return kExitFailed;
  }
  return kExitSuccess;
}

}  // namespace cli
