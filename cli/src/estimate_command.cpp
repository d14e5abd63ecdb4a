#include "estimate_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"

namespace cli {

int RunEstimateCommand(const EstimateOptions& options, std::FILE* out, std::FILE* err) {
  double in[7];
  if (!ReadCountsAndWindows({options.n300, options.n100, options.n50, options.nmiss, options.w300,
                             options.w100, options.w50},
                            in, err)) {
    return kExitUsage;
  }
  double deviation = 0, low = 0, high = 0;
  const int32_t status = dorvel_estimate(in[0], in[1], in[2], in[3], in[4], in[5], in[6],
                                         options.count_misses ? 1 : 0, &deviation, &low, &high);
  // An end that does not exist (inf) is null in JSON, as a failure's
  // numbers are: the status tells them apart.
  const std::string text = FormatAnswer(
      {{"deviation", "deviation", deviation}, {"low", "low", low}, {"high", "high", high}}, status,
      options.format, options.exact);
  if (!WriteStandardOutput(text, out, err)) return kExitInputOutput;
  if (status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: no estimate: status %d (%s)\n", static_cast<int>(status),
                 dorvel_status_text(status));
    return kExitFailed;
  }
  return kExitSuccess;
}

Command AddEstimateCommand(CLI::App& app) {
  struct Parsed {
    EstimateOptions options;
    std::string format = "text";
  };
  auto parsed = std::make_shared<Parsed>();
  EstimateOptions& estimate = parsed->options;
  CLI::App* command = app.add_subcommand(
      "estimate",
      "Prints the deviation (ms) that a play's judgement counts point to, by maximum "
      "likelihood, and its 99% range (deviation:, low:, high:).");
  command->add_option("N300", estimate.n300, "number of 300s")->required();
  command->add_option("N100", estimate.n100, "number of 100s")->required();
  command->add_option("N50", estimate.n50, "number of 50s")->required();
  command->add_option("NMISS", estimate.nmiss, "number of misses")->required();
  command->add_option("W300", estimate.w300, "300 window (ms)")->required();
  command->add_option("W100", estimate.w100, "100 window (ms)")->required();
  command->add_option("W50", estimate.w50, "50 window (ms)")->required();
  command->add_flag("--count-misses", estimate.count_misses,
                    "count the misses as hits beyond the 50 window (by default only the hits "
                    "count)");
  AddAnswerFormat(command, &parsed->format, &estimate.exact);
  auto run = [parsed](std::FILE* out, std::FILE* err) {
    parsed->options.format = FormatNamed(parsed->format);
    return RunEstimateCommand(parsed->options, out, err);
  };
  return {command, run, nullptr};
}

}  // namespace cli
