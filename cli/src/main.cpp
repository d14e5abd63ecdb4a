// dorvel-cli: the deviation that an accuracy corresponds to, from the
// command line: one answer (solve), the 99% upper limit of the deviation
// (limit), the estimate of a play's judgement
// counts (estimate), every row of a table of plays (table), and the
// model's curve as CSV or as a picture (curve). Each command's file sets up
// its options and runs it; this one picks the command.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "command.h"
#include "dorvel/dorvel.h"
#include "exit_codes.h"
#include "platform.h"

namespace {

// Ends the description of the app itself, so it shows in the main usage and not in a subcommand's
// own help.
constexpr const char* kNumbers =
    "Numbers are read as strtod reads them (0.95, 95e-2, 0x1.e666666666666p-1, inf, nan), blanks "
    "around them allowed; an accuracy may also be a percentage (95%, 95.5 %, 9.55e1%).";

// The subcommands, in the order the usage lists them.
struct Subcommand {
  const char* name;
  dorvel_internal::cli::Command (*add)(CLI::App& app);
};
constexpr Subcommand kSubcommands[] = {
    {"solve", dorvel_internal::cli::AddSolveCommand},
    {"limit", dorvel_internal::cli::AddLimitCommand},
    {"estimate", dorvel_internal::cli::AddEstimateCommand},
    {"table", dorvel_internal::cli::AddTableCommand},
    {"curve", dorvel_internal::cli::AddCurveCommand},
};

// The subcommand the first argument names, if it names one. Only that one
// is then set up, since making CLI11's options of all of them took a third
// of a whole `solve` run; otherwise all of them, for the usage and the
// messages.
std::string_view NamedSubcommand(int argc, char** argv) {
  if (argc < 2) return {};
  const std::string_view first = argv[1];
  for (const Subcommand& subcommand : kSubcommands) {
    if (first == subcommand.name) return first;
  }
  return {};
}

// No arguments: the usage, as an error. A first argument that is neither
// an option nor a subcommand: what was typed and the nearest subcommand.
int CheckSubcommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "%s", app.help().c_str());
    return dorvel_internal::cli::kExitUsage;
  }
  const std::string typed = argv[1];
  if (typed.empty() || typed.front() == '-') return dorvel_internal::cli::kExitSuccess;
  std::vector<std::string> names;
  for (const CLI::App* subcommand : app.get_subcommands([](CLI::App*) { return true; })) {
    if (subcommand->get_name() == typed) return dorvel_internal::cli::kExitSuccess;
    names.push_back(subcommand->get_name());
  }
  std::fprintf(stderr, "dorvel-cli: %s\n",
               dorvel_internal::cli::UnknownSubcommandMessage(typed, names).c_str());
  return dorvel_internal::cli::kExitUsage;
}

// --help and --version, written as every output is: a failed write fails.
int WriteHelpOrVersion(CLI::App& app, const CLI::ParseError& request) {
  std::ostringstream out, err;
  app.exit(request, out, err);
  return dorvel_internal::cli::WriteStandardOutput(out.str(), stdout, stderr)
             ? dorvel_internal::cli::kExitSuccess
             : dorvel_internal::cli::kExitInputOutput;
}

int Main(int argc, char** argv) {
  CLI::App app(
      "dorvel-cli: the timing deviation (1/x, in ms) that a target accuracy "
      "corresponds to, for a number of circles and the 300, 100 and 50 hit windows.\n" +
          std::string(kNumbers),
      "dorvel-cli");
  app.require_subcommand(1);
  // CLI11 on Windows takes "/x" for an option: a file named from the root
  // (/data/plays.csv) must stay a file. The subcommands inherit this.
  app.allow_windows_style_options(false);
  const std::string_view named = NamedSubcommand(argc, argv);
  // --version belongs before a subcommand, so only there is it set up.
  if (named.empty()) {
    app.set_version_flag("--version", std::string("dorvel-cli ") + dorvel_version());
  }
  std::vector<dorvel_internal::cli::Command> commands;
  for (const Subcommand& subcommand : kSubcommands) {
    if (named.empty() || named == subcommand.name) commands.push_back(subcommand.add(app));
  }

  if (const int usage = CheckSubcommand(app, argc, argv);
      usage != dorvel_internal::cli::kExitSuccess) {
    return usage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return WriteHelpOrVersion(app, error);
    for (const dorvel_internal::cli::Command& command : commands) {
      if (!command.explain || !command.parser->parsed()) continue;
      if (const std::optional<int> status = command.explain(error, stderr)) return *status;
    }
    std::fprintf(stderr, "dorvel-cli: %s\n",
                 dorvel_internal::cli::ShownParserMessage(error.what()).c_str());
    return dorvel_internal::cli::kExitUsage;
  }
  for (const dorvel_internal::cli::Command& command : commands) {
    if (command.parser->parsed()) return command.run(stdout, stderr);
  }
  return dorvel_internal::cli::kExitUsage;  // not reached: the parser requires one subcommand
}

}  // namespace

int main(int argc, char** argv) {
  dorvel_internal::cli::ReserveClosedStandardDescriptors();
  return Main(argc, argv);
}
