// One stretch of whole table rows: read the five inputs of each row, solve
// the readable ones, and write every row back with x, deviation, status
// and message added.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "csv.h"

namespace cli {

// The status of a row whose inputs could not be read.
inline constexpr int32_t kStatusUnreadableRow = 30;

// The five inputs, in the order of the solve's arguments.
inline constexpr int kInputCount = 5;
inline constexpr std::array<const char*, kInputCount> kInputNames = {"accuracy", "circles", "w300",
                                                                     "w100", "w50"};

// How the rows of one input are laid out and how they are written back.
struct TableLayout {
  Dialect dialect = Dialect::kCsv;
  std::array<std::size_t, kInputCount> columns{};  // field index of each input
  std::size_t width = 0;                           // fields in a full row
  bool exact = false;                              // shortest exact numbers
  bool has_header = true;                          // else the width is the first row's
  std::string line_ending = "\n";
  std::string message_prefix;  // names the input in messages, when there are several
};

// The added columns' names, in the layout's format and with its ending.
std::string AddedHeader(const TableLayout& layout);

struct RowCounts {
  std::size_t rows = 0;
  std::size_t failed = 0;  // rows whose status is not 0
};

// Reusable storage of ProcessRows.
struct RowScratch {
  Row row;
  std::string text;
  std::vector<double> inputs[kInputCount];
  std::vector<double> x;
  std::vector<int32_t> status;
  struct Written {
    const char* begin;
    const char* end;
    std::size_t missing_fields;  // empty ones to add so that the row is full
    bool close_quote;            // its last field's quote was never closed
    std::size_t message_begin;   // in messages; where an unreadable row's message is
    std::size_t message_end;
    bool unreadable;
  };
  std::vector<Written> rows;
  std::string messages;
};

// Processes the rows of [begin, end), which holds whole rows only (the
// last may lack its line ending); `first_line` is the line number of the
// first. Appends the rows to *out.
RowCounts ProcessRows(const TableLayout& layout, const char* begin, const char* end,
                      std::uint64_t first_line, RowScratch* scratch, std::string* out);

// The row that stands for one too long to read (more than `limit` bytes):
// empty fields, status 30 and a message saying so.
void AppendTooLongRow(const TableLayout& layout, std::uint64_t line, std::size_t limit,
                      std::string* out);

}  // namespace cli
