#include "command.h"

#include <CLI/CLI.hpp>

#include "layers.h"

namespace dorvel_internal::cli {

void CheckFileName(CLI::Option* option) {
  option->check(CLI::Validator(
      [](const std::string& name) { return name.empty() ? "an empty name is no file" : ""; },
      "FILE"));
}

void CheckOneOf(CLI::Option* option, const std::string& type_name, std::vector<std::string> names) {
  // An empty description: CLI11's own list of members would show the
  // value in the usage as TEXT:{text,json,csv}.
  option
      ->check(CLI::Validator(
          [names](const std::string& value) -> std::string {
            std::string listed;
            for (const std::string& name : names) {
              if (value == name) return "";
              listed += " " + name;
            }
            return "\"" + value + "\" is not one of:" + listed;
          },
          ""))
      ->type_name(type_name);
}

void AddAnswerFormat(CLI::App* command, std::string* format, bool* exact) {
  CheckOneOf(command->add_option("--format", *format, "text (default), json or csv"), "FORMAT",
             {"text", "json", "csv"});
  command->add_flag("--exact", *exact,
                    "each number as the shortest text that reads back to the same double");
}

AnswerFormat FormatNamed(const std::string& name) {
  return name == "json"  ? AnswerFormat::kJson
         : name == "csv" ? AnswerFormat::kCsv
                         : AnswerFormat::kText;
}

}  // namespace dorvel_internal::cli
