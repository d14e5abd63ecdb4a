// The table as a stream: one input cut into stretches of whole rows, the
// stretches processed on worker threads, and the results written in input
// order. Memory stays within a few stretches per thread however long the
// input is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "csv.h"
#include "table_rows.h"

namespace cli {

// Where input bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; 0 at the end, -1 on a read error.
  virtual std::ptrdiff_t Read(char* data, std::size_t size) = 0;
};

// Where output bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
};

// Cuts one input into stretches of whole rows of about `stretch_bytes`.
class RowChunker {
 public:
  RowChunker(ByteSource* source, Dialect dialect, std::size_t stretch_bytes,
             std::size_t max_row_bytes);

  enum class Next { kRows, kTooLong, kEnd, kReadError };

  // Takes the first row (a header) out of the input: its text without the
  // line ending, and the ending. A UTF-8 byte-order mark is dropped.
  // kEnd when the input is empty.
  Next FirstRow(std::string* text, std::string* ending);

  // The next stretch of whole rows into *rows, and the line number of its
  // first row. kTooLong: a row of more than max_row_bytes was skipped
  // unread; *first_line is its line.
  Next NextRows(std::string* rows, std::uint64_t* first_line);

  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  bool ReadMore(std::size_t size);  // false on a read error
  bool Start();
  Next SkipTooLongRow(std::uint64_t* first_line);

  ByteSource* source_;
  Dialect dialect_;
  RowEndFinder finder_;
  std::size_t stretch_bytes_;
  std::size_t max_row_bytes_;
  std::string pending_;           // read, not handed out; begins a row
  std::size_t scanned_ = 0;       // bytes of pending_ the finder has seen
  std::size_t last_row_end_ = 0;  // in pending_, 0 when none is known
  std::uint64_t line_ = 1;        // line number of pending_'s first byte
  std::uint64_t bytes_read_ = 0;
  bool started_ = false;
  bool end_ = false;
};

// One piece of output in the making.
struct Stretch {
  enum class Kind { kRows, kText, kTooLong } kind = Kind::kRows;
  const TableLayout* layout = nullptr;
  std::string input;  // the rows; for kText the output itself
  std::uint64_t first_line = 1;
  std::size_t row_limit = 0;  // kTooLong: the length limit the row went past
  std::string output;
  RowCounts counts;
  bool done = false;  // set by the thread that runs the table
};

// Hands the next stretch to process; false when there is none.
using StretchSource = std::function<bool(Stretch*)>;

struct TableTotals {
  std::uint64_t rows = 0;
  std::uint64_t failed = 0;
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
