#include "curve_command.h"

#include <algorithm>
#include <cmath>

#include "arguments.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "numbers.h"
#include "output_file.h"
#include "svg_plot.h"

namespace cli {

int RunCurveCommand(const CurveOptions& options, std::FILE* out, std::FILE* err) {
  double circles, w300, w100, w50;
  if (!ReadArgument(options.circles, "CIRCLES", false, &circles, err) ||
      !ReadArgument(options.w300, "W300", false, &w300, err) ||
      !ReadArgument(options.w100, "W100", false, &w100, err) ||
      !ReadArgument(options.w50, "W50", false, &w50, err)) {
    return kExitUsage;
  }
  std::optional<double> target;
  if (options.accuracy) {
    double value;
    if (!ReadArgument(*options.accuracy, "--accuracy", true, &value, err)) return kExitUsage;
    target = value;
  }
  if (options.points < 2 || options.points > 1000000) {
    std::fputs("dorvel-cli: --points: between 2 and 1000000\n", err);
    return kExitUsage;
  }

  PlotInputs plot{circles, w300, w100, w50, {}, target, {}, {}};
  int32_t solve_status = DORVEL_OK;
  if (target) {
    double x;
    solve_status = dorvel_solve(*target, circles, w300, w100, w50, &x);
    if (solve_status == DORVEL_OK) {
      plot.solved = 1.0 / x;
      plot.solved_x = x;
    }
  }

  // By default from a tenth of the 300 window to the 100 window, wide
  // enough to show the solved point.
  double from = std::isfinite(w300) && w300 > 0 ? w300 / 10 : 1.0;
  double to = std::isfinite(w100) && w100 > from ? w100 : 10 * from;
  if (plot.solved && std::isfinite(*plot.solved) && *plot.solved > 0) {
    from = std::min(from, *plot.solved / 2);
    to = std::max(to, *plot.solved * 1.25);
  }
  if (options.from && !ReadArgument(*options.from, "--from", false, &from, err)) return kExitUsage;
  if (options.to && !ReadArgument(*options.to, "--to", false, &to, err)) return kExitUsage;
  if (!(from > 0) || !(to > from) || !std::isfinite(to)) {
    std::fputs("dorvel-cli: the range needs 0 < --from < --to, both finite\n", err);
    return kExitUsage;
  }

  const int n = options.points;
  for (int i = 0; i < n; ++i) {
    const double deviation = i == n - 1 ? to : from + (to - from) * i / (n - 1);
    double accuracy;
    const int32_t status = dorvel_accuracy(1.0 / deviation, circles, w300, w100, w50, &accuracy);
    if (status != DORVEL_OK) {
      std::fprintf(err, "dorvel-cli: the model failed: status %d (%s)\n", static_cast<int>(status),
                   dorvel_status_text(status));
      return kExitFailed;
    }
    plot.points.push_back({deviation, accuracy});
  }

  if (options.svg.empty()) {
    std::string text = "deviation,accuracy\n";
    for (const CurvePoint& p : plot.points) {
      AppendNumber(text, p.deviation, options.exact);
      text += ',';
      AppendNumber(text, p.accuracy, options.exact);
      text += '\n';
    }
    if (std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0) {
      std::fputs("dorvel-cli: could not write to standard output\n", err);
      return kExitInputOutput;
    }
  } else {
    // Written as -o writes a table: the old picture stays whole until the
    // new one is complete.
    const std::string svg = CurveSvg(plot);
    OutputFile file;
    std::string error, note;
    bool written = file.Open(options.svg, &error, &note);
    if (written) {
      file.Write(svg.data(), svg.size());
      written = file.Commit(&error);  // which names a failed write
    }
    if (!note.empty()) std::fprintf(err, "dorvel-cli: %s\n", note.c_str());
    if (!written) {
      std::fprintf(err, "dorvel-cli: %s\n", error.c_str());
      return kExitInputOutput;
    }
  }
  if (solve_status != DORVEL_OK) {
    std::fprintf(err, "dorvel-cli: the solve failed: status %d (%s)\n",
                 static_cast<int>(solve_status), dorvel_status_text(solve_status));
    return kExitFailed;
  }
  return kExitSuccess;
}

}  // namespace cli
