#include "table_inputs.h"

namespace dorvel_internal::table {
namespace {

std::string LineEnding(const Input& input) {
  if (input.first_tokens.rows.empty()) return "\n";
  const RowRecord& row = input.first_tokens.rows.front();
  const std::string ending =
      row.kind == RowRecord::Kind::kTooLong
          ? LineBreakText(row.skipped_break)
          : input.first_text.substr(row.content_end, row.next - row.content_end);
  return ending.empty() ? "\n" : ending;
}

// The estimate, the fit check, the groups and the rolling windows are
// made from judgement counts only: the message names the option that asked.
InputsFault CheckEstimate(const TableLayout& layout, const std::string& name, std::string* error) {
  if (!layout.estimate || layout.counts) return InputsFault::kNone;
  const char* option = layout.rolling != 0             ? "--rolling"
                       : !layout.group_columns.empty() ? "--group-by"
                       : layout.fit                    ? "--fit"
                                                       : "--estimate";
  *error = name + ": " + option + " needs the columns n300, n100, n50 and nmiss (see --columns)";
  return InputsFault::kUsage;
}

// The layout's own faults: an input on another's column, an estimate
// without counts.
InputsFault CheckLayout(const TableReading& options, Input* input, std::string* error) {
  TableLayout& layout = input->layout;
  const std::string& name = input->name;
  const Tokens* header = layout.has_header ? &input->first_tokens : nullptr;
  if (const std::string shared = SharedColumn(layout, input->first_text, header); !shared.empty()) {
    *error = name + ": " + shared;
    return InputsFault::kUsage;
  }
  if (!FindGroupColumns(options.group_by, input->first_text, header, &layout, error)) {
    *error = name + ": " + *error;
    return InputsFault::kUsage;
  }
  return CheckEstimate(layout, name, error);
}

// Reads the row that gives the input its layout (the header, or with
// --no-header the first row): the first that is not blank, and with
// --no-header not too long to read. The lines before it are kept to be
// handed out first, within bounds: a stretch of blank lines and a few rows
// too long to read. False on a read error.
bool ReadLayoutRow(const TableReading& options, char separator, Input* input) {
  constexpr int kMaxLeadingTooLong = 4;
  std::size_t blank_bytes = 0;
  int too_long_rows = 0;
  for (;;) {
    std::uint64_t line = 1;
    const RowChunker::Next got =
        input->chunker->NextRows(&input->first_text, &line, &input->first_too_long, 1);
    if (got == RowChunker::Next::kReadError) return false;
    input->empty = got == RowChunker::Next::kEnd;
    if (input->empty) {
      input->first_tokens.clear();
      return true;
    }
    ReadStretchRows(input->chunker->tokenizer(), input->first_text, line, input->first_too_long,
                    &input->first_tokens);
    const RowRecord& row = input->first_tokens.rows.front();
    const bool too_long = row.kind == RowRecord::Kind::kTooLong;
    const bool passed_over = too_long ? options.no_header && too_long_rows < kMaxLeadingTooLong
                                      : IsBlankRow(input->first_text, row, separator) &&
                                            blank_bytes <= options.stretch_bytes;
    if (!passed_over) return true;
    std::vector<LeadingStretch>& leading = input->leading;
    if (too_long) {
      ++too_long_rows;
      leading.push_back({"", line, input->first_too_long});
    } else if (!leading.empty() && !leading.back().too_long) {
      leading.back().text += input->first_text;  // the blank lines before, in one stretch
    } else {
      leading.push_back({input->first_text, line, std::nullopt});
    }
    blank_bytes += input->first_text.size();
  }
}

// The separator, the first row and its layout.
InputsFault ReadFirstRow(const TableReading& options, const ColumnChoice& choice, Input* input,
                         std::string* error) {
  input->chunker = std::make_unique<RowChunker>(input->text_source.get(), options.stretch_bytes);
  char separator = options.separator;
  if (separator == 0) {
    std::string line;
    if (input->chunker->FirstLine(options.max_row_bytes, &line) == RowChunker::Next::kReadError) {
      *error = input->name + ": read error";
      return InputsFault::kUnreadable;
    }
    separator = input->chunker->declared_separator() != 0 ? input->chunker->declared_separator()
                                                          : GuessSeparator(line);
  }
  input->chunker->SetTokenizer(Tokenizer(DialectOf(separator), options.max_row_bytes));
  if (!ReadLayoutRow(options, separator, input)) {
    *error = input->name + ": read error";
    return InputsFault::kUnreadable;
  }

  TableLayout& layout = input->layout;
  layout.dialect = DialectOf(separator);
  layout.exact = options.exact;
  layout.has_header = !options.no_header;
  layout.decimal_comma = options.decimal_comma || (separator == ';' && !options.decimal_point);
  layout.percent = options.percent;
  layout.max_row_bytes = options.max_row_bytes;
  layout.line_ending = LineEnding(*input);
  layout.estimate =
      options.estimate || options.fit || !options.group_by.empty() || options.rolling != 0;
  layout.rolling = options.rolling;
  layout.fit = options.fit;
  layout.limit = options.limit;
  layout.count_misses = options.count_misses;
  layout.bound = options.bound;
  if (options.no_header) {
    LayoutByPosition(input->empty ? 0 : input->first_tokens.rows.front().field_count, choice,
                     &layout);
    return CheckLayout(options, input, error);
  }
  if (input->empty) return InputsFault::kNone;
  if (input->first_tokens.rows.front().kind == RowRecord::Kind::kTooLong) {
    *error = input->name + ": the header is longer than " + std::to_string(options.max_row_bytes) +
             " bytes";
    return InputsFault::kUnreadable;
  }
  if (!LayoutFromHeader(input->first_text, input->first_tokens, choice, &layout, error)) {
    *error = input->name + ": " + *error;
    return InputsFault::kUsage;
  }
  return CheckLayout(options, input, error);
}

}  // namespace

InputsFault PrepareInputs(const std::vector<std::string>& files, const TableReading& options,
                          const ColumnChoice& choice, const InputOpener& open,
                          std::deque<Input>* inputs, std::string* error) {
  std::vector<std::string> paths = files;
  if (paths.empty()) paths.push_back("-");
  for (const std::string& path : paths) {
    Input& input = inputs->emplace_back();
    input.name = path == "-" ? "standard input" : path;
    input.raw = open(path, error);
    if (input.raw == nullptr) return InputsFault::kUnreadable;
    input.text_source = std::make_unique<TextSource>(input.raw.get());
    const InputsFault fault = ReadFirstRow(options, choice, &input, error);
    if (fault != InputsFault::kNone) return fault;
    const Input& first = inputs->front();
    if (paths.size() > 1) input.layout.message_prefix = input.name + ": ";
    // Each file of a batch as one on its own: a table has a header.
    if (input.empty && !options.no_header) {
      *error = input.name + (input.leading.empty() ? ": empty" : ": only blank lines") +
               ", so there is no header";
      return InputsFault::kUnreadable;
    }
    if (&input == &first) continue;
    // One table: every input is written as the first one is.
    input.layout.line_ending = first.layout.line_ending;
    const char separator = input.layout.dialect.separator;
    if (!input.empty && separator != first.layout.dialect.separator) {
      *error = input.name + ": its separator is " + SeparatorName(separator) + " where " +
               first.name + "'s is " + SeparatorName(first.layout.dialect.separator) +
               ": one table has one separator (read them one at a time)";
      return InputsFault::kUsage;
    }
    const bool same_columns =
        options.no_header ||
        (input.layout.columns == first.layout.columns && input.layout.width == first.layout.width &&
         input.layout.counts == first.layout.counts &&
         input.layout.count_columns == first.layout.count_columns);
    if (!input.empty && !same_columns) {
      *error = input.name + ": its columns are not those of " + first.name;
      return InputsFault::kUsage;
    }
  }
  return InputsFault::kNone;
}

void CloseInputs(std::deque<Input>* inputs) {
  for (Input& input : *inputs) input.raw.reset();
}

std::optional<std::uint64_t> TotalInputBytes(const std::deque<Input>& inputs) {
  std::uint64_t total = 0;
  for (const Input& input : inputs) {
    const std::optional<std::uint64_t> size = input.raw ? input.raw->Size() : std::nullopt;
    if (!size) return std::nullopt;
    total += *size;
  }
  return total;
}

}  // namespace dorvel_internal::table
