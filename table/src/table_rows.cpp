#include "table_rows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dorvel/dorvel.h"
#include "hints.h"
#include "numbers.h"

namespace dorvel_internal::table {

using text::AppendNumber;
using text::AppendProbability;
using text::NumberFault;
using text::NumberOptions;
using text::ReadNumberText;
using text::TrimBlanks;
namespace {

struct Fault {
  std::string_view what;   // empty: the row is readable
  std::size_t column = 0;  // from 1; 0 for the row as a whole
  std::string detail;      // a hint that quotes the field
};

// Reads input `i` (0 is the accuracy) from its field's text; the fault
// when it cannot.
Fault ReadInput(const TableLayout& layout, int i, std::string_view text, double* value) {
  NumberOptions options;
  options.decimal_comma = layout.decimal_comma;
  options.percent_sign = i == 0;
  options.percent_scale = i == 0 && layout.percent;
  Fault fault;
  const NumberFault read = ReadNumberText(text, options, value);
  if (read == NumberFault::kNone) {
    if (i == 0 && !layout.percent && TrimBlanks(text).back() != '%' &&
        dorvel_internal::text::LooksLikePercentage(*value)) {
      fault.what = "looks like a percentage";
      fault.detail = dorvel_internal::text::PercentScaleHint(*value);
      // Its numbers as this table writes them: 95,5% where 95.5% would fail.
      if (layout.decimal_comma) std::replace(fault.detail.begin(), fault.detail.end(), '.', ',');
    }
    return fault;
  }
  fault.what = read == NumberFault::kEmpty ? "empty" : "not a number";
  if (read == NumberFault::kComma || read == NumberFault::kPoint) {
    // An accuracy of 95,5 is told its fraction, and that the other mark
    // alone would give a percentage, which the column takes with --percent.
    const bool accuracy = i == 0 && !layout.percent;
    const bool percentage =
        accuracy && dorvel_internal::text::MarkFixLooksLikePercentage(read, text);
    fault.detail = "not a number: " + dorvel_internal::text::DecimalMarkHint(read, text, accuracy) +
                   (read == NumberFault::kComma ? ", or --decimal-comma" : ", or --decimal-point") +
                   (percentage ? " with --percent" : "");
  }
  return fault;
}

// The fields that count: a complete row's, without the empty ones after
// the layout's width (a trailing separator).
std::size_t CountedFields(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                          const RowRecord& row) {
  std::size_t n = row.field_count;
  while (n > layout.width &&
         TrimBlanks(RawField(text, tokens.fields[row.first_field + n - 1])).empty()) {
    --n;
  }
  return n;
}

// The columns a row is read for: the five inputs, or with counts the four
// counts (into counts[]) and the three windows.
struct Wanted {
  enum class Role { kInput, kCount };
  std::size_t column;
  Role role;
  int index;  // in kInputNames for an input, in kCountNames for a count

  const char* name() const {
    return role == Role::kCount ? kCountNames[index] : kInputNames[index];
  }
};

int WantedColumns(const TableLayout& layout, Wanted wanted[kInputCount + kCountCount]) {
  int n = 0;
  if (layout.counts) {
    for (int k = 0; k < kCountCount; ++k) {
      wanted[n++] = {layout.count_columns[k], Wanted::Role::kCount, k};
    }
  }
  for (int i = layout.counts ? 2 : 0; i < kInputCount; ++i) {
    wanted[n++] = {layout.columns[i], Wanted::Role::kInput, i};
  }
  return n;
}

Fault FindFault(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                const RowRecord& row, std::size_t fields, double* values, double* counts,
                std::string* scratch) {
  Fault fault;
  if (row.kind == RowRecord::Kind::kUnclosedQuote) {
    fault.what = "unclosed quote";
    return fault;
  }
  if (fields > layout.width) {
    fault.what =
        layout.has_header ? "more fields than the header" : "more fields than the first row";
    return fault;
  }
  Wanted wanted[kInputCount + kCountCount];
  const int n = WantedColumns(layout, wanted);
  for (int w = 0; w < n; ++w) {
    const std::size_t column = wanted[w].column;
    const bool count = wanted[w].role == Wanted::Role::kCount;
    const int i = wanted[w].index;
    if (column >= fields) {
      fault.what = "missing";
    } else {
      // A count reads as a window does: no percentage.
      fault = ReadInput(layout, count ? kInputCount : i,
                        FieldText(text, tokens.fields[row.first_field + column], scratch),
                        count ? &counts[i] : &values[i]);
    }
    if (!fault.what.empty()) {
      fault.column = column + 1;
      return fault;
    }
  }
  return fault;
}

void AppendFaultMessage(const TableLayout& layout, const RowRecord& row, const Fault& fault,
                        std::string* messages) {
  *messages += layout.message_prefix;
  if (row.kind == RowRecord::Kind::kUnclosedQuote) {
    *messages += "unclosed quote opened at line " + std::to_string(row.quote_line) + ", column " +
                 std::to_string(row.quote_column);
    return;
  }
  *messages += "line " + std::to_string(row.line);
  if (fault.column != 0) {
    *messages += ", column " + std::to_string(fault.column);
    Wanted wanted[kInputCount + kCountCount];
    const int n = WantedColumns(layout, wanted);
    for (int w = 0; w < n; ++w) {
      if (wanted[w].column + 1 != fault.column) continue;
      *messages += " (" + std::string(wanted[w].name()) + ')';
      break;
    }
  }
  *messages += ": ";
  *messages += fault.detail.empty() ? std::string(fault.what) : fault.detail;
}

// A table read with decimal commas gets its numbers back with one (the
// console program's digits, its point made a comma), so that the
// spreadsheet that wrote it reads them as numbers; quoted where the comma
// is the separator.
}  // namespace

void AppendFigure(double value, const TableLayout& layout, std::string* out, bool probability) {
  out->push_back(layout.dialect.separator);
  if (std::isnan(value)) return;
  const std::size_t begin = out->size();
  if (probability) {
    AppendProbability(*out, value, layout.exact);
  } else {
    AppendNumber(*out, value, layout.exact);
  }
  if (!layout.decimal_comma) return;
  const std::size_t point = out->find('.', begin);
  if (point == std::string::npos) return;
  (*out)[point] = ',';
  if (layout.dialect.separator == ',') {
    out->insert(begin, 1, '"');
    out->push_back('"');
  }
}

namespace {

// The added columns of a row that was read: x and deviation where the
// solve succeeded, the bound and the estimate where asked for and found,
// then the status and message of the first step that failed.
void AppendAnswers(const TableLayout& layout, const RowScratch& s, std::size_t k,
                   std::string* out) {
  AppendFigure(s.x[k], layout, out);
  AppendFigure(1.0 / s.x[k], layout, out);
  if (layout.bound) AppendFigure(s.bound[k], layout, out);
  if (layout.limit) AppendFigure(s.limit[k], layout, out);
  if (layout.estimate) {
    AppendFigure(s.estimate[k], layout, out);
    AppendFigure(s.low[k], layout, out);
    AppendFigure(s.high[k], layout, out);
  }
  if (layout.fit) {
    AppendFigure(s.core[k], layout, out);
    AppendFigure(s.core_low[k], layout, out);
    AppendFigure(s.core_high[k], layout, out);
    AppendFigure(s.fit_p[k], layout, out, true);
  }
  out->push_back(layout.dialect.separator);
  out->append(std::to_string(s.status[k]));
  out->push_back(layout.dialect.separator);
  if (s.status[k] != DORVEL_OK) AppendField(*out, dorvel_status_text(s.status[k]), layout.dialect);
}

// The added columns of a row whose inputs could not be read.
void AppendUnreadable(const TableLayout& layout, std::string_view message, std::string* out) {
  const int numbers = 2 + (layout.bound ? 1 : 0) + (layout.limit ? 1 : 0) +
                      (layout.estimate ? 3 : 0) + (layout.fit ? 4 : 0);
  out->append(static_cast<std::size_t>(numbers) + 1, layout.dialect.separator);
  out->append(std::to_string(kStatusUnreadableRow));
  out->push_back(layout.dialect.separator);
  AppendField(*out, message, layout.dialect);
}

// The row's own fields, up to `fields` of them, padded to the full width.
void AppendRowFields(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                     const RowRecord& row, std::size_t fields, std::string* out) {
  const std::size_t kept = std::min(fields, layout.width);
  const std::size_t end = row.kind == RowRecord::Kind::kTooLong || kept == 0
                              ? row.begin
                              : tokens.fields[row.first_field + kept - 1].end;
  out->append(text.substr(row.begin, end - row.begin));
  if (row.kind == RowRecord::Kind::kUnclosedQuote && kept == row.field_count) out->push_back('"');
  const std::size_t padding = layout.width - (row.kind == RowRecord::Kind::kTooLong ? 1 : 0);
  if (kept < padding) out->append(padding - kept, layout.dialect.separator);
}

// The fields past the width, after the added columns, so that none is lost.
void AppendExtraFields(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                       const RowRecord& row, std::size_t fields, std::string* out) {
  for (std::size_t i = layout.width; i < fields; ++i) {
    out->push_back(layout.dialect.separator);
    out->append(RawField(text, tokens.fields[row.first_field + i]));
  }
  if (row.kind == RowRecord::Kind::kUnclosedQuote && fields > layout.width) out->push_back('"');
}

}  // namespace

bool IsBlankRow(std::string_view text, const RowRecord& row, char separator) {
  if (row.kind != RowRecord::Kind::kComplete) return false;
  // Every field empty or blanks: nothing but separators and blanks (a
  // quote makes a field that is not).
  for (const char c : text.substr(row.begin, row.content_end - row.begin)) {
    if (c != separator && !dorvel_internal::text::IsBlank(c)) return false;
  }
  return true;
}

bool ReadRowInputs(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                   const RowRecord& row, double values[kInputCount], double counts[kCountCount],
                   std::string* scratch, std::string* message, std::size_t* fields) {
  *fields = 0;
  if (row.kind == RowRecord::Kind::kTooLong) {
    *message += layout.message_prefix + "line " + std::to_string(row.line) + ": longer than " +
                std::to_string(layout.max_row_bytes) + " bytes, not read";
    return false;
  }
  *fields = row.kind == RowRecord::Kind::kComplete ? CountedFields(layout, text, tokens, row)
                                                   : row.field_count;
  const Fault fault = FindFault(layout, text, tokens, row, *fields, values, counts, scratch);
  if (fault.what.empty()) return true;
  AppendFaultMessage(layout, row, fault, message);
  return false;
}

namespace {

// Reads every row; the readable ones' inputs go to the solve's arrays, the
// others' messages to s->messages.
void ReadRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
              RowScratch* s) {
  for (const RowRecord& row : tokens.rows) {
    RowScratch::Verdict verdict;
    verdict.message_begin = s->messages.size();
    double values[kInputCount], counts[kCountCount];
    if (IsBlankRow(text, row, layout.dialect.separator)) {
      verdict.kind = RowScratch::Verdict::kBlank;
    } else if (ReadRowInputs(layout, text, tokens, row, values, counts, &s->text, &s->messages,
                             &verdict.fields)) {
      // With counts, the accuracy and circles are made from them later.
      for (int i = layout.counts ? 2 : 0; i < kInputCount; ++i) s->inputs[i].push_back(values[i]);
      for (int k = 0; layout.counts && k < kCountCount; ++k) s->counts[k].push_back(counts[k]);
    } else {
      verdict.kind = RowScratch::Verdict::kUnreadable;
    }
    verdict.message_end = s->messages.size();
    s->verdicts.push_back(verdict);
  }
}

// Writes every row back, in order, with its answer or its fault; with
// rolling windows, each row's play to *plays.
RowCounts WriteRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                    RowScratch& s, std::string* out, std::vector<RowPlay>* plays) {
  RowCounts counts;
  std::size_t solved = 0;
  const std::size_t begin = out->size();
  for (std::size_t r = 0; r < tokens.rows.size(); ++r) {
    const RowRecord& row = tokens.rows[r];
    const RowScratch::Verdict& verdict = s.verdicts[r];
    if (verdict.kind == RowScratch::Verdict::kBlank) {
      ++counts.blank;
      out->append(layout.line_ending);
      continue;
    }
    AppendRowFields(layout, text, tokens, row, verdict.fields, out);
    ++counts.rows;
    if (verdict.kind == RowScratch::Verdict::kUnreadable) {
      ++counts.failed;
      AppendUnreadable(
          layout,
          std::string_view(s.messages)
              .substr(verdict.message_begin, verdict.message_end - verdict.message_begin),
          out);
    } else {
      if (s.status[solved] != DORVEL_OK) ++counts.failed;
      AppendAnswers(layout, s, solved, out);
    }
    if (plays != nullptr) {
      RowPlay& play = plays->emplace_back();
      play.key = GroupKey(layout, text, tokens, row, &s.text);
      play.end = out->size() - begin;
      play.readable = verdict.kind != RowScratch::Verdict::kUnreadable;
      for (int k = 0; play.readable && k < kCountCount; ++k) play.counts[k] = s.counts[k][solved];
      for (int w = 0; play.readable && w < 3; ++w) play.windows[w] = s.inputs[2 + w][solved];
    }
    if (verdict.kind != RowScratch::Verdict::kUnreadable) ++solved;
    AppendExtraFields(layout, text, tokens, row, verdict.fields, out);
    out->append(layout.line_ending);
  }
  return counts;
}

unsigned BatchFlags(const TableLayout& layout) {
  unsigned flags = 0;
  if (layout.counts) flags |= DORVEL_BATCH_COUNTS;
  if (layout.bound) flags |= DORVEL_BATCH_BOUND;
  if (layout.estimate) flags |= DORVEL_BATCH_ESTIMATE;
  if (layout.count_misses) flags |= DORVEL_BATCH_COUNT_MISSES;
  if (layout.limit) flags |= DORVEL_BATCH_LIMIT;
  if (layout.fit) flags |= DORVEL_BATCH_FIT;
  return flags;
}

// The readable rows through the library's batch, the one row engine of
// every front end: it decides which steps a row takes, which status wins
// and which figures are written (NaN where not found).
void RunBatch(const TableLayout& layout, RowScratch* s) {
  const std::size_t rows = s->inputs[2].size();
  s->status.resize(rows);
  s->x.resize(rows);
  s->bound.resize(layout.bound ? rows : 0);
  s->limit.resize(layout.limit ? rows : 0);
  for (std::vector<double>* column : {&s->estimate, &s->low, &s->high}) {
    column->resize(layout.estimate ? rows : 0);
  }
  for (std::vector<double>* column : {&s->core, &s->core_low, &s->core_high, &s->fit_p}) {
    column->resize(layout.fit ? rows : 0);
  }
  const auto in = [](const std::vector<double>& column) { return dorvel_column{column.data(), 1}; };
  const auto out = [](std::vector<double>& column) {
    return dorvel_out_column{column.empty() ? nullptr : column.data(), 1};
  };
  dorvel_batch batch{};
  batch.rows = rows;
  batch.flags = BatchFlags(layout);
  if (layout.counts) {
    batch.n300 = in(s->counts[0]), batch.n100 = in(s->counts[1]);
    batch.n50 = in(s->counts[2]), batch.nmiss = in(s->counts[3]);
  } else {
    batch.accuracy = in(s->inputs[0]), batch.circles = in(s->inputs[1]);
  }
  batch.w300 = in(s->inputs[2]), batch.w100 = in(s->inputs[3]), batch.w50 = in(s->inputs[4]);
  batch.x = out(s->x);
  batch.bound = out(s->bound);
  batch.limit = out(s->limit);
  batch.estimate = out(s->estimate), batch.low = out(s->low), batch.high = out(s->high);
  batch.core = out(s->core), batch.core_low = out(s->core_low);
  batch.core_high = out(s->core_high), batch.fit_p = out(s->fit_p);
  batch.status = s->status.data();
  batch.status_stride = 1;
  dorvel_batch_run(&batch);
}

}  // namespace

std::string GroupKey(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                     const RowRecord& row, std::string* scratch, std::vector<std::string>* fields) {
  std::string key;
  for (std::size_t i = 0; i < layout.group_columns.size(); ++i) {
    const std::size_t column = layout.group_columns[i];
    const std::string_view field =
        column < row.field_count && row.kind != RowRecord::Kind::kTooLong
            ? FieldText(text, tokens.fields[row.first_field + column], scratch)
            : std::string_view();
    key += std::to_string(field.size());
    key += ':';
    key += field;
    if (fields != nullptr) (*fields)[i] = field;
  }
  return key;
}

RowCounts ProcessRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                      RowScratch* scratch, std::string* out, std::vector<RowPlay>* plays) {
  RowScratch& s = *scratch;
  s.verdicts.clear();
  s.messages.clear();
  for (auto& column : s.inputs) column.clear();
  for (auto& column : s.counts) column.clear();
  ReadRows(layout, text, tokens, &s);
  RunBatch(layout, &s);
  return WriteRows(layout, text, tokens, s, out, layout.rolling != 0 ? plays : nullptr);
}

}  // namespace dorvel_internal::table
