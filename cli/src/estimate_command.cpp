#include "estimate_command.h"

#include <CLI/CLI.hpp>
#include <memory>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "layers.h"

namespace dorvel_internal::cli {

namespace {

// The fit check's level: a split that normal errors give in fewer than 1
// play of 100 is said not to fit.
constexpr double kFitLevel = 0.01;

// What a failed fit check means, in words: typically a few hits far off,
// which the core estimate (the 300/100 split alone) leaves out.
void SayFit(const dorvel_estimate_result& r, std::FILE* err) {
  if (r.core_status == DORVEL_STATUS_NO_ESTIMATE) {
    std::fputs("dorvel-cli: no core estimate: the counts have no 300s or 100s\n", err);
  } else if (r.core_status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: no core estimate: status %d (%s)\n",
                 static_cast<int>(r.core_status), dorvel_status_text(r.core_status));
  }
  if (!(r.fit_p < kFitLevel)) return;
  std::fprintf(err, "dorvel-cli: the counts do not fit normal hit errors (p = %.2g)", r.fit_p);
  if (r.core_status == DORVEL_OK && r.core == 0) {
    // No 100s: the split says only how small the bulk's deviation is.
    std::fprintf(err,
                 ": a few hits far off: the bulk of the hits is timed at most %.2f ms; those few "
                 "widen the overall figure to %.2f ms\n",
                 r.core_high, r.deviation);
  } else if (r.core_status == DORVEL_OK && r.core < r.deviation) {
    std::fprintf(err,
                 ": a few hits far off: the bulk of the hits is timed at %.2f ms; those few "
                 "widen the overall figure to %.2f ms\n",
                 r.core, r.deviation);
  } else if (r.core_status == DORVEL_OK) {
    std::fprintf(err,
                 ": the 300/100 split alone times the hits at %.2f ms, the whole play at %.2f ms\n",
                 r.core, r.deviation);
  } else {
    std::fputc('\n', err);
  }
}

}  // namespace

int RunEstimateCommand(const EstimateOptions& options, std::FILE* out, std::FILE* err) {
  double in[7];
  if (!ReadCountsAndWindows({options.n300, options.n100, options.n50, options.nmiss, options.w300,
                             options.w100, options.w50},
                            in, err)) {
    return kExitUsage;
  }
  dorvel_estimate_result r{};
  const int32_t status = dorvel_estimate_fit(in[0], in[1], in[2], in[3], in[4], in[5], in[6],
                                             options.count_misses ? 1 : 0, &r);
  // An end that does not exist (inf) is null in JSON, as a failure's
  // numbers are: the status tells them apart.
  std::vector<AnswerFigure> figures = {
      {"deviation", "deviation", r.deviation}, {"low", "low", r.low}, {"high", "high", r.high}};
  if (options.fit) {
    figures.insert(figures.end(), {{"core", "core", r.core},
                                   {"core_low", "core_low", r.core_low},
                                   {"core_high", "core_high", r.core_high},
                                   {"fit_p", "fit_p", r.fit_p, true}});
  }
  const std::string text = FormatAnswer(figures, status, options.format, options.exact);
  if (!WriteStandardOutput(text, out, err)) return kExitInputOutput;
  if (status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: no estimate: status %d (%s)\n", static_cast<int>(status),
                 dorvel_status_text(status));
    return kExitFailed;
  }
  if (options.fit) SayFit(r, err);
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
  command->add_flag("--fit", estimate.fit,
                    "also the core estimate from how the 300s and 100s alone split, with its 99% "
                    "range (core:, core_low:, core_high:), and the fit check's p-value (fit_p:): "
                    "how often normal hit errors split the counts this unevenly; below 0.01 the "
                    "counts are said not to fit");
  AddAnswerFormat(command, &parsed->format, &estimate.exact);
  auto run = [parsed](std::FILE* out, std::FILE* err) {
    parsed->options.format = FormatNamed(parsed->format);
    return RunEstimateCommand(parsed->options, out, err);
  };
  return {command, run, nullptr};
}

}  // namespace dorvel_internal::cli
