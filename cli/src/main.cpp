// dorvel-cli: the deviation that an accuracy corresponds to, from the
// command line: one answer (solve), the estimate of a play's judgement
// counts (estimate), every row of a table of plays (table), and the
// model's curve as CSV or as a picture (curve).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "curve_command.h"
#include "dorvel/dorvel.h"
#include "estimate_command.h"
#include "exit_codes.h"
#include "solve_command.h"
#include "standard_descriptors.h"
#include "table_command.h"

namespace {

// Ends the description of the app itself, so it shows in the main usage and not in a subcommand's
// own help.
constexpr const char* kNumbers =
    "Numbers are read as strtod reads them (0.95, 95e-2, 0x1.e666666666666p-1, inf, nan), blanks "
    "around them allowed; an accuracy may also be a percentage (95%, 95.5 %, 9.55e1%).";

// NamedSubcommand looks the first argument up here, and Main then calls the Add function of the
// same name. A name listed here without such a call would leave the app with no subcommand at all,
// while one left out here would still work, only with all of them set up.
constexpr const char* kSubcommands[] = {"solve", "estimate", "table", "curve"};

// -o '' and --svg '' name no file: a usage error, as the shell's `>` with an
// empty name is an error.
CLI::Validator FileName() {
  // CLI11 takes an empty result as a pass and any other text as the error message, so the lambda
  // returns "" for a usable name.
  return CLI::Validator(
      [](const std::string& name) { return name.empty() ? "an empty name is no file" : ""; },
      "FILE");
}

// The subcommands' options, and what the parser found for them.
struct Commands {
  // The parser keeps pointers to these members and writes through them, so the struct must stay in
  // place from the Add calls until the parse is over.
  cli::SolveOptions solve;
  std::string format = "text";
  // Required unless --counts stands in for them (checked after parsing).
  std::vector<CLI::Option*> solve_inputs;
  cli::EstimateOptions estimate;
  std::string estimate_format = "text";
  cli::TableOptions table;
  // This and the two flags below are three ways to say one thing; RunParsed folds them into the
  // single character table.separator.
  std::string separator;  // the table's, as --separator names it
  bool tsv = false;
  bool csv = false;
  cli::CurveOptions curve;
  // Plain strings for the parser to fill. RunParsed copies each into its optional in curve only if
  // the option was given, so an omitted one stays unset.
  std::string from, to, accuracy;
  // Null for a subcommand that was not set up, which is why Parsed tests the pointer first.
  CLI::App* solve_command = nullptr;
  CLI::App* estimate_command = nullptr;
  CLI::App* table_command = nullptr;
  CLI::App* curve_command = nullptr;
  // Set by AddCurve alone, so they may be used only once curve is known to be the subcommand that
  // was parsed.
  CLI::Option* from_option = nullptr;
  CLI::Option* to_option = nullptr;
  CLI::Option* accuracy_option = nullptr;
};

// The one answer of solve and of estimate: how it is written.
void AddAnswerFormat(CLI::App* command, std::string* format, bool* exact) {
  // The names allowed here are the ones FormatNamed knows. It turns any other name into text, so a
  // format added only here would silently print text.
  command->add_option("--format", *format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  command->add_flag("--exact", *exact,
                    "each number as the shortest text that reads back to the same double");
}

void AddSolve(CLI::App& app, Commands* c) {
  cli::SolveOptions& solve = c->solve;
  CLI::App* command = app.add_subcommand(
      "solve", "Prints x and the deviation 1/x for one accuracy (a: and s:, six decimals).");
  // CLI11 fills positions in the order they are added. RunSolve walks the same list, so the order
  // also decides which missing input is named first.
  c->solve_inputs = {
      command->add_option("ACCURACY", solve.accuracy, "target accuracy, 0.95 or 95%"),
      command->add_option("CIRCLES", solve.circles, "number of circles"),
      command->add_option("W300", solve.w300, "300 window (ms)"),
      command->add_option("W100", solve.w100, "100 window (ms)"),
      command->add_option("W50", solve.w50, "50 window (ms)")};
  // One --counts takes seven values and the parser refuses fewer, so RunSolve has only to ask
  // whether the list is empty.
  command
      ->add_option("--counts", solve.counts,
                   "N300 N100 N50 NMISS W300 W100 W50: the accuracy and circles of these "
                   "judgement counts, in place of ACCURACY CIRCLES W300 W100 W50")
      ->expected(7)
      ->allow_extra_args(false);
  AddAnswerFormat(command, &c->format, &solve.exact);
  c->solve_command = command;
}

void AddEstimate(CLI::App& app, Commands* c) {
  cli::EstimateOptions& estimate = c->estimate;
  CLI::App* command = app.add_subcommand(
      "estimate",
      "Prints the deviation (ms) that a play's judgement counts point to, by maximum "
      "likelihood, and its 99% range (deviation:, low:, high:).");
  // Nothing can stand in for these positions, so unlike solve's they are marked required and the
  // parser itself reports a gap.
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
  AddAnswerFormat(command, &c->estimate_format, &estimate.exact);
  c->estimate_command = command;
}

void AddTable(CLI::App& app, Commands* c) {
  cli::TableOptions& table = c->table;
  CLI::App* command = app.add_subcommand(
      "table",
      "Solves every row of tables of plays (CSV, or fields between ; tab or |; files, or - for "
      "standard input) and writes each row with the columns x, deviation, status and message "
      "added, in input order. The inputs are the columns accuracy, circles, w300, w100 and w50, "
      "or the judgement counts n300, n100, n50 and nmiss in place of accuracy and circles.");
  command->add_option("FILE", table.files, "input files; - or none: standard input");
  CLI::Option* separator =
      command
          ->add_option("--separator", c->separator,
                       "between fields: , ; tab or | (default: the one that splits the header "
                       "line into the most fields)")
          ->check(CLI::IsMember({",", ";", "tab", "|"}));
  // Each pair among --separator, --tsv and --csv is excluded, so at most one of them is set when
  // RunParsed chooses the character.
  CLI::Option* tsv = command->add_flag("--tsv", c->tsv, "tab-separated (--separator tab)");
  tsv->excludes(separator);
  command->add_flag("--csv", c->csv, "comma-separated (--separator ,)")
      ->excludes(separator)
      ->excludes(tsv);
  command->add_flag("--no-header", table.no_header,
                    "no header row: the inputs are columns 1 to 5, or as --columns says");
  // Without extra arguments one --columns takes one value, so in `--columns accuracy=Acc
  // plays.csv` the last word is left for FILE.
  command
      ->add_option("--columns", table.columns,
                   "INPUT=COLUMN[,...]: the column of an input, by header name, or by position "
                   "from 1 with --no-header (accuracy=Acc,circles=Notes); may be repeated")
      ->allow_extra_args(false);
  // Two flags that exclude each other leave a third state, neither given, in which the separator
  // decides as the help text says.
  CLI::Option* decimal_comma =
      command->add_flag("--decimal-comma", table.decimal_comma,
                        "numbers written with a decimal comma, 0,955, read and written so "
                        "(the default with ';')");
  command
      ->add_flag("--decimal-point", table.decimal_point,
                 "numbers written with a decimal point, 0.955, also with ';'")
      ->excludes(decimal_comma);
  command->add_flag("--percent", table.percent,
                    "the accuracy column is written from 0 to 100 (95.5 for 95.5%)");
  command
      ->add_option("-o,--output", table.output, "write to FILE (replaced only when the run ends)")
      ->check(FileName());
  // The unsigned bounds refuse 0 and anything above 1024 during the parse, before a table is
  // touched.
  command->add_option("--threads", table.threads, "worker threads (default: the cores)")
      ->check(CLI::Range(1u, 1024u));
  command->add_flag("--exact", table.exact,
                    "x and deviation as the shortest text that reads back to the double");
  command->add_flag("--estimate", table.estimate,
                    "add estimate, low and high: the deviation that the counts point to and its "
                    "99% range (needs the counts columns)");
  command->add_flag("--count-misses", table.count_misses,
                    "the estimate counts the misses too (by default only the hits)");
  command->add_flag("--bound", table.bound,
                    "add bound: the deviation where the model meets the target exactly");
  c->table_command = command;
}

void AddCurve(CLI::App& app, Commands* c) {
  cli::CurveOptions& curve = c->curve;
  CLI::App* command = app.add_subcommand(
      "curve",
      "The model's accuracy against the deviation 1/x, as CSV (deviation,accuracy) or as an "
      "SVG picture.");
  // The positions are kept as typed; RunCurveCommand reads them as numbers and reports one that is
  // not.
  command->add_option("CIRCLES", curve.circles, "number of circles")->required();
  command->add_option("W300", curve.w300, "300 window (ms)")->required();
  command->add_option("W100", curve.w100, "100 window (ms)")->required();
  command->add_option("W50", curve.w50, "50 window (ms)")->required();
  c->from_option = command->add_option(
      "--from", c->from, "smallest deviation (ms; default W300/10, for --svg one step after 0)");
  c->to_option = command->add_option("--to", c->to, "largest deviation (ms; default W100)");
  // The parser checks only that this is an integer. RunCurveCommand holds it to 2 to 1000000, as
  // the sampling divides by points - 1.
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
// is then set up, since making CLI11's options of all of them took a third
// of a whole `solve` run; otherwise all of them, for the usage and the
// messages.
std::string_view NamedSubcommand(int argc, char** argv) {
  // Only argv[1] counts: with `--exact solve` nothing is named and every subcommand is set up. The
  // view returned points into argv, so it needs no copy.
  if (argc < 2) return {};
  const std::string_view first = argv[1];
  for (const char* name : kSubcommands) {
    if (first == name) return first;
  }
  return {};
}

// No arguments: the usage, as an error. A first argument that is neither
// an option nor a subcommand: what was typed and the nearest subcommand.
int CheckSubcommand(CLI::App& app, int argc, char** argv) {
  // With no argument nothing was named, so all subcommands are set up and the usage lists each of
  // them.
  if (argc < 2) {
    std::fprintf(stderr, "%s", app.help().c_str());
    return cli::kExitUsage;
  }
  const std::string typed = argv[1];
  // Here kExitSuccess means go on to the parse, not that the run is done. Options and an empty
  // argument are left to the parser.
  if (typed.empty() || typed.front() == '-') return cli::kExitSuccess;
  std::vector<std::string> names;
  // The filter that accepts everything makes CLI11 return the subcommands that are defined;
  // without one it returns those already parsed, and nothing is parsed yet. An unknown name has
  // caused all of them to be set up, so the message can choose among the full list.
  for (const CLI::App* subcommand : app.get_subcommands([](CLI::App*) { return true; })) {
    if (subcommand->get_name() == typed) return cli::kExitSuccess;
    names.push_back(subcommand->get_name());
  }
  std::fprintf(stderr, "dorvel-cli: %s\n", cli::UnknownSubcommandMessage(typed, names).c_str());
  return cli::kExitUsage;
}

// --help and --version, written as every output is: a failed write fails.
int WriteHelpOrVersion(CLI::App& app, const CLI::ParseError& request) {
  // CLI11's exit does not end the process: it prints to the streams it is given and returns a
  // code. Collecting the text in a string lets the write be checked, so `--help` into a full disk
  // ends with kExitInputOutput.
  std::ostringstream out, err;
  app.exit(request, out, err);
  return cli::WriteStandardOutput(out.str(), stdout, stderr) ? cli::kExitSuccess
                                                             : cli::kExitInputOutput;
}

// One argument beyond the positions, and not an option.
bool IsOneMorePosition(const std::vector<std::string>& extras) {
  // In `curve 0.95 1000 30 80 130` the four positions take 0.95, 1000, 30 and 80, and 130 is the
  // one left over. A negative number does not qualify, because its leading '-' makes it look like
  // an option.
  return extras.size() == 1 && !extras[0].empty() && extras[0].front() != '-';
}

// `curve 0.95 1000 30 80 130`: the target goes to --accuracy.
int AccuracyAsPosition(const std::string& first) {
  // The caller passes what the parser stored as CIRCLES, since a target typed first lands there:
  // 0.95 in the example above.
  std::fprintf(stderr,
               "dorvel-cli: curve takes four numbers, CIRCLES W300 W100 W50; to mark a target, "
               "give it as --accuracy %s\n",
               cli::ShownParserMessage(first).c_str());
  return cli::kExitUsage;
}

bool Parsed(const CLI::App* command) {
  return command != nullptr && command->parsed();
}

cli::SolveFormat FormatNamed(const std::string& name) {
  return name == "json"  ? cli::SolveFormat::kJson
         : name == "csv" ? cli::SolveFormat::kCsv
                         : cli::SolveFormat::kText;
}

// solve's five numbers, or --counts in their place: one or the other.
int RunSolve(Commands& c) {
  // Without --counts every input must be present, with it none may be. After `solve 0.95 1000` the
  // first gap is the third input, so the message names W300.
  for (const CLI::Option* input : c.solve_inputs) {
    if (c.solve.counts.empty() && input->count() == 0) {
      std::fprintf(stderr, "dorvel-cli: %s is required\n", input->get_name().c_str());
      return cli::kExitUsage;
    }
    if (!c.solve.counts.empty() && input->count() != 0) {
      std::fputs("dorvel-cli: --counts takes the place of ACCURACY CIRCLES W300 W100 W50\n",
                 stderr);
      return cli::kExitUsage;
    }
  }
  c.solve.format = FormatNamed(c.format);
  return cli::RunSolveCommand(c.solve, stdout, stderr);
}

int RunParsed(Commands& c) {
  if (Parsed(c.solve_command)) return RunSolve(c);
  if (Parsed(c.estimate_command)) {
    c.estimate.format = FormatNamed(c.estimate_format);
    return cli::RunEstimateCommand(c.estimate, stdout, stderr);
  }
  if (Parsed(c.table_command)) {
    // '\0' means that no separator was chosen. "tab" is the one allowed name longer than a
    // character, so it is handled first and front() is exact for the others.
    c.table.separator = c.tsv || c.separator == "tab" ? '\t'
                        : c.csv                       ? ','
                        : c.separator.empty()         ? '\0'
                                                      : c.separator.front();
    return cli::RunTableCommand(c.table, stdout, stderr);
  }
  // Only curve remains here, because the parse demands one subcommand and the other three have
  // returned above; its option pointers are therefore set. Asking count() rather than testing for
  // empty text keeps an option given as '' from passing for an omitted one.
  if (c.from_option->count() != 0) c.curve.from = c.from;
  if (c.to_option->count() != 0) c.curve.to = c.to;
  if (c.accuracy_option->count() != 0) c.curve.accuracy = c.accuracy;
  return cli::RunCurveCommand(c.curve, stdout, stderr);
}

int Main(int argc, char** argv) {
  CLI::App app(
      "dorvel-cli: the timing deviation (1/x, in ms) that a target accuracy "
      "corresponds to, for a number of circles and the 300, 100 and 50 hit windows.\n" +
          std::string(kNumbers),
      "dorvel-cli");
  // RunParsed relies on this: with no subcommand parsed it would fall through to curve and use
  // null option pointers.
  app.require_subcommand(1);
  // CLI11 on Windows takes "/x" for an option: a file named from the root
  // (/data/plays.csv) must stay a file. The subcommands inherit this.
  app.allow_windows_style_options(false);
  const std::string_view named = NamedSubcommand(argc, argv);
  // --version belongs before a subcommand, so only there is it set up.
  if (named.empty()) {
    app.set_version_flag("--version", std::string("dorvel-cli ") + dorvel_version());
  }
  Commands c;
  if (named.empty() || named == "solve") AddSolve(app, &c);
  if (named.empty() || named == "estimate") AddEstimate(app, &c);
  if (named.empty() || named == "table") AddTable(app, &c);
  if (named.empty() || named == "curve") AddCurve(app, &c);

  // Must follow the Add calls, whose subcommands it lists, and come before the parse, so that a
  // mistyped subcommand gets this message and not the parser's.
  if (const int usage = CheckSubcommand(app, argc, argv); usage != cli::kExitSuccess) {
    return usage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version; those requests carry exit code 0, which tells
    // them from real errors.
    if (error.get_exit_code() == 0) return WriteHelpOrVersion(app, error);
    // Parsed comes first because curve_command is null when another subcommand was named. Only an
    // error about extra arguments gets the hint; other mistakes in a curve command keep the
    // parser's message.
    if (Parsed(c.curve_command) && dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr &&
        IsOneMorePosition(c.curve_command->remaining())) {
      return AccuracyAsPosition(c.curve.circles);
    }
    std::fprintf(stderr, "dorvel-cli: %s\n", cli::ShownParserMessage(error.what()).c_str());
    return cli::kExitUsage;
  }
  return RunParsed(c);
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything can open a file. POSIX systems give a new file the lowest free
  // descriptor, so if the program starts with standard output closed, a file opened later could
  // become descriptor 1 and receive what is printed.
  cli::ReserveClosedStandardDescriptors();
  return Main(argc, argv);
}
