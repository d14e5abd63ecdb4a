// One stretch of whole table rows: read the inputs of each row, solve the
// readable ones, and write every row back with the added columns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"

namespace cli {

// The status of a row whose inputs could not be read.
inline constexpr int32_t kStatusUnreadableRow = 30;

// The inputs each row is read for, in the order of the solve's arguments
// (the columns added to it: AddedNames in table_layout.h).
inline constexpr int kInputCount = 5;
inline constexpr std::array<const char*, kInputCount> kInputNames = {"accuracy", "circles", "w300",
                                                                     "w100", "w50"};

// With judgement counts, these columns stand in for accuracy and circles
// (and the windows stay), in the order of dorvel_counts_accuracy.
inline constexpr int kCountCount = 4;
inline constexpr std::array<const char*, kCountCount> kCountNames = {"n300", "n100", "n50",
                                                                     "nmiss"};

// How the rows of one input are laid out and how they are written back.
struct TableLayout {
  Dialect dialect;
  std::array<std::size_t, kInputCount> columns{};  // field index of each input
  std::size_t width = 0;                           // fields in a full row
  bool exact = false;                              // shortest exact numbers
  bool has_header = true;                          // else the width is the first row's
  bool decimal_comma = false;                      // 0,955 is 0.955
  bool percent = false;                            // the accuracy is written from 0 to 100
  std::size_t max_row_bytes = 0;                   // the reader's limit, for messages
  std::string line_ending = "\n";
  std::string message_prefix;  // names the input in messages, when there are several
  // Judgement counts in place of accuracy and circles (columns[0] and [1]
  // then unused), and the columns added for them.
  bool counts = false;
  std::array<std::size_t, kCountCount> count_columns{};
  bool estimate = false;  // --estimate: estimate, low, high
  bool count_misses = false;
  bool bound = false;  // --bound: bound
};

struct RowCounts {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;  // rows whose status is not 0
  std::uint64_t blank = 0;   // empty lines, or only separators and blanks: not rows
};

// True when every field of the row is empty or blanks: not a row.
bool IsBlankRow(std::string_view text, const RowRecord& row, char separator);

// Reusable storage of ProcessRows.
struct RowScratch {
  std::string text;
  std::vector<double> inputs[kInputCount];
  std::vector<double> counts[kCountCount];
  // Per readable row, from the library's batch: the status of the first
  // step that failed, and each figure (NaN where not found).
  std::vector<int32_t> status;
  std::vector<double> x, bound, estimate, low, high;
  struct Verdict {
    enum Kind : std::uint8_t { kSolve, kUnreadable, kBlank } kind = kSolve;
    std::size_t fields = 0;         // the row's fields that count
    std::size_t message_begin = 0;  // an unreadable row's message, in `messages`
    std::size_t message_end = 0;
  };
  std::vector<Verdict> verdicts;  // one per row
  std::string messages;
};

// Processes the rows of `tokens` (read from `text`) and appends them to *out.
RowCounts ProcessRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                      RowScratch* scratch, std::string* out);

}  // namespace cli
