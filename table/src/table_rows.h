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

namespace dorvel_internal::table {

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
  bool limit = false;  // --limit: limit
  bool fit = false;    // --fit (with the estimate): core, core_low, core_high, fit_p
  // --group-by: the key columns' field indexes (the groups' output, not
  // the rows', is written: table_groups.h).
  std::vector<std::size_t> group_columns;
  // --rolling N: each row also gets the pooled estimate of its group's last
  // N plays (0: none); its columns come after message.
  std::size_t rolling = 0;
};

struct RowCounts {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;  // rows whose status is not 0
  std::uint64_t blank = 0;   // empty lines, or only separators and blanks: not rows
};

// True when every field of the row is empty or blanks: not a row.
bool IsBlankRow(std::string_view text, const RowRecord& row, char separator);

// Reads one row's inputs as ProcessRows does: the five inputs into
// values[], or with counts the counts into counts[] and the windows into
// values[2..4]. False for a row that cannot be read, with the message that
// the table writes for it appended to *message. *fields: the row's fields
// that count (a trailing separator's empty ones left out).
bool ReadRowInputs(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                   const RowRecord& row, double values[kInputCount], double counts[kCountCount],
                   std::string* scratch, std::string* message, std::size_t* fields);

// Appends the separator and a figure as the table writes it: nothing for
// NaN, the console program's digits (AppendNumber) or for a probability
// AppendProbability's, with the table's decimal comma.
void AppendFigure(double value, const TableLayout& layout, std::string* out,
                  bool probability = false);

// Reusable storage of ProcessRows.
struct RowScratch {
  std::string text;
  std::vector<double> inputs[kInputCount];
  std::vector<double> counts[kCountCount];
  // Per readable row, from the library's batch: the status of the first
  // step that failed, and each figure (NaN where not found).
  std::vector<int32_t> status;
  std::vector<double> x, bound, limit, estimate, low, high, core, core_low, core_high, fit_p;
  struct Verdict {
    enum Kind : std::uint8_t { kSolve, kUnreadable, kBlank } kind = kSolve;
    std::size_t fields = 0;         // the row's fields that count
    std::size_t message_begin = 0;  // an unreadable row's message, in `messages`
    std::size_t message_end = 0;
  };
  std::vector<Verdict> verdicts;  // one per row
  std::string messages;
};

// A row as the rolling windows take it (--rolling): its group's key, its
// play where it could be read, and where in the output its rolling columns
// go (after its message, before the fields past the header's).
struct RowPlay {
  std::string key;
  bool readable = false;
  double counts[kCountCount] = {};
  double windows[3] = {};
  std::size_t end = 0;
};

// The key of a row's group: each --group-by field's length and text, so
// that no two keys run together; a field the row lacks is empty. The
// fields' texts go to *fields when it is given.
std::string GroupKey(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                     const RowRecord& row, std::string* scratch,
                     std::vector<std::string>* fields = nullptr);

// Processes the rows of `tokens` (read from `text`) and appends them to
// *out; with layout.rolling, each written row's RowPlay to *plays.
RowCounts ProcessRows(const TableLayout& layout, std::string_view text, const Tokens& tokens,
                      RowScratch* scratch, std::string* out, std::vector<RowPlay>* plays = nullptr);

}  // namespace dorvel_internal::table
