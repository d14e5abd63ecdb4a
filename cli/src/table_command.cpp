#include "table_command.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "exit_codes.h"
#include "files.h"
#include "numbers.h"
#include "output_file.h"
#include "sync.h"
#include "table_rows.h"
#include "table_stream.h"

namespace cli {
namespace {

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         Lowercase(std::string_view(text).substr(text.size() - suffix.size())) == suffix;
}

// The column each input is found by: a header name, or with --no-header a
// position from 1.
struct ColumnChoice {
  std::string names[kInputCount];
  std::size_t positions[kInputCount];
};

bool ParseColumns(const TableOptions& options, ColumnChoice* choice, std::string* error) {
  for (int i = 0; i < kInputCount; ++i) {
    choice->names[i] = kInputNames[static_cast<std::size_t>(i)];
    choice->positions[i] = static_cast<std::size_t>(i) + 1;
  }
  for (const std::string& mapping : options.columns) {
    const std::size_t equals = mapping.find('=');
    const std::string role = Lowercase(TrimBlanks(std::string_view(mapping).substr(0, equals)));
    const auto known = std::find(kInputNames.begin(), kInputNames.end(), role);
    if (equals == std::string::npos || known == kInputNames.end()) {
      *error = "--columns: \"" + mapping +
               "\" is not INPUT=COLUMN with INPUT one of accuracy, circles, w300, w100, w50";
      return false;
    }
    const auto index = static_cast<std::size_t>(known - kInputNames.begin());
    const std::string column(TrimBlanks(std::string_view(mapping).substr(equals + 1)));
    if (options.no_header) {
      std::size_t position = 0;
      bool digits = !column.empty() && column.size() < 10;
      for (const char c : column) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) position = position * 10 + static_cast<std::size_t>(c - '0');
      }
      if (!digits || position == 0) {
        *error = "--columns: \"" + mapping + "\": with --no-header a column is a position from 1";
        return false;
      }
      choice->positions[index] = position;
    } else {
      if (column.empty()) {
        *error = "--columns: \"" + mapping + "\" names no column";
        return false;
      }
      choice->names[index] = column;
    }
  }
  return true;
}

// One input file, opened and with its first row read.
struct Input {
  std::string name;  // as given; "-" is standard input
  std::FILE* file = nullptr;
  std::unique_ptr<FileSource> source;
  std::unique_ptr<RowChunker> chunker;
  TableLayout layout;     // its stretches point here: an Input stays where its deque put it
  std::string first_row;  // the header, or with --no-header the first row
  std::string first_ending;
  bool empty = false;
};

void Report(std::FILE* err, const std::string& message) {
  std::fprintf(err, "dorvel-cli: %s\n", message.c_str());
}

// Finds the inputs' columns in a header row; the message on failure.
bool LayoutFromHeader(const Input& input, const ColumnChoice& choice, TableLayout* layout,
                      std::string* error) {
  Row header;
  const char* text = input.first_row.data();
  ReadRow(layout->dialect, text, text + input.first_row.size(), &header);
  if (header.unclosed_quote) {
    *error = input.name + ": the header has a quote that is never closed";
    return false;
  }
  std::vector<std::string> names;
  std::string scratch;
  for (const FieldSpan& field : header.fields) {
    names.push_back(Lowercase(TrimBlanks(FieldText(field, layout->dialect, &scratch))));
  }
  for (int i = 0; i < kInputCount; ++i) {
    const auto found = std::find(names.begin(), names.end(), Lowercase(choice.names[i]));
    if (found == names.end()) {
      *error = input.name + ": the header has no column \"" + choice.names[i] +
               "\" (see --columns and --no-header)";
      return false;
    }
    layout->columns[static_cast<std::size_t>(i)] = static_cast<std::size_t>(found - names.begin());
  }
  layout->width = header.fields.size();
  return true;
}

bool LayoutByPosition(const Input& input, const ColumnChoice& choice, TableLayout* layout) {
  Row first;
  const char* text = input.first_row.data();
  ReadRow(layout->dialect, text, text + input.first_row.size(), &first);
  layout->width = first.fields.size();
  for (int i = 0; i < kInputCount; ++i) {
    layout->columns[static_cast<std::size_t>(i)] = choice.positions[i] - 1;
  }
  return true;
}

// The progress bar: rows, rows per second and the share of the input read.
class Progress {
 public:
  Progress(std::FILE* err, std::uint64_t total_bytes) : err_(err), total_(total_bytes) {}
  void Show(std::uint64_t rows, std::uint64_t bytes_read, bool force = false) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double share =
        total_ == 0 ? 1.0
                    : std::min(1.0, static_cast<double>(bytes_read) / static_cast<double>(total_));
    // ASCII, so that every console shows it: [#######-------]
    char bar[kBarWidth + 1];
    const int filled = static_cast<int>(share * kBarWidth);
    for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kBarWidth] = '\0';
    const int length = std::fprintf(err_, "\r[%s] %3.0f%%  %llu rows  %.0f rows/s", bar,
                                    100.0 * share, static_cast<unsigned long long>(rows),
                                    seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
    std::fflush(err_);
    shown_ = std::max(shown_, length);
  }
  ~Progress() {
    if (shown_ > 0) std::fprintf(err_, "\r%*s\r", shown_, "");
  }

 private:
  static constexpr int kBarWidth = 30;
  std::FILE* err_;
  std::uint64_t total_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_ = start_;
  int shown_ = 0;  // the widest line written, which the end clears
};

void CloseInputs(std::deque<Input>& inputs) {
  for (Input& input : inputs) {
    if (input.file != nullptr && input.file != stdin) std::fclose(input.file);
    input.file = nullptr;
  }
}

// Opens every input and reads its first row, before any output: a missing
// file or a header without the inputs' columns stops the run at once.
// Returns the exit status of such a failure, or kExitSuccess.
int PrepareInputs(const TableOptions& options, const std::vector<std::string>& names,
                  Dialect dialect, const ColumnChoice& choice, std::deque<Input>* inputs,
                  std::uint64_t* total_bytes, bool* sizes_known, std::FILE* err) {
  std::string error;
  for (const std::string& name : names) {
    Input& input = inputs->emplace_back();
    input.name = name == "-" ? "standard input" : name;
    if (name == "-") {
      input.file = stdin;
      UseBinaryMode(stdin);
    } else {
      input.file = std::fopen(name.c_str(), "rb");
      if (input.file == nullptr) {
        Report(err, name + ": cannot be opened");
        return kExitInputOutput;
      }
    }
    if (const auto size = RegularFileSize(input.file)) {
      *total_bytes += *size;
    } else {
      *sizes_known = false;
    }
    input.source = std::make_unique<FileSource>(input.file);
    input.chunker = std::make_unique<RowChunker>(input.source.get(), dialect, options.stretch_bytes,
                                                 options.max_row_bytes);
    const RowChunker::Next first = input.chunker->FirstRow(&input.first_row, &input.first_ending);
    if (first == RowChunker::Next::kReadError) {
      Report(err, input.name + ": read error");
      return kExitInputOutput;
    }
    if (first == RowChunker::Next::kTooLong) {
      Report(err, input.name + ": the first row is longer than " +
                      std::to_string(options.max_row_bytes) + " bytes");
      return kExitInputOutput;
    }
    input.empty = first == RowChunker::Next::kEnd;

    TableLayout& layout = input.layout;
    layout.dialect = dialect;
    layout.exact = options.exact;
    layout.has_header = !options.no_header;
    if (names.size() > 1) layout.message_prefix = input.name + ": ";
    const TableLayout& first_layout = inputs->front().layout;
    layout.line_ending = &layout == &first_layout ? (input.first_ending == "\r\n" ? "\r\n" : "\n")
                                                  : first_layout.line_ending;
    if (input.empty) {
      if (!options.no_header && &layout == &first_layout) {
        Report(err, input.name + ": empty, so there is no header");
        return kExitUsage;
      }
      continue;
    }
    const bool laid_out = options.no_header ? LayoutByPosition(input, choice, &layout)
                                            : LayoutFromHeader(input, choice, &layout, &error);
    if (!laid_out) {
      Report(err, error);
      return kExitUsage;
    }
    if (!options.no_header && &layout != &first_layout &&
        (layout.columns != first_layout.columns || layout.width != first_layout.width)) {
      Report(err, input.name + ": its columns are not those of " + inputs->front().name);
      return kExitUsage;
    }
  }
  return kExitSuccess;
}

}  // namespace

int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err) {
  ColumnChoice choice;
  std::string error;
  if (!ParseColumns(options, &choice, &error)) {
    Report(err, error);
    return kExitUsage;
  }
  std::vector<std::string> names = options.files;
  if (names.empty()) names.push_back("-");
  if (std::count(names.begin(), names.end(), "-") > 1) {
    Report(err, "standard input (-) can be read only once");
    return kExitUsage;
  }
  const Dialect dialect = options.tsv   ? Dialect::kTsv
                          : options.csv ? Dialect::kCsv
                          : EndsWith(names.front(), ".tsv") || EndsWith(names.front(), ".tab")
                              ? Dialect::kTsv
                              : Dialect::kCsv;

  std::deque<Input> inputs;
  std::uint64_t total_bytes = 0;
  bool sizes_known = true;  // every input a regular file
  const int status =
      PrepareInputs(options, names, dialect, choice, &inputs, &total_bytes, &sizes_known, err);
  if (status != kExitSuccess) {
    CloseInputs(inputs);
    return status;
  }

  const bool to_file = !options.output.empty();
  OutputFile output_file;
  FileSink standard_output(out);
  ByteSink* sink = &standard_output;
  if (to_file) {
    std::string note;
    if (!output_file.Open(options.output, &error, &note)) {
      Report(err, error);
      CloseInputs(inputs);
      return kExitInputOutput;
    }
    if (!note.empty()) Report(err, note);
    sink = &output_file;
  } else {
    UseBinaryMode(out);
  }

  // The stretches, input after input: a header first, then the rows.
  std::size_t current = 0;
  bool first_row_pending = true;
  bool read_failed = false;
  auto next = [&](Stretch* stretch) -> bool {
    while (current < inputs.size()) {
      Input& input = inputs[current];
      stretch->layout = &input.layout;
      if (first_row_pending && !input.empty) {
        first_row_pending = false;
        if (options.no_header) {
          stretch->kind = Stretch::Kind::kRows;
          stretch->input = input.first_row + input.first_ending;
          stretch->first_line = 1;
          return true;
        }
        if (current == 0) {
          stretch->kind = Stretch::Kind::kText;
          stretch->input = input.first_row + AddedHeader(input.layout);
          return true;
        }
      }
      std::uint64_t line = 0;
      const RowChunker::Next got =
          input.empty ? RowChunker::Next::kEnd : input.chunker->NextRows(&stretch->input, &line);
      stretch->first_line = line;
      switch (got) {
        case RowChunker::Next::kRows:
          stretch->kind = Stretch::Kind::kRows;
          return true;
        case RowChunker::Next::kTooLong:
          stretch->kind = Stretch::Kind::kTooLong;
          stretch->row_limit = options.max_row_bytes;
          return true;
        case RowChunker::Next::kReadError:
          Report(err, input.name + ": read error");
          read_failed = true;
          return false;
        case RowChunker::Next::kEnd:
          ++current;
          first_row_pending = true;
          break;
      }
    }
    return false;
  };

  std::optional<Progress> progress;
  // Rows printed to the same terminal would run into the bar.
  const bool rows_on_terminal = !to_file && IsTerminal(out);
  if (sizes_known && IsTerminal(err) && !rows_on_terminal) progress.emplace(err, total_bytes);
  auto bytes_read = [&] {
    std::uint64_t bytes = 0;
    for (const Input& input : inputs) bytes += input.chunker ? input.chunker->bytes_read() : 0;
    return bytes;
  };
  const unsigned threads = options.threads != 0 ? options.threads : std::max(1u, HardwareThreads());
  const TableTotals totals = RunTable(next, sink, threads, [&](const TableTotals& so_far) {
    if (progress) progress->Show(so_far.rows, bytes_read());
  });
  if (progress) progress->Show(totals.rows, bytes_read(), true);
  progress.reset();
  CloseInputs(inputs);

  if (to_file) {
    // A read error leaves the old file as it was.
    if (read_failed) return kExitInputOutput;
    if (!output_file.Commit(&error)) {
      Report(err, error);
      return kExitInputOutput;
    }
  } else {
    if (std::fflush(out) != 0 || std::ferror(out) || totals.write_failed) {
      Report(err, "could not write to standard output");
      return kExitInputOutput;
    }
    if (read_failed) return kExitInputOutput;
  }
  if (totals.failed != 0) {
    Report(err,
           std::to_string(totals.failed) + " of " + std::to_string(totals.rows) + " rows failed");
    return kExitFailed;
  }
  return kExitSuccess;
}

}  // namespace cli
