// dorvel-cli: the deviation that an accuracy corresponds to, from the
// command line: one answer (solve), every row of a table of plays (table),
// and the model's curve as CSV or as a picture (curve).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "curve_command.h"
#include "dorvel/dorvel.h"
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

int Main(int argc, char** argv) {
  CLI::App app(
      "dorvel-cli: the timing deviation (1/x, in ms) that a target accuracy "
      "corresponds to, for a number of circles and the 300, 100 and 50 hit windows.\n" +
          std::string(kNumbers),
      "dorvel-cli");
  app.set_version_flag("--version", std::string("dorvel-cli ") + dorvel_version());
  app.require_subcommand(1);

  cli::SolveOptions solve;
  CLI::App* solve_command = app.add_subcommand(
      "solve", "Prints x and the deviation 1/x for one accuracy (a: and s:, six decimals).");
  solve_command->add_option("ACCURACY", solve.accuracy, "target accuracy, 0.95 or 95%")->required();
  solve_command->add_option("CIRCLES", solve.circles, "number of circles")->required();
  solve_command->add_option("W300", solve.w300, "300 window (ms)")->required();
  solve_command->add_option("W100", solve.w100, "100 window (ms)")->required();
  solve_command->add_option("W50", solve.w50, "50 window (ms)")->required();
  std::string format = "text";
  solve_command->add_option("--format", format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  solve_command->add_flag("--exact", solve.exact,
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

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::fprintf(stderr, "dorvel-cli: %s\n", error.what());
    return cli::kExitUsage;
  }

  if (solve_command->parsed()) {
    solve.format = format == "json"  ? cli::SolveFormat::kJson
                   : format == "csv" ? cli::SolveFormat::kCsv
                                     : cli::SolveFormat::kText;
    return cli::RunSolveCommand(solve, stdout, stderr);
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
