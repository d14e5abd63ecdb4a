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
#include <vector>

#include "byte_io.h"
#include "table_rows.h"
#include "table_source.h"

namespace dorvel_internal::table {

// One piece of output in the making.
struct Stretch {
  enum class Kind { kRows, kText } kind = Kind::kRows;
  const TableLayout* layout = nullptr;
  const Tokenizer* tokenizer = nullptr;
  std::string input;  // the rows' text; for kText the output itself
  std::uint64_t first_line = 1;
  std::uint64_t sequence = 0;         // its place among the stretches, for the groups
  std::optional<RowRecord> too_long;  // the row that ended the stretch unread
  Tokens tokens;                      // the rows, as the worker reads them
  std::string output;
  std::vector<RowPlay> plays;  // with rolling windows: its rows, for the calling thread
  RowCounts counts;
  bool done = false;  // set by the thread that runs the table
};

// Hands the next stretch to process; false when there is none.
using StretchSource = std::function<bool(Stretch*)>;

// What a worker does with a stretch: by default ProcessStretch, which
// writes its rows back with their answers.
using StretchProcessor = std::function<void(Stretch*, RowScratch*)>;

struct TableTotals {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;
  std::uint64_t blank = 0;
  bool write_failed = false;
};

// What the calling thread does with each processed stretch, in input
// order, before its output is written (the rolling windows).
using StretchFinisher = std::function<void(Stretch*)>;

// Fills stretches from `next` and writes their output to `sink` in order,
// processing them on `threads` worker threads (with 1, on the calling
// thread). `written` is told the totals after each write.
TableTotals RunTable(const StretchSource& next, ByteSink* sink, unsigned threads,
                     const std::function<void(const TableTotals&)>& written,
                     const StretchProcessor& process = {}, const StretchFinisher& finish = {});

// Processes one stretch on the calling thread.
void ProcessStretch(Stretch* stretch, RowScratch* scratch);

}  // namespace dorvel_internal::table
