#include "table_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <thread>

#include "command.h"
#include "escape.h"
#include "exit_codes.h"
#include "platform.h"
#include "table_feed.h"
#include "table_inputs.h"
#include "table_progress.h"
#include "table_stream.h"

namespace cli {
namespace {

// The one place the table's messages go out: the file names and header
// names in them are shown with their control bytes escaped.
void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "dorvel-cli: %s\n", dorvel_text::Shown(message).c_str());
}

int ExitStatusOf(InputsFault fault) {
  switch (fault) {
    case InputsFault::kNone:
      return kExitSuccess;
    case InputsFault::kUsage:
      return kExitUsage;
    case InputsFault::kUnreadable:
      break;
  }
  return kExitInputOutput;
}

// Where the rows go: standard output, or the file that -o names, which
// takes the output only when the run has succeeded.
struct Output {
  OutputFile file;
  std::optional<FileSink> standard_output;
  ByteSink* sink = nullptr;
  bool to_file = false;
};

bool OpenOutput(const TableOptions& options, std::FILE* out, Output* output, std::FILE* err) {
  output->to_file = !options.output.empty();
  if (!output->to_file) {
    UseBinaryMode(out);
    output->sink = &output->standard_output.emplace(out);
    return true;
  }
  std::string error, note;
  if (!output->file.Open(options.output, &error, &note)) {
    Report(err, error);
    return false;
  }
  if (!note.empty()) Report(err, note);
  output->sink = &output->file;
  return true;
}

// Finishes the output: the exit status of the writing and reading. A read
// error leaves the old file as it was.
int CommitOutput(Output* output, bool write_failed, bool read_failed, std::FILE* out,
                 std::FILE* err) {
  if (output->to_file) {
    if (read_failed) return kExitInputOutput;
    std::string error;
    if (!output->file.Commit(&error)) {
      Report(err, error);
      return kExitInputOutput;
    }
    return kExitSuccess;
  }
  if (std::fflush(out) != 0 || std::ferror(out) || write_failed) {
    Report(err, "could not write to standard output");
    return kExitInputOutput;
  }
  return read_failed ? kExitInputOutput : kExitSuccess;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

int Summarize(const TableTotals& totals, std::FILE* err) {
  std::string summary;
  if (totals.failed != 0) {
    summary = std::to_string(totals.failed) + " of " + std::to_string(totals.rows) + " rows failed";
  }
  if (totals.blank != 0) {
    summary += summary.empty() ? "" : "; ";
    summary += Plural(totals.blank, " blank line", " blank lines") + " copied as empty lines";
  }
  if (!summary.empty()) Report(err, summary);
  return totals.failed != 0 ? kExitFailed : kExitSuccess;
}

TableTotals RunWithProgress(const TableOptions& options, StretchFeed* feed, ByteSink* sink,
                            std::optional<std::uint64_t> total_bytes, bool rows_on_terminal,
                            std::FILE* err) {
  FileSink err_sink(err);
  std::optional<Progress> progress;
  // Rows printed to the same terminal would run into the bar.
  if (total_bytes && IsTerminal(err) && !rows_on_terminal) {
    progress.emplace(&err_sink, *total_bytes);
  }
  const unsigned threads =
      options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
  const TableTotals totals =
      RunTable([feed](Stretch* stretch) { return feed->Next(stretch); }, sink, threads,
               [&](const TableTotals& so_far) {
                 if (progress) progress->Show(so_far.rows, feed->bytes_read());
               });
  if (progress) progress->Show(totals.rows, feed->bytes_read(), true);
  return totals;
}

}  // namespace

int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err) {
  ColumnChoice choice;
  std::string error;
  if (!ParseColumns(options.columns, options.no_header, &choice, &error)) {
    Report(err, error);
    return kExitUsage;
  }
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    Report(err, "standard input (-) can be read only once");
    return kExitUsage;
  }
  std::deque<Input> inputs;
  int status =
      ExitStatusOf(PrepareInputs(options.files, options, choice, OpenInputFile, &inputs, &error));
  if (status != kExitSuccess) Report(err, error);
  Output output;
  if (status == kExitSuccess && !OpenOutput(options, out, &output, err)) {
    status = kExitInputOutput;
  }
  if (status != kExitSuccess) {
    CloseInputs(&inputs);
    return status;
  }

  StretchFeed feed(options.no_header, &inputs);
  const bool rows_on_terminal = !output.to_file && IsTerminal(out);
  const TableTotals totals =
      RunWithProgress(options, &feed, output.sink, TotalInputBytes(inputs), rows_on_terminal, err);
  CloseInputs(&inputs);
  if (feed.read_failed()) Report(err, feed.read_error());
  status = CommitOutput(&output, totals.write_failed, feed.read_failed(), out, err);
  return status != kExitSuccess ? status : Summarize(totals, err);
}

Command AddTableCommand(CLI::App& app) {
  struct Parsed {
    TableOptions options;
    std::string separator;  // as --separator names it
    bool tsv = false;
    bool csv = false;
  };
  auto parsed = std::make_shared<Parsed>();
  TableOptions& table = parsed->options;
  CLI::App* command = app.add_subcommand(
      "table",
      "Solves every row of tables of plays (CSV, or fields between ; tab or |; files, or - for "
      "standard input) and writes each row with the columns x, deviation, status and message "
      "added, in input order. The inputs are the columns accuracy, circles, w300, w100 and w50, "
      "or the judgement counts n300, n100, n50 and nmiss in place of accuracy and circles.");
  command->add_option("FILE", table.files, "input files; - or none: standard input");
  CLI::Option* separator =
      command
          ->add_option("--separator", parsed->separator,
                       "between fields: , ; tab or | (default: the one that splits the header "
                       "line into the most fields)")
          ->check(CLI::IsMember({",", ";", "tab", "|"}));
  CLI::Option* tsv = command->add_flag("--tsv", parsed->tsv, "tab-separated (--separator tab)");
  tsv->excludes(separator);
  command->add_flag("--csv", parsed->csv, "comma-separated (--separator ,)")
      ->excludes(separator)
      ->excludes(tsv);
  command->add_flag("--no-header", table.no_header,
                    "no header row: the inputs are columns 1 to 5, or as --columns says");
  command
      ->add_option("--columns", table.columns,
                   "INPUT=COLUMN[,...]: the column of an input, by header name, or by position "
                   "from 1 with --no-header (accuracy=Acc,circles=Notes); may be repeated")
      ->allow_extra_args(false);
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
  CheckFileName(command->add_option("-o,--output", table.output,
                                    "write to FILE (replaced only when the run ends)"));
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
  auto run = [parsed](std::FILE* out, std::FILE* err) {
    const Parsed& p = *parsed;
    parsed->options.separator = p.tsv || p.separator == "tab" ? '\t'
                                : p.csv                       ? ','
                                : p.separator.empty()         ? '\0'
                                                              : p.separator.front();
    return RunTableCommand(parsed->options, out, err);
  };
  return {command, run, nullptr};
}

}  // namespace cli
