#include "command.h"

#include <CLI/CLI.hpp>

namespace cli {

void CheckFileName(CLI::Option* option) {
  option->check(CLI::Validator(
      [](const std::string& name) { return name.empty() ? "an empty name is no file" : ""; },
      "FILE"));
}

void AddAnswerFormat(CLI::App* command, std::string* format, bool* exact) {
  command->add_option("--format", *format, "text (default), json or csv")
      ->check(CLI::IsMember({"text", "json", "csv"}));
  command->add_flag("--exact", *exact,
                    "each number as the shortest text that reads back to the same double");
}

AnswerFormat FormatNamed(const std::string& name) {
  return name == "json"  ? AnswerFormat::kJson
         : name == "csv" ? AnswerFormat::kCsv
                         : AnswerFormat::kText;
}

}  // namespace cli
