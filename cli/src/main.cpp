// dorvel-cli: the deviation that an accuracy corresponds to, from the
// command line: one answer (solve), every row of a table of plays (table),
// and the model's curve as CSV or as a picture (curve).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>
#include <string_view>

#include "curve_command.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "solve_command.h"
#include "table_command.h"

namespace {

constexpr const char* kNumbers =
    "Numbers are read as strtod reads them (0.95, 95e-2, 0x1.e666666666666p-1, inf, nan); an "
    "accuracy may also be a percentage (95%, 95.5%).";

// -o '' and --svg '' name no file: a usage error, as the shell's `>` with an
// empty name is an error.
CLI::Validator FileName() {
  return CLI::Validator(
      [](const std::string& name) { return name.empty() ? "an empty name is no file" : ""; },
      "FILE");
}

// The subcommands' options, and what the parser found for them.
struct Commands {
  cli::SolveOptions solve;
  std::string format = "text";
  cli::TableOptions table;
  cli::CurveOptions curve;
  std::string from, to, accuracy;
  CLI::App* solve_command = nullptr;
  CLI::App* table_command = nullptr;
  CLI::App* curve_command = nullptr;
  CLI::Option* from_option = nullptr;
  CLI::Option* to_option = nullptr;
  CLI::Option* accuracy_option = nullptr;
};

void AddSolve(CLI::App& app, Commands* c) {
  cli::SolveOptions& solve = c->solve;
  CLI::App* command = app.add_subcommand(
      "solve", "Prints x and the deviation 1/x for one accuracy (a: and s:, six decimals).");
  command->add_option("ACCURACY", solve.accuracy, "target accuracy, 0.95 or 95%")->required();
  command->add_option("CIRCLES", solve.circles, "number of circles")->required();
  command->add_option("W300", solve.w300, "300 window (ms)")->required();
  command->add_option("W100", solve.w100, "100 window (ms)")->required();
  command->add_option("W50", solve.w50, "50 window (ms)")->required();
  command->add_option("--format", c->format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  command->add_flag("--exact", solve.exact,
                    "each number as the shortest text that reads back to the same double");
  c->solve_command = command;
}

void AddTable(CLI::App& app, Commands* c) {
  cli::TableOptions& table = c->table;
  CLI::App* command = app.add_subcommand(
      "table",
      "Solves every row of CSV or TSV tables (files, or - for standard input) and writes each "
      "row with the columns x, deviation, status and message added, in input order. The "
      "inputs are the columns accuracy, circles, w300, w100 and w50.");
  command->add_option("FILE", table.files, "input files; - or none: standard input");
  CLI::Option* tsv_flag = command->add_flag("--tsv", table.tsv, "tab-separated input and output");
  command->add_flag("--csv", table.csv, "comma-separated input and output (the default)")
      ->excludes(tsv_flag);
  command->add_flag("--no-header", table.no_header,
                    "no header row: the inputs are columns 1 to 5, or as --columns says");
  command
      ->add_option("--columns", table.columns,
                   "INPUT=COLUMN[,...]: the column of an input, by header name, or by position "
                   "from 1 with --no-header (accuracy=Acc,circles=Notes)")
      ->delimiter(',');
  command
      ->add_option("-o,--output", table.output, "write to FILE (replaced only when the run ends)")
      ->check(FileName());
  command->add_option("--threads", table.threads, "worker threads (default: the cores)")
      ->check(CLI::Range(1u, 1024u));
  command->add_flag("--exact", table.exact,
                    "x and deviation as the shortest text that reads back to the double");
  c->table_command = command;
}

void AddCurve(CLI::App& app, Commands* c) {
  cli::CurveOptions& curve = c->curve;
  CLI::App* command = app.add_subcommand(
      "curve",
      "The model's accuracy against the deviation 1/x, as CSV (deviation,accuracy) or as an "
      "SVG picture.");
  command->add_option("CIRCLES", curve.circles, "number of circles")->required();
  command->add_option("W300", curve.w300, "300 window (ms)")->required();
  command->add_option("W100", curve.w100, "100 window (ms)")->required();
  command->add_option("W50", curve.w50, "50 window (ms)")->required();
  c->from_option =
      command->add_option("--from", c->from, "smallest deviation (ms; default W300/10)");
  c->to_option = command->add_option("--to", c->to, "largest deviation (ms; default W100)");
  command->add_option("--points", curve.points, "points on the curve (default 200)");
  c->accuracy_option = command->add_option("--accuracy", c->accuracy,
                                           "mark this target and the deviation that meets it");
  command->add_option("--svg", curve.svg, "write an SVG picture to FILE instead of CSV")
      ->check(FileName());
  command->add_flag("--exact", curve.exact,
                    "numbers as the shortest text that reads back to the same double");
  c->curve_command = command;
}

// The subcommand the first argument names, if it names one. Only that one
// is then set up, since making CLI11's options of all three took a third of
// a whole `solve` run; otherwise all of them, for the usage and the
// messages.
std::string_view NamedSubcommand(int argc, char** argv) {
  if (argc < 2) return {};
  const std::string_view first = argv[1];
  return first == "solve" || first == "table" || first == "curve" ? first : std::string_view();
}

int Main(int argc, char** argv) {
  CLI::App app(
      "dorvel-cli: the timing deviation (1/x, in ms) that a target accuracy "
      "corresponds to, for a number of circles and the 300, 100 and 50 hit windows.\n" +
          std::string(kNumbers),
      "dorvel-cli");
  app.require_subcommand(1);
  const std::string_view named = NamedSubcommand(argc, argv);
  // --version belongs before a subcommand, so only there is it set up.
  if (named.empty()) {
    app.set_version_flag("--version", std::string("dorvel-cli ") + dorvel_version());
  }
  Commands c;
  if (named.empty() || named == "solve") AddSolve(app, &c);
  if (named.empty() || named == "table") AddTable(app, &c);
  if (named.empty() || named == "curve") AddCurve(app, &c);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);  // --help, --version
    std::fprintf(stderr, "dorvel-cli: %s\n", error.what());
    return cli::kExitUsage;
  }

  if (c.solve_command != nullptr && c.solve_command->parsed()) {
    c.solve.format = c.format == "json"  ? cli::SolveFormat::kJson
                     : c.format == "csv" ? cli::SolveFormat::kCsv
                                         : cli::SolveFormat::kText;
    return cli::RunSolveCommand(c.solve, stdout, stderr);
  }
  if (c.table_command != nullptr && c.table_command->parsed()) {
    return cli::RunTableCommand(c.table, stdout, stderr);
  }
  if (c.from_option->count() != 0) c.curve.from = c.from;
  if (c.to_option->count() != 0) c.curve.to = c.to;
  if (c.accuracy_option->count() != 0) c.curve.accuracy = c.accuracy;
  return cli::RunCurveCommand(c.curve, stdout, stderr);
}

}  // namespace

int main(int argc, char** argv) {
  return Main(argc, argv);
}
