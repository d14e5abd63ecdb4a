#include "curve_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "escape.h"
#include "exit_codes.h"
#include "hints.h"
#include "layers.h"
#include "numbers.h"
#include "platform.h"
#include "plot.h"

namespace dorvel_internal::cli {
namespace {

// The curve's inputs as typed, and the target to mark.
struct CurveInputs {
  double circles, w300, w100, w50;
  std::optional<double> target;
};

struct CurvePoint {
  double deviation, accuracy;
};

// The model at `points` evenly spaced deviations from `from` to `to`; false,
// with the message written, when the model fails.
bool SampleModel(const CurveInputs& in, double from, double to, int points,
                 std::vector<CurvePoint>& curve, std::FILE* err) {
  for (int i = 0; i < points; ++i) {
    const double deviation = i == points - 1 ? to : from + (to - from) * i / (points - 1);
    double accuracy;
    const int32_t status =
        dorvel_accuracy(1.0 / deviation, in.circles, in.w300, in.w100, in.w50, &accuracy);
    if (status != DORVEL_OK) {
      std::fprintf(err, "dorvel-cli: the model failed: status %d (%s)\n", static_cast<int>(status),
                   dorvel_status_text(status));
      return false;
    }
    curve.push_back({deviation, accuracy});
  }
  return true;
}

// The circles, windows and target from the arguments; false, with the
// message written, for an argument that is not a number.
bool ReadInputs(const CurveOptions& options, CurveInputs& in, std::FILE* err) {
  if (!ReadArgument(options.circles, "CIRCLES", false, &in.circles, err) ||
      !ReadArgument(options.w300, "W300", false, &in.w300, err) ||
      !ReadArgument(options.w100, "W100", false, &in.w100, err) ||
      !ReadArgument(options.w50, "W50", false, &in.w50, err)) {
    return false;
  }
  if (!options.accuracy) return true;
  double target;
  if (!ReadArgument(*options.accuracy, "--accuracy", true, &target, err)) return false;
  in.target = target;
  return true;
}

// The deviations the CSV runs over, [*from, *to]: by default from a tenth
// of the 300 window to the 100 window, wide enough to show where the model
// meets a target. False, with the message written, for a bad --from or --to.
bool ReadRange(const CurveOptions& options, const CurveInputs& in, double* from, double* to,
               std::FILE* err) {
  *from = std::isfinite(in.w300) && in.w300 > 0 ? in.w300 / 10 : 1.0;
  *to = std::isfinite(in.w100) && in.w100 > *from ? in.w100 : 10 * *from;
  // Around where the model meets the target (the crossing that the solve's
  // answer lies near).
  double x, crossing;
  if (in.target &&
      dorvel_solve(*in.target, in.circles, in.w300, in.w100, in.w50, &x) == DORVEL_OK) {
    if (dorvel_bound(*in.target, in.circles, in.w300, in.w100, in.w50, &crossing) != DORVEL_OK) {
      crossing = 1.0 / x;
    }
    if (std::isfinite(crossing) && crossing > 0) {
      *from = std::min(*from, crossing / 2);
      *to = std::max(*to, crossing * 1.25);
    }
  }
  if (options.from && !ReadArgument(*options.from, "--from", false, from, err)) return false;
  if (options.to && !ReadArgument(*options.to, "--to", false, to, err)) return false;
  if (!(*from > 0) || !(*to > *from) || !std::isfinite(*to)) {
    std::fputs("dorvel-cli: the range needs 0 < --from < --to, both finite\n", err);
    return false;
  }
  return true;
}

// The picture's inputs: the target's limit marked, the console program's
// answer beside it; *status is the limit's (DORVEL_OK without a target).
dorvel_internal::plot::Inputs PictureInputs(const CurveInputs& in, std::optional<double> axis_end,
                                            int32_t* status) {
  dorvel_internal::plot::Inputs picture;
  picture.circles = in.circles;
  picture.w300 = in.w300;
  picture.w100 = in.w100;
  picture.w50 = in.w50;
  if (axis_end) picture.axis_end = *axis_end;
  *status = DORVEL_OK;
  if (!in.target) return picture;
  picture.target = *in.target;
  double limit, x;
  *status = dorvel_limit(*in.target, in.circles, in.w300, in.w100, in.w50, &limit);
  if (*status == DORVEL_OK && std::isfinite(limit)) {
    picture.mark = dorvel_internal::plot::Mark::kLimit;
    picture.deviation = limit;
    if (dorvel_solve(*in.target, in.circles, in.w300, in.w100, in.w50, &x) == DORVEL_OK) {
      picture.classic_x = x;
    }
  } else if (*status == DORVEL_OK) {
    *status = DORVEL_STATUS_EVERY_DEVIATION;  // a limit of +inf: nothing to mark
  }
  if (*status != DORVEL_OK) {
    picture.failure = dorvel_internal::plot::StatusWords(*status);
  }
  return picture;
}

bool WriteCsv(const std::vector<CurvePoint>& curve, bool exact, std::FILE* out, std::FILE* err) {
  std::string text = "deviation,accuracy\n";
  for (const CurvePoint& p : curve) {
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
  if (!note.empty())
    std::fprintf(err, "dorvel-cli: %s\n", dorvel_internal::text::Shown(note).c_str());
  if (!written) std::fprintf(err, "dorvel-cli: %s\n", dorvel_internal::text::Shown(error).c_str());
  return written;
}

// A failed step's words, and the "95% is 0.95" hint for a target above 1.
int Failed(const char* what, int32_t status, const std::optional<double>& target, std::FILE* err) {
  std::fprintf(err, "dorvel-cli: %s: status %d (%s)\n", what, static_cast<int>(status),
               dorvel_status_text(status));
  if (target && *target > 1.0) {
    std::fprintf(err, "dorvel-cli: %s\n",
                 dorvel_internal::text::TargetAboveOneHint(*target).c_str());
  }
  return kExitFailed;
}

// How much a text looks like a target accuracy: 2 for a fraction from 0
// to 1 ("0.95", "95%"), 1 for a percentage without its sign ("95"), 0 for
// anything else.
int TargetLikeness(const std::string& text, double* value) {
  if (ReadNumberText(text, {.percent_sign = true}, value) != NumberFault::kNone) return 0;
  if (*value >= 0.0 && *value <= 1.0) return 2;
  return dorvel_internal::text::LooksLikePercentage(*value) ? 1 : 0;
}

// `curve 0.95 1000 30 80 130` or `curve 1000 30 80 130 95%`: the one of
// the first and the last that looks more like a target (the first on a
// tie), as the text that --accuracy takes: a percentage without its sign
// as its fraction.
std::string TargetAsOption(const std::string& first, const std::string& last) {
  double first_value = 0.0, last_value = 0.0;
  const int first_likeness = TargetLikeness(first, &first_value);
  const int last_likeness = TargetLikeness(last, &last_value);
  const bool is_last = last_likeness > first_likeness;
  const int likeness = is_last ? last_likeness : first_likeness;
  if (likeness == 1)
    return dorvel_internal::text::PercentAsFraction(is_last ? last_value : first_value);
  return is_last ? last : first;
}

}  // namespace

int RunCurveCommand(const CurveOptions& options, std::FILE* out, std::FILE* err) {
  CurveInputs in{};
  if (!ReadInputs(options, in, err)) return kExitUsage;
  if (!options.svg.empty()) {
    std::optional<double> axis_end;
    if (options.to) {
      double to;
      if (!ReadArgument(*options.to, "--to", false, &to, err)) return kExitUsage;
      if (!(to > 0) || !std::isfinite(to)) {
        std::fputs("dorvel-cli: --to: a finite deviation above 0\n", err);
        return kExitUsage;
      }
      axis_end = to;
    }
    int32_t status;
    const dorvel_internal::plot::Inputs picture = PictureInputs(in, axis_end, &status);
    if (!WritePicture(options.svg, dorvel_internal::plot::Picture(picture, {}), err))
      return kExitInputOutput;
    if (status != DORVEL_OK) return Failed("no limit", status, in.target, err);
    return kExitSuccess;
  }
  if (options.points < 2 || options.points > 1000000) {
    std::fputs("dorvel-cli: --points: between 2 and 1000000\n", err);
    return kExitUsage;
  }
  double from, to;
  if (!ReadRange(options, in, &from, &to, err)) return kExitUsage;
  std::vector<CurvePoint> curve;
  if (!SampleModel(in, from, to, options.points, curve, err)) return kExitFailed;
  if (!WriteCsv(curve, options.exact, out, err)) return kExitInputOutput;
  if (in.target) {
    double x;
    const int32_t status = dorvel_solve(*in.target, in.circles, in.w300, in.w100, in.w50, &x);
    if (status != DORVEL_OK) return Failed("the solve failed", status, in.target, err);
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
  parsed->from_option = command->add_option(
      "--from", parsed->from, "smallest deviation (ms; default W300/10; the picture starts at 0)");
  parsed->to_option = command->add_option(
      "--to", parsed->to, "largest deviation (ms; default W100; for the picture, its axis's end)");
  command->add_option("--points", curve.points, "points on the CSV's curve (default 200)");
  parsed->accuracy_option =
      command->add_option("--accuracy", parsed->accuracy,
                          "mark this target and its limit, the largest deviation it allows");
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
  // option: the target, first or last, goes to --accuracy.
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
                 ShownParserMessage(TargetAsOption(parsed->options.circles, extras[0])).c_str());
    return kExitUsage;
  };
  return {command, run, explain};
}

}  // namespace dorvel_internal::cli
