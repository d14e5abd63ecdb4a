#include "curve_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "escape.h"
#include "exit_codes.h"
#include "numbers.h"
#include "platform.h"
#include "svg_plot.h"

namespace cli {
namespace {

// The model at `points` evenly spaced deviations from `from` to `to` into
// plot.points and, for the picture (with_mean), the average score (the
// model over unlimited circles) into plot.mean, NaN where it gives none.
// False, with the message written, when the model fails.
bool SampleCurves(double from, double to, int points, bool with_mean, PlotInputs& plot,
                  std::FILE* err) {
  for (int i = 0; i < points; ++i) {
    const double deviation = i == points - 1 ? to : from + (to - from) * i / (points - 1);
    const double x = 1.0 / deviation;
    double accuracy;
    const int32_t status =
        dorvel_accuracy(x, plot.circles, plot.w300, plot.w100, plot.w50, &accuracy);
    if (status != DORVEL_OK) {
      std::fprintf(err, "dorvel-cli: the model failed: status %d (%s)\n", static_cast<int>(status),
                   dorvel_status_text(status));
      return false;
    }
    plot.points.push_back({deviation, accuracy});
    if (!with_mean) continue;
    double mean;
    if (dorvel_accuracy(x, INFINITY, plot.w300, plot.w100, plot.w50, &mean) != DORVEL_OK) {
      mean = NAN;
    }
    plot.mean.push_back({deviation, mean});
  }
  return true;
}

// The plot's circles, windows and target from the arguments, and the solve
// of the target; false, with the message written, for an argument that is
// not a number. *solve_status is the solve's (DORVEL_OK without a target).
bool ReadPlot(const CurveOptions& options, PlotInputs& plot, int32_t* solve_status,
              std::FILE* err) {
  if (!ReadArgument(options.circles, "CIRCLES", false, &plot.circles, err) ||
      !ReadArgument(options.w300, "W300", false, &plot.w300, err) ||
      !ReadArgument(options.w100, "W100", false, &plot.w100, err) ||
      !ReadArgument(options.w50, "W50", false, &plot.w50, err)) {
    return false;
  }
  *solve_status = DORVEL_OK;
  if (!options.accuracy) return true;
  double target;
  if (!ReadArgument(*options.accuracy, "--accuracy", true, &target, err)) return false;
  plot.target = target;
  double x;
  *solve_status = dorvel_solve(target, plot.circles, plot.w300, plot.w100, plot.w50, &x);
  if (*solve_status == DORVEL_OK) {
    // The point and its figure where the upper limit meets the target; the
    // solve's answer, the search's last point, can lie off it (8192 against
    // 7919.36 ms for 1% over 1000 circles on 30/80/130).
    double crossing;
    const bool met =
        dorvel_bound(target, plot.circles, plot.w300, plot.w100, plot.w50, &crossing) == DORVEL_OK;
    plot.solved = met ? crossing : 1.0 / x;
    plot.solved_x = x;
  } else {
    plot.failure =
        "status " + std::to_string(*solve_status) + ", " + dorvel_status_text(*solve_status);
  }
  return true;
}

// The deviations the curve runs over, [*from, *to]: by default from a tenth
// of the 300 window to the 100 window, wide enough to show the solved
// point; for the picture, from 0 to a round tick of its axis. False, with
// the message written, for a bad --from or --to.
bool ReadRange(const CurveOptions& options, const PlotInputs& plot, double* from, double* to,
               std::FILE* err) {
  *from = std::isfinite(plot.w300) && plot.w300 > 0 ? plot.w300 / 10 : 1.0;
  *to = std::isfinite(plot.w100) && plot.w100 > *from ? plot.w100 : 10 * *from;
  if (plot.solved && std::isfinite(*plot.solved) && *plot.solved > 0) {
    *from = std::min(*from, *plot.solved / 2);
    *to = std::max(*to, *plot.solved * 1.25);
  }
  if (options.from && !ReadArgument(*options.from, "--from", false, from, err)) return false;
  if (options.to && !ReadArgument(*options.to, "--to", false, to, err)) return false;
  if (!options.svg.empty()) {
    if (!options.to && std::isfinite(*to) && *to > 0) *to = CurveAxisEnd(*to);
    if (!options.from) *from = *to / options.points;  // one step after 0
  }
  if (!(*from > 0) || !(*to > *from) || !std::isfinite(*to)) {
    std::fputs("dorvel-cli: the range needs 0 < --from < --to, both finite\n", err);
    return false;
  }
  return true;
}

bool WriteCsv(const PlotInputs& plot, bool exact, std::FILE* out, std::FILE* err) {
  std::string text = "deviation,accuracy\n";
  for (const CurvePoint& p : plot.points) {
    AppendNumber(text, p.deviation, exact);
    text += ',';
    AppendNumber(text, p.accuracy, exact);
    text += '\n';
  }
  return WriteStandardOutput(text, out, err);
}

// Written as -o writes a table: the old picture stays whole until the new
// one is complete.
bool WritePicture(const std::string& path, const std::string& svg, std::FILE* err) {
  OutputFile file;
  std::string error, note;
  bool written = file.Open(path, &error, &note);
  if (written) {
    file.Write(svg.data(), svg.size());
    written = file.Commit(&error);  // which names a failed write
  }
  // The file's name shown with its control bytes escaped, as in every message.
  if (!note.empty()) std::fprintf(err, "dorvel-cli: %s\n", dorvel_text::Shown(note).c_str());
  if (!written) std::fprintf(err, "dorvel-cli: %s\n", dorvel_text::Shown(error).c_str());
  return written;
}

}  // namespace

int RunCurveCommand(const CurveOptions& options, std::FILE* out, std::FILE* err) {
  PlotInputs plot{};
  int32_t solve_status = DORVEL_OK;
  if (!ReadPlot(options, plot, &solve_status, err)) return kExitUsage;
  if (options.points < 2 || options.points > 1000000) {
    std::fputs("dorvel-cli: --points: between 2 and 1000000\n", err);
    return kExitUsage;
  }
  double from, to;
  if (!ReadRange(options, plot, &from, &to, err)) return kExitUsage;
  const bool picture = !options.svg.empty();
  if (!SampleCurves(from, to, options.points, picture, plot, err)) return kExitFailed;
  const bool written = picture ? WritePicture(options.svg, CurveSvg(plot), err)
                               : WriteCsv(plot, options.exact, out, err);
  if (!written) return kExitInputOutput;
  if (solve_status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: the solve failed: status %d (%s)\n",
                 static_cast<int>(solve_status), dorvel_status_text(solve_status));
    return kExitFailed;
  }
  return kExitSuccess;
}

Command AddCurveCommand(CLI::App& app) {
  struct Parsed {
    CurveOptions options;
    std::string from, to, accuracy;
    CLI::Option* from_option = nullptr;
    CLI::Option* to_option = nullptr;
    CLI::Option* accuracy_option = nullptr;
  };
  auto parsed = std::make_shared<Parsed>();
  CurveOptions& curve = parsed->options;
  CLI::App* command = app.add_subcommand(
      "curve",
      "The model's accuracy against the deviation 1/x, as CSV (deviation,accuracy) or as an "
      "SVG picture.");
  command->add_option("CIRCLES", curve.circles, "number of circles")->required();
  command->add_option("W300", curve.w300, "300 window (ms)")->required();
  command->add_option("W100", curve.w100, "100 window (ms)")->required();
  command->add_option("W50", curve.w50, "50 window (ms)")->required();
  parsed->from_option =
      command->add_option("--from", parsed->from,
                          "smallest deviation (ms; default W300/10, for --svg one step after 0)");
  parsed->to_option =
      command->add_option("--to", parsed->to, "largest deviation (ms; default W100)");
  command->add_option("--points", curve.points, "points on the curve (default 200)");
  parsed->accuracy_option = command->add_option("--accuracy", parsed->accuracy,
                                                "mark this target and the deviation that meets it");
  CheckFileName(
      command->add_option("--svg", curve.svg, "write an SVG picture to FILE instead of CSV"));
  command->add_flag("--exact", curve.exact,
                    "numbers as the shortest text that reads back to the same double");
  auto run = [parsed](std::FILE* out, std::FILE* err) {
    Parsed& p = *parsed;
    if (p.from_option->count() != 0) p.options.from = p.from;
    if (p.to_option->count() != 0) p.options.to = p.to;
    if (p.accuracy_option->count() != 0) p.options.accuracy = p.accuracy;
    return RunCurveCommand(p.options, out, err);
  };
  // `curve 0.95 1000 30 80 130`: one number more than the four, and not an
  // option: the target goes to --accuracy.
  auto explain = [parsed, command](const CLI::ParseError& error,
                                   std::FILE* err) -> std::optional<int> {
    const std::vector<std::string> extras = command->remaining();
    const bool one_more_position =
        extras.size() == 1 && !extras[0].empty() && extras[0].front() != '-';
    if (dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr || !one_more_position) {
      return std::nullopt;
    }
    std::fprintf(err,
                 "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, "
                 "give it as --accuracy %s\n",
                 ShownParserMessage(parsed->options.circles).c_str());
    return kExitUsage;
  };
  return {command, run, explain};
}

}  // namespace cli
