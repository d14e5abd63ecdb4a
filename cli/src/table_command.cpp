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
#include "layers.h"
#include "platform.h"
#include "table_feed.h"
#include "table_groups.h"
#include "table_inputs.h"
#include "table_progress.h"
#include "table_stream.h"

namespace dorvel_internal::cli {
namespace {

// The one place the table's messages go out: the file names and header
// names in them are shown with their control bytes escaped.
void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "dorvel-cli: %s\n", dorvel_internal::text::Shown(message).c_str());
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
  // Points into this same object, at file or standard_output, so an Output must stay where it is
  // once OpenOutput has filled it.
  ByteSink* sink = nullptr;
  bool to_file = false;
};

bool OpenOutput(const TableOptions& options, std::FILE* out, Output* output, std::FILE* err) {
  output->to_file = !options.output.empty();
  if (!output->to_file) {
    // In text mode Windows would write a row's "\r\n" as "\r\r\n".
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
    // Returns before Commit and without a message, as the feed has already reported the read
    // error.
    if (read_failed) return kExitInputOutput;
    std::string error;
    if (!output->file.Commit(&error)) {
      Report(err, error);
      return kExitInputOutput;
    }
    return kExitSuccess;
  }
  // Buffered rows may fail to be written only at this flush, so it comes before the verdict;
  // ferror also catches an earlier failure.
  if (std::fflush(out) != 0 || std::ferror(out) || write_failed) {
    Report(err, "could not write to standard output");
    return kExitInputOutput;
  }
  return read_failed ? kExitInputOutput : kExitSuccess;
}

std::string Plural(std::uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

// Each input's UTF-16 that was no character: said, since its U+FFFD
// stands in a field that the output copies.
void ReportReplaced(const std::deque<Input>& inputs, std::FILE* err) {
  for (const Input& input : inputs) {
    const TextSource* source = input.text_source.get();
    if (source == nullptr || source->replaced() == 0) continue;
    Report(err, input.name + ": " +
                    Plural(source->replaced(), " character that is not UTF-16",
                           " characters that are not UTF-16") +
                    " (a lone surrogate or an odd last byte) read as U+FFFD, the first on line " +
                    std::to_string(source->first_replaced_line()));
  }
}

int Summarize(const TableTotals& totals, std::FILE* err) {
  std::string summary;
  if (totals.failed != 0) {
    summary = std::to_string(totals.failed) + " of " + std::to_string(totals.rows) + " rows failed";
  }
  if (totals.blank != 0) {
    summary += summary.empty() ? "" : "; ";
    summary += totals.blank == 1
                   ? "1 blank line copied as an empty line"
                   : std::to_string(totals.blank) + " blank lines copied as empty lines";
  }
  if (!summary.empty()) Report(err, summary);
  return totals.failed != 0 ? kExitFailed : kExitSuccess;
}

unsigned Threads(const TableOptions& options) {
  return options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

TableTotals RunWithProgress(const TableOptions& options, StretchFeed* feed, ByteSink* sink,
                            std::optional<std::uint64_t> total_bytes, bool rows_on_terminal,
                            std::FILE* err, const StretchProcessor& process = {},
                            const StretchFinisher& finish = {}) {
  FileSink err_sink(err);
  std::optional<Progress> progress;
  // Rows printed to the same terminal would run into the bar.
  if (total_bytes && IsTerminal(err) && !rows_on_terminal) {
    progress.emplace(&err_sink, *total_bytes, [err] { return TerminalColumns(err); });
  }
  std::uint64_t sequence = 0;
  const TableTotals totals = RunTable(
      [feed, &sequence](Stretch* stretch) {
        stretch->sequence = sequence++;
        return feed->Next(stretch);
      },
      sink, Threads(options),
      [&](const TableTotals& so_far) {
        if (progress) progress->Show(so_far.rows, feed->bytes_read());
      },
      process, finish);
  if (progress) progress->Show(totals.rows, feed->bytes_read(), true);
  return totals;
}

// A sink for the stretches of the groups, which write nothing of their own.
class NoOutput : public ByteSink {
 public:
  bool Write(const char*, std::size_t) override { return true; }
};

// --group-by: every row read into its group's pool by the workers, then
// one row a group, in order of first appearance, after the header.
TableTotals RunGroups(const TableOptions& options, std::deque<Input>* inputs, StretchFeed* feed,
                      ByteSink* sink, bool rows_on_terminal, std::FILE* err,
                      std::uint64_t* groups_failed, std::uint64_t* groups) {
  GroupTable table(options.count_misses);
  NoOutput none;
  TableTotals totals =
      RunWithProgress(options, feed, &none, TotalInputBytes(*inputs), rows_on_terminal, err,
                      [&table](Stretch* stretch, RowScratch* scratch) {
                        table.AddStretch(stretch, stretch->sequence, scratch);
                      });
  const Input& first = inputs->front();
  std::string text = first.chunker->had_byte_order_mark() ? "\xEF\xBB\xBF" : "";
  if (first.layout.has_header && !first.empty) {
    text += GroupHeader(first.layout, first.first_text, first.first_tokens);
  }
  text += table.Rows(first.layout, Threads(options), groups, groups_failed);
  if (!sink->Write(text.data(), text.size())) totals.write_failed = true;
  if (table.ungrouped() != 0) {
    Report(err, Plural(table.ungrouped(), " row belongs", " rows belong") + " to no group (" +
                    table.first_ungrouped() + ")");
  }
  // The rows' own failures are the groups' statuses now; rows in no group
  // are failures of their own.
  totals.failed = table.ungrouped();
  return totals;
}

int SummarizeGroups(const TableTotals& totals, std::uint64_t failed, std::uint64_t groups,
                    std::FILE* err) {
  std::string summary;
  if (failed != 0)
    summary = std::to_string(failed) + " of " + std::to_string(groups) + " groups failed";
  if (totals.blank != 0) {
    summary += summary.empty() ? "" : "; ";
    summary += Plural(totals.blank, " blank line", " blank lines") + " skipped";
  }
  if (!summary.empty()) Report(err, summary);
  return failed != 0 || totals.failed != 0 ? kExitFailed : kExitSuccess;
}

// How the inputs are read. The groups' rows are cheaper than the table's
// (no solve, no output): in stretches of 1 MB rather than 64 KB, the
// workers take their work from one queue 16 times less often.
TableReading Reading(const TableOptions& options) {
  TableReading reading = options;
  // Not for the rolling windows, whose rows are written: their stretches
  // (text, fields, output and plays, about 8 MB at 256 KB) wait for the
  // reading thread, and 31 of them took 270 MB on 15 threads.
  const bool grouped = !options.group_by.empty() && options.rolling == 0;
  if (grouped && options.stretch_bytes == TableReading{}.stretch_bytes) {
    reading.stretch_bytes = 256 << 10;
  }
  return reading;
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
  const bool grouped = !options.group_by.empty() && options.rolling == 0;
  if (grouped && (options.bound || options.limit)) {
    Report(err, "--group-by writes one row a group: --bound and --limit are figures of a row");
    return kExitUsage;
  }
  std::deque<Input> inputs;
  int status = ExitStatusOf(
      PrepareInputs(options.files, Reading(options), choice, OpenInputFile, &inputs, &error));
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
  std::uint64_t groups = 0, groups_failed = 0;
  RollingWindows rolling(options.rolling, options.count_misses, Threads(options));
  StretchFinisher finish;
  if (options.rolling != 0) finish = [&rolling](Stretch* stretch) { rolling.Finish(stretch); };
  const TableTotals totals =
      grouped ? RunGroups(options, &inputs, &feed, output.sink, rows_on_terminal, err,
                          &groups_failed, &groups)
              : RunWithProgress(options, &feed, output.sink, TotalInputBytes(inputs),
                                rows_on_terminal, err, {}, finish);
  CloseInputs(&inputs);
  if (feed.read_failed()) Report(err, feed.read_error());
  ReportReplaced(inputs, err);
  status = CommitOutput(&output, totals.write_failed, feed.read_failed(), out, err);
  if (status != kExitSuccess) return status;
  return grouped ? SummarizeGroups(totals, groups_failed, groups, err) : Summarize(totals, err);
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
  CLI::Option* separator = command->add_option(
      "--separator", parsed->separator,
      "between fields: , ; tab or | (default: the one that splits the header line into the most "
      "fields)");
  CheckOneOf(separator, "SEP", {",", ";", "tab", "|"});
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
  command->add_flag("--limit", table.limit,
                    "add limit: the 99% upper limit of the deviation, the largest under which a "
                    "score of at least the accuracy still comes in 1 play of 100 (needs whole "
                    "circles)");
  command->add_flag("--fit", table.fit,
                    "add estimate, low, high and core, core_low, core_high, fit_p: the core "
                    "estimate from how the 300s and 100s alone split, its 99% range, and the fit "
                    "check's p-value (needs the counts columns)");
  command
      ->add_option("--group-by", table.group_by,
                   "COLUMN: one row a group of rows with the same COLUMN (repeat it for several "
                   "columns; a position from 1 with --no-header), in order of first appearance: "
                   "the group's columns, plays, circles, and the estimate, low and high of all "
                   "its plays pooled (needs the counts columns; --fit adds the core estimate)")
      ->allow_extra_args(false);
  command
      ->add_option("--rolling", table.rolling,
                   "N: add to every row the pooled estimate of its group's last N plays up to and "
                   "including it, in file order (the groups of --group-by, else the whole "
                   "table): rolling_plays, rolling_estimate, rolling_low, rolling_high, "
                   "rolling_status, after message (needs the counts columns)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 20))
      ->type_name("N");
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

}  // namespace dorvel_internal::cli
