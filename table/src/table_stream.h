// The table as a stream: one input cut into stretches of whole rows, the
// stretches processed on worker threads, and the results written in input
// order. Memory stays within a few stretches per thread however long the
// input is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "byte_io.h"
#include "table_rows.h"
#include "table_source.h"

namespace cli {

// One piece of output in the making.
struct Stretch {
  enum class Kind { kRows, kText } kind = Kind::kRows;
  const TableLayout* layout = nullptr;
  const Tokenizer* tokenizer = nullptr;
  std::string input;  // the rows' text; for kText the output itself
  std::uint64_t first_line = 1;
  std::optional<RowRecord> too_long;  // the row that ended the stretch unread
  Tokens tokens;                      // the rows, as the worker reads them
  std::string output;
  RowCounts counts;
  bool done = false;  // set by the thread that runs the table
};

// Hands the next stretch to process; false when there is none.
using StretchSource = std::function<bool(Stretch*)>;

struct TableTotals {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;
  std::uint64_t blank = 0;
  bool write_failed = false;
};

// Fills stretches from `next` and writes their output to `sink` in order,
// processing them on `threads` worker threads (with 1, on the calling
// thread). `written` is told the totals after each write.
TableTotals RunTable(const StretchSource& next, ByteSink* sink, unsigned threads,
                     const std::function<void(const TableTotals&)>& written);

// Processes one stretch on the calling thread.
void ProcessStretch(Stretch* stretch, RowScratch* scratch);

}  // namespace cli
