// A subcommand of dorvel-cli as main.cpp sees it: each command's file sets
// up its own options on the parser and hands back how it runs.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "answer_format.h"
#include "layers.h"

namespace CLI {
class App;
class Option;
class ParseError;
}  // namespace CLI

namespace dorvel_internal::cli {

struct Command {
  CLI::App* parser = nullptr;  // the subcommand: parsed() when the user chose it
  // Runs the command on what the parser found; the exit status.
  std::function<int(std::FILE* out, std::FILE* err)> run;
  // A parse error that the command explains better than the parser does:
  // the exit status with the message written, or nothing.
  std::function<std::optional<int>(const CLI::ParseError& error, std::FILE* err)> explain;
};

// Each command's set-up, in its own file: adds the subcommand to `app`.
Command AddSolveCommand(CLI::App& app);
Command AddLimitCommand(CLI::App& app);
Command AddEstimateCommand(CLI::App& app);
Command AddTableCommand(CLI::App& app);
Command AddCurveCommand(CLI::App& app);

// The options the commands share.
// -o '' and --svg '' name no file: a usage error, as the shell's `>` with an
// empty name is an error.
void CheckFileName(CLI::Option* option);

// A value that must be one of `names`, shown as `type_name` in the usage;
// any other is a usage error that lists them.
void CheckOneOf(CLI::Option* option, const std::string& type_name, std::vector<std::string> names);

// --format (text, json, csv) and --exact of a command that prints one answer.
void AddAnswerFormat(CLI::App* command, std::string* format, bool* exact);
AnswerFormat FormatNamed(const std::string& name);

}  // namespace dorvel_internal::cli
