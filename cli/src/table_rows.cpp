#include "table_rows.h"

#include <string>
#include <string_view>

#include "dorvel/dorvel.h"
#include "numbers.h"

namespace cli {
namespace {

void AppendMessageRow(const TableLayout& layout, std::string_view message, std::string* out) {
  const char delimiter = Delimiter(layout.dialect);
  out->push_back(delimiter);  // x
  out->push_back(delimiter);  // deviation
  out->push_back(delimiter);
  out->append(std::to_string(kStatusUnreadableRow));
  out->push_back(delimiter);
  AppendField(*out, message, layout.dialect);
  out->append(layout.line_ending);
}

}  // namespace

std::string AddedHeader(const TableLayout& layout) {
  const char delimiter = Delimiter(layout.dialect);
  std::string header;
  for (const char* name : {"x", "deviation", "status", "message"}) {
    header.push_back(delimiter);
    header.append(name);
  }
  header.append(layout.line_ending);
  return header;
}

RowCounts ProcessRows(const TableLayout& layout, const char* begin, const char* end,
                      std::uint64_t first_line, RowScratch* scratch, std::string* out) {
  RowScratch& s = *scratch;
  s.rows.clear();
  s.messages.clear();
  for (auto& column : s.inputs) column.clear();
  RowCounts counts;
  std::uint64_t line = first_line;

  // Read every row; the readable ones' inputs go to the solve's arrays.
  for (const char* p = begin; p != end; p = s.row.next) {
    ReadRow(layout.dialect, p, end, &s.row);
    const Row& row = s.row;
    RowScratch::Written written{row.begin, row.content_end, 0, row.unclosed_quote, 0, 0, false};
    const std::size_t fields = row.fields.size();
    if (fields < layout.width) written.missing_fields = layout.width - fields;

    // The first fault of the row, if any, names it.
    std::string_view fault;
    std::size_t fault_column = 0;  // 1-based; 0 for the row as a whole
    double values[kInputCount];
    if (row.content_end == row.begin && !row.unclosed_quote) {
      fault = "empty row";
    } else if (fields > layout.width) {
      fault = layout.has_header ? "more fields than the header" : "more fields than the first row";
    } else {
      for (int i = 0; i < kInputCount && fault.empty(); ++i) {
        const std::size_t column = layout.columns[static_cast<std::size_t>(i)];
        if (column >= fields) {
          fault = "missing";
        } else if (row.unclosed_quote && column == fields - 1) {
          fault = "unclosed quote";
        } else {
          const std::string_view text = FieldText(row.fields[column], layout.dialect, &s.text);
          const bool read = i == 0 ? ReadAccuracy(text, &values[i]) : ReadNumber(text, &values[i]);
          if (!read)
            fault =
                text.find_first_not_of(" \t") == std::string_view::npos ? "empty" : "not a number";
        }
        if (!fault.empty()) fault_column = column + 1;
      }
      if (fault.empty() && row.unclosed_quote) {
        fault = "unclosed quote";
        fault_column = fields;
      }
    }

    if (fault.empty()) {
      for (int i = 0; i < kInputCount; ++i) s.inputs[i].push_back(values[i]);
    } else {
      written.unreadable = true;
      written.message_begin = s.messages.size();
      s.messages += layout.message_prefix;
      s.messages += "line ";
      s.messages += std::to_string(line);
      if (fault_column != 0) {
        s.messages += ", column ";
        s.messages += std::to_string(fault_column);
        for (int i = 0; i < kInputCount; ++i) {
          if (layout.columns[static_cast<std::size_t>(i)] + 1 == fault_column) {
            s.messages += " (";
            s.messages += kInputNames[static_cast<std::size_t>(i)];
            s.messages += ')';
            break;
          }
        }
      }
      s.messages += ": ";
      s.messages += fault;
      written.message_end = s.messages.size();
    }
    s.rows.push_back(written);
    line += row.line_breaks;
  }

  const std::size_t solves = s.inputs[0].size();
  s.x.resize(solves);
  s.status.resize(solves);
  dorvel_solve_array(solves, s.inputs[0].data(), s.inputs[1].data(), s.inputs[2].data(),
                     s.inputs[3].data(), s.inputs[4].data(), s.x.data(), s.status.data());

  // Write every row back, in order.
  const char delimiter = Delimiter(layout.dialect);
  std::size_t solved = 0;
  for (const RowScratch::Written& w : s.rows) {
    out->append(w.begin, static_cast<std::size_t>(w.end - w.begin));
    if (w.close_quote) out->push_back('"');
    out->append(w.missing_fields, delimiter);
    ++counts.rows;
    if (w.unreadable) {
      ++counts.failed;
      AppendMessageRow(
          layout,
          std::string_view(s.messages).substr(w.message_begin, w.message_end - w.message_begin),
          out);
      continue;
    }
    const int32_t status = s.status[solved];
    const double x = s.x[solved];
    ++solved;
    out->push_back(delimiter);
    if (status == DORVEL_OK) {
      AppendNumber(*out, x, layout.exact);
      out->push_back(delimiter);
      AppendNumber(*out, 1.0 / x, layout.exact);
      out->push_back(delimiter);
      out->push_back('0');
      out->push_back(delimiter);
    } else {
      ++counts.failed;
      out->push_back(delimiter);
      out->push_back(delimiter);
      out->append(std::to_string(status));
      out->push_back(delimiter);
      AppendField(*out, dorvel_status_text(status), layout.dialect);
    }
    out->append(layout.line_ending);
  }
  return counts;
}

void AppendTooLongRow(const TableLayout& layout, std::uint64_t line, std::size_t limit,
                      std::string* out) {
  if (layout.width > 1) out->append(layout.width - 1, Delimiter(layout.dialect));
  AppendMessageRow(layout,
                   layout.message_prefix + "line " + std::to_string(line) + ": longer than " +
                       std::to_string(limit) + " bytes, not read",
                   out);
}

}  // namespace cli
