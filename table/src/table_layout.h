// Where each input's column is: by header name or by position, from the
// --columns choices; the separator found from the header line; and the
// header written back with the added columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"
#include "table_rows.h"

namespace dorvel_internal::table {

// The column each input is found by: a header name, or with --no-header a
// position from 1.
struct ColumnChoice {
  std::string names[kInputCount];
  std::size_t positions[kInputCount];
  // The judgement counts' columns, and whether --columns named one (which
  // asks for counts in place of accuracy and circles).
  std::string count_names[kCountCount];
  std::size_t count_positions[kCountCount];
  bool counts_named = false;
};

// Reads the --columns values (each INPUT=COLUMN[,INPUT=COLUMN...]).
bool ParseColumns(const std::vector<std::string>& values, bool no_header, ColumnChoice* choice,
                  std::string* error);

// The separator that splits the line into the most fields, of , ; tab and
// | (ties go to the earlier, so to ','); *fields, when given, how many.
char GuessSeparator(std::string_view line, std::size_t* fields = nullptr);

// The candidates' names in messages and options: ',' ';' tab '|'.
std::string SeparatorName(char separator);

// Finds the inputs' columns in the header row (the one row of `tokens`)
// and sets the layout's columns and width; the message on failure names
// every missing column and the header's own.
bool LayoutFromHeader(std::string_view text, const Tokens& tokens, const ColumnChoice& choice,
                      TableLayout* layout, std::string* error);

// The inputs' columns by position; the width from the first row read, or
// from the positions when there is none (0).
void LayoutByPosition(std::size_t first_width, const ColumnChoice& choice, TableLayout* layout);

// The columns that --group-by names (header names, or with --no-header
// positions from 1) as field indexes into layout->group_columns; false
// with the message for a name the header lacks. `header` is the header
// row (nullptr with --no-header).
bool FindGroupColumns(const std::vector<std::string>& names, std::string_view text,
                      const Tokens* header, TableLayout* layout, std::string* error);

// Two inputs that the layout reads from one column (--columns w300=w50,
// or accuracy=Acc,circles=Acc) would answer from the wrong field: the
// message naming both and the column (by its name in the header, when
// there is one), or "" when each has its own.
std::string SharedColumn(const TableLayout& layout, std::string_view text, const Tokens* header);

// The names of the columns added to each row: x, deviation, then bound
// (--bound), limit (--limit), estimate, low, high (--estimate) and core,
// core_low, core_high, fit_p (--fit), then status, message.
std::vector<std::string> AddedNames(const TableLayout& layout);

// The header as written: its own columns, then the added ones (named
// dorvel_x and so on where the header already has that name), and the
// line ending.
std::string OutputHeader(const TableLayout& layout, std::string_view text, const Tokens& tokens);

}  // namespace dorvel_internal::table
