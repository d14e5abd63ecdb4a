#include "table_rows.h"

#include <string>

#include "dorvel/dorvel.h"
#include "hints.h"
#include "numbers.h"

namespace cli {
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
        dorvel_text::LooksLikePercentage(*value)) {
      fault.what = "looks like a percentage";
      fault.detail = dorvel_text::PercentScaleHint(*value);
    }
    return fault;
  }
  fault.what = read == NumberFault::kEmpty ? "empty" : "not a number";
  if (read == NumberFault::kComma) {
    fault.detail =
        "not a number: " + dorvel_text::DecimalMarkHint(read, text) + ", or --decimal-comma";
  } else if (read == NumberFault::kPoint) {
    fault.detail = "not a number: " + dorvel_text::DecimalMarkHint(read, text);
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

Fault FindFault(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                const RowRecord& row, std::size_t fields, double* values, std::string* scratch) {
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
  for (int i = 0; i < kInputCount; ++i) {
    const std::size_t column = layout.columns[static_cast<std::size_t>(i)];
    if (column >= fields) {
      fault.what = "missing";
    } else {
      fault = ReadInput(
          layout, i, FieldText(text, tokens.fields[row.first_field + column], scratch), &values[i]);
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
    for (int i = 0; i < kInputCount; ++i) {
      if (layout.columns[static_cast<std::size_t>(i)] + 1 == fault.column) {
        *messages += " (" + std::string(kInputNames[static_cast<std::size_t>(i)]) + ')';
        break;
      }
    }
  }
  *messages += ": ";
  *messages += fault.detail.empty() ? std::string(fault.what) : fault.detail;
}

// The added columns of a row that was not solved.
void AppendUnsolved(const TableLayout& layout, int32_t status, std::string_view message,
                    std::string* out) {
  const char separator = layout.dialect.separator;
  out->push_back(separator);  // x
  out->push_back(separator);  // deviation
  out->push_back(separator);
  out->append(std::to_string(status));
  out->push_back(separator);
  AppendField(*out, message, layout.dialect);
}

void AppendSolved(const TableLayout& layout, double x, std::string* out) {
  const char separator = layout.dialect.separator;
  out->push_back(separator);
  AppendNumber(*out, x, layout.exact);
  out->push_back(separator);
  AppendNumber(*out, 1.0 / x, layout.exact);
  out->push_back(separator);
  out->push_back('0');
  out->push_back(separator);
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
    if (c != separator && !dorvel_text::IsBlank(c)) return false;
  }
  return true;
}

namespace {

// Reads every row; the readable ones' inputs go to the solve's arrays, the
// others' messages to s->messages.
void ReadRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
              RowScratch* s) {
  for (const RowRecord& row : tokens.rows) {
    RowScratch::Verdict verdict;
    if (row.kind == RowRecord::Kind::kTooLong) {
      verdict.kind = RowScratch::Verdict::kUnreadable;
      verdict.message_begin = s->messages.size();
      s->messages += layout.message_prefix + "line " + std::to_string(row.line) + ": longer than " +
                     std::to_string(layout.max_row_bytes) + " bytes, not read";
    } else if (IsBlankRow(text, row, layout.dialect.separator)) {
      verdict.kind = RowScratch::Verdict::kBlank;
    } else {
      double values[kInputCount];
      verdict.fields = row.kind == RowRecord::Kind::kComplete
                           ? CountedFields(layout, text, tokens, row)
                           : row.field_count;
      const Fault fault = FindFault(layout, text, tokens, row, verdict.fields, values, &s->text);
      if (fault.what.empty()) {
        for (int i = 0; i < kInputCount; ++i) s->inputs[i].push_back(values[i]);
      } else {
        verdict.kind = RowScratch::Verdict::kUnreadable;
        verdict.message_begin = s->messages.size();
        AppendFaultMessage(layout, row, fault, &s->messages);
      }
    }
    verdict.message_end = s->messages.size();
    s->verdicts.push_back(verdict);
  }
}

// Writes every row back, in order, with its answer or its fault.
RowCounts WriteRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                    const RowScratch& s, std::string* out) {
  RowCounts counts;
  std::size_t solved = 0;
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
      AppendUnsolved(
          layout, kStatusUnreadableRow,
          std::string_view(s.messages)
              .substr(verdict.message_begin, verdict.message_end - verdict.message_begin),
          out);
    } else if (s.status[solved] == DORVEL_OK) {
      AppendSolved(layout, s.x[solved++], out);
    } else {
      ++counts.failed;
      const int32_t status = s.status[solved++];
      AppendUnsolved(layout, status, dorvel_status_text(status), out);
    }
    AppendExtraFields(layout, text, tokens, row, verdict.fields, out);
    out->append(layout.line_ending);
  }
  return counts;
}

}  // namespace

RowCounts ProcessRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                      RowScratch* scratch, std::string* out) {
  RowScratch& s = *scratch;
  s.verdicts.clear();
  s.messages.clear();
  for (auto& column : s.inputs) column.clear();
  ReadRows(layout, text, tokens, &s);
  const std::size_t solves = s.inputs[0].size();
  s.x.resize(solves);
  s.status.resize(solves);
  dorvel_solve_array(solves, s.inputs[0].data(), s.inputs[1].data(), s.inputs[2].data(),
                     s.inputs[3].data(), s.inputs[4].data(), s.x.data(), s.status.data());
  return WriteRows(layout, text, tokens, s, out);
}

}  // namespace cli
