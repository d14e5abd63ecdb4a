// The table's inputs: each file opened, its separator chosen, its first
// row read and its layout found, before any output is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "byte_io.h"
#include "table_layout.h"
#include "table_source.h"

namespace dorvel_internal::table {

// How the inputs are read and their rows answered: the table command's
// options that the engine itself needs.
struct TableReading {
  char separator = 0;          // 0: found from the first line
  bool no_header = false;      // inputs found by position
  bool decimal_comma = false;  // always with ';'
  bool decimal_point = false;  // a point even with ';'
  bool percent = false;        // the accuracy from 0 to 100
  bool exact = false;
  bool estimate = false;              // estimate, low, high from the counts
  bool count_misses = false;          // for the estimate
  bool bound = false;                 // the model's crossing with the target
  bool limit = false;                 // the 99% upper limit of the deviation
  bool fit = false;                   // the core estimate and the fit check (with the estimate)
  std::vector<std::string> group_by;  // one estimate a group of these columns
  std::size_t rolling = 0;            // each row's group's last this many plays pooled
  // The input is cut into stretches of about this many bytes for the
  // workers. 64 KB rather than 256 KB: on 15 cores, 1,000,000 rows took
  // 0.16 s against 0.19 s (the last stretches keep fewer workers waiting).
  std::size_t stretch_bytes = 64 * 1024;
  // The longest row read, its line ending included: 1 MiB for its text,
  // and 100 bytes more for its five numbers, separators and ending.
  std::size_t max_row_bytes = 1024 * 1024 + 100;
};

// Read before the row that gives an input its layout, and handed out before
// it: blank lines, and with --no-header rows too long to read, whose widths
// say nothing of the table's.
struct LeadingStretch {
  std::string text;
  std::uint64_t first_line = 1;
  std::optional<RowRecord> too_long;
};

struct Input {
  std::string name;                 // as messages name it; standard input for -
  std::unique_ptr<ByteSource> raw;  // the bytes as the file holds them
  std::unique_ptr<TextSource> text_source;
  std::unique_ptr<RowChunker> chunker;
  TableLayout layout;      // its stretches point here: an Input stays where its deque put it
  std::string first_text;  // the first row: the header, or with --no-header a row
  std::optional<RowRecord> first_too_long;  // it, when it is too long to read
  Tokens first_tokens;                      // it, read
  std::vector<LeadingStretch> leading;      // the lines before it
  bool empty = false;
};

// What stopped the inputs' preparation: the command says it in its own
// terms (an exit status).
enum class InputsFault {
  kNone,
  kUsage,       // a header without the inputs' columns, inputs that differ
  kUnreadable,  // a file that cannot be opened or read, no header
};

// Opens the file at `path` ("-" for standard input); nothing, with the
// message in *error, when it cannot be.
using InputOpener =
    std::function<std::unique_ptr<ByteSource>(const std::string& path, std::string* error)>;

// Opens every input (none: standard input) and reads its first row: a
// missing file or a header without the inputs' columns stops the run at
// once, with its message in *error.
InputsFault PrepareInputs(const std::vector<std::string>& paths, const TableReading& reading,
                          const ColumnChoice& choice, const InputOpener& open,
                          std::deque<Input>* inputs, std::string* error);

void CloseInputs(std::deque<Input>* inputs);

// The sum of the inputs' sizes, when every one is a regular file.
std::optional<std::uint64_t> TotalInputBytes(const std::deque<Input>& inputs);

}  // namespace dorvel_internal::table
