// dorvel-cli: the deviation that an accuracy corresponds to, from the
// command line: one answer (solve), every row of a table of plays (table),
// and the model's curve as CSV or as a picture (curve).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "arguments.h"
#include "curve_command.h"
#include "dorvel/dorvel.h"
#include "estimate_command.h"
#include "exit_codes.h"
#include "solve_command.h"
#include "table_command.h"

namespace {

// -o '' and --svg '' name no file: a usage error, as the shell's `>` with an
// empty name is an error.
const CLI::Validator kFileName(
    [](const std::string& name) { return name.empty() ? "an empty name is no file" : ""; }, "FILE");

constexpr const char* kNumbers =
    "Numbers are read as strtod reads them (0.95, 95e-2, 0x1.e666666666666p-1, inf, nan); an "
    "accuracy may also be a percentage (95%, 95.5%).";

// No arguments: the usage, as an error. A first argument that is neither
// an option nor a subcommand: what was typed and the nearest subcommand.
int CheckSubcommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "%s", app.help().c_str());
    return cli::kExitUsage;
  }
  const std::string typed = argv[1];
  if (typed.empty() || typed.front() == '-') return cli::kExitSuccess;
  std::vector<std::string> names;
  for (const CLI::App* subcommand : app.get_subcommands([](CLI::App*) { return true; })) {
    if (subcommand->get_name() == typed) return cli::kExitSuccess;
    names.push_back(subcommand->get_name());
  }
  std::fprintf(stderr, "dorvel-cli: %s\n", cli::UnknownSubcommandMessage(typed, names).c_str());
  return cli::kExitUsage;
}

// --help and --version, written as every output is: a failed write fails.
int WriteHelpOrVersion(CLI::App& app, const CLI::ParseError& request) {
  std::ostringstream out, err;
  app.exit(request, out, err);
  return cli::WriteStandardOutput(out.str(), stdout, stderr) ? cli::kExitSuccess
                                                             : cli::kExitInputOutput;
}

// One argument beyond the positions, and not an option.
bool IsOneMorePosition(const std::vector<std::string>& extras) {
  return extras.size() == 1 && !extras[0].empty() && extras[0].front() != '-';
}

// `curve 0.95 1000 30 80 130`: the target goes to --accuracy.
int AccuracyAsPosition(const std::string& first) {
  std::fprintf(stderr,
               "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, "
               "give it as --accuracy %s\n",
               cli::ShownParserMessage(first).c_str());
  return cli::kExitUsage;
}

int Main(int argc, char** argv) {
  CLI::App app(
      "dorvel-cli: the timing deviation (1/x, in ms) that a target accuracy "
      "corresponds to, for a number of circles and the 300, 100 and 50 hit windows.\n" +
          std::string(kNumbers),
      "dorvel-cli");
  app.set_version_flag("--version", std::string("dorvel-cli ") + dorvel_version());
  app.require_subcommand(1);
  // CLI11 on Windows takes "/x" for an option: a file named from the root
  // (/data/plays.csv) must stay a file. The subcommands inherit this.
  app.allow_windows_style_options(false);

  cli::SolveOptions solve;
  CLI::App* solve_command = app.add_subcommand(
      "solve", "Prints x and the deviation 1/x for one accuracy (a: and s:, six decimals).");
  // Required unless --counts stands in for them (checked after parsing).
  CLI::Option* solve_inputs[] = {
      solve_command->add_option("ACCURACY", solve.accuracy, "target accuracy, 0.95 or 95%"),
      solve_command->add_option("CIRCLES", solve.circles, "number of circles"),
      solve_command->add_option("W300", solve.w300, "300 window (ms)"),
      solve_command->add_option("W100", solve.w100, "100 window (ms)"),
      solve_command->add_option("W50", solve.w50, "50 window (ms)")};
  solve_command
      ->add_option("--counts", solve.counts,
                   "N300 N100 N50 NMISS W300 W100 W50: the accuracy and circles of these "
                   "judgement counts, in place of ACCURACY CIRCLES W300 W100 W50")
      ->expected(7)
      ->allow_extra_args(false);
  std::string format = "text";
  solve_command->add_option("--format", format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  solve_command->add_flag("--exact", solve.exact,
                          "each number as the shortest text that reads back to the same double");

  cli::EstimateOptions estimate;
  CLI::App* estimate_command = app.add_subcommand(
      "estimate",
      "Prints the deviation (ms) that a play's judgement counts point to, by maximum "
      "likelihood, and its 99% range (deviation:, low:, high:).");
  estimate_command->add_option("N300", estimate.n300, "number of 300s")->required();
  estimate_command->add_option("N100", estimate.n100, "number of 100s")->required();
  estimate_command->add_option("N50", estimate.n50, "number of 50s")->required();
  estimate_command->add_option("NMISS", estimate.nmiss, "number of misses")->required();
  estimate_command->add_option("W300", estimate.w300, "300 window (ms)")->required();
  estimate_command->add_option("W100", estimate.w100, "100 window (ms)")->required();
  estimate_command->add_option("W50", estimate.w50, "50 window (ms)")->required();
  estimate_command->add_flag("--count-misses", estimate.count_misses,
                             "count the misses as hits beyond the 50 window (by default only "
                             "the hits count)");
  std::string estimate_format = "text";
  estimate_command->add_option("--format", estimate_format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  estimate_command->add_flag("--exact", estimate.exact,
                             "each number as the shortest text that reads back to the same double");

  cli::TableOptions table;
  CLI::App* table_command = app.add_subcommand(
      "table",
      "Solves every row of CSV or TSV tables (files, or - for standard input) and writes each "
      "row with the columns x, deviation, status and message added, in input order. The "
      "inputs are the columns accuracy, circles, w300, w100 and w50.");
  table_command->add_option("FILE", table.files, "input files; - or none: standard input");
  CLI::Option* tsv_flag =
      table_command->add_flag("--tsv", table.tsv, "tab-separated input and output");
  table_command->add_flag("--csv", table.csv, "comma-separated input and output (the default)")
      ->excludes(tsv_flag);
  table_command->add_flag("--no-header", table.no_header,
                          "no header row: the inputs are columns 1 to 5, or as --columns says");
  table_command
      ->add_option("--columns", table.columns,
                   "INPUT=COLUMN[,...]: the column of an input, by header name, or by position "
                   "from 1 with --no-header (accuracy=Acc,circles=Notes)")
      ->delimiter(',');
  table_command
      ->add_option("-o,--output", table.output, "write to FILE (replaced only when the run ends)")
      ->check(kFileName);
  table_command->add_option("--threads", table.threads, "worker threads (default: the cores)")
      ->check(CLI::Range(1u, 1024u));
  table_command->add_flag("--exact", table.exact,
                          "x and deviation as the shortest text that reads back to the double");

  cli::CurveOptions curve;
  std::string from, to, accuracy;
  CLI::App* curve_command = app.add_subcommand(
      "curve",
      "The model's accuracy against the deviation 1/x, as CSV (deviation,accuracy) or as an "
      "SVG picture.");
  curve_command->add_option("CIRCLES", curve.circles, "number of circles")->required();
  curve_command->add_option("W300", curve.w300, "300 window (ms)")->required();
  curve_command->add_option("W100", curve.w100, "100 window (ms)")->required();
  curve_command->add_option("W50", curve.w50, "50 window (ms)")->required();
  CLI::Option* from_option =
      curve_command->add_option("--from", from, "smallest deviation (ms; default W300/10)");
  CLI::Option* to_option =
      curve_command->add_option("--to", to, "largest deviation (ms; default W100)");
  curve_command->add_option("--points", curve.points, "points on the curve (default 200)");
  CLI::Option* accuracy_option = curve_command->add_option(
      "--accuracy", accuracy, "mark this target and the deviation that meets it");
  curve_command->add_option("--svg", curve.svg, "write an SVG picture to FILE instead of CSV")
      ->check(kFileName);
  curve_command->add_flag("--exact", curve.exact,
                          "numbers as the shortest text that reads back to the same double");

  if (const int usage = CheckSubcommand(app, argc, argv); usage != cli::kExitSuccess) {
    return usage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return WriteHelpOrVersion(app, error);
    if (curve_command->parsed() && dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr &&
        IsOneMorePosition(curve_command->remaining())) {
      return AccuracyAsPosition(curve.circles);
    }
    std::fprintf(stderr, "dorvel-cli: %s\n", cli::ShownParserMessage(error.what()).c_str());
    return cli::kExitUsage;
  }

  const auto to_format = [](const std::string& name) {
    return name == "json"  ? cli::SolveFormat::kJson
           : name == "csv" ? cli::SolveFormat::kCsv
                           : cli::SolveFormat::kText;
  };
  if (solve_command->parsed()) {
    for (const CLI::Option* input : solve_inputs) {
      if (solve.counts.empty() && input->count() == 0) {
        std::fprintf(stderr, "dorvel-cli: %s is required\n", input->get_name().c_str());
        return cli::kExitUsage;
      }
      if (!solve.counts.empty() && input->count() != 0) {
        std::fputs("dorvel-cli: --counts takes the place of ACCURACY CIRCLES W300 W100 W50\n",
                   stderr);
        return cli::kExitUsage;
      }
    }
    solve.format = to_format(format);
    return cli::RunSolveCommand(solve, stdout, stderr);
  }
  if (estimate_command->parsed()) {
    estimate.format = to_format(estimate_format);
    return cli::RunEstimateCommand(estimate, stdout, stderr);
  }
  if (table_command->parsed()) return cli::RunTableCommand(table, stdout, stderr);
  if (from_option->count() != 0) curve.from = from;
  if (to_option->count() != 0) curve.to = to;
  if (accuracy_option->count() != 0) curve.accuracy = accuracy;
  return cli::RunCurveCommand(curve, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv);
}
