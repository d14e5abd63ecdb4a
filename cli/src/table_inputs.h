// The table's inputs: each file opened, its separator chosen, its first
// row read and its layout found, before any output is written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "table_command.h"
#include "table_layout.h"
#include "table_source.h"

namespace cli {

// Read before the row that gives an input its layout, and handed out before
// it: blank lines, and with --no-header rows too long to read, whose widths
// say nothing of the table's.
struct LeadingStretch {
  std::string text;
  std::uint64_t first_line = 1;
  std::optional<RowRecord> too_long;
};

struct Input {
  std::string name;  // as messages name it; standard input for -
  std::FILE* file = nullptr;
  std::unique_ptr<FileSource> file_source;
  std::unique_ptr<TextSource> text_source;
  std::unique_ptr<RowChunker> chunker;
  TableLayout layout;      // its stretches point here: an Input stays where its deque put it
  std::string first_text;  // the first row: the header, or with --no-header a row
  std::optional<RowRecord> first_too_long;  // it, when it is too long to read
  Tokens first_tokens;                      // it, read
  std::vector<LeadingStretch> leading;      // the lines before it
  bool empty = false;
};

// Opens every input and reads its first row: a missing file or a header
// without the inputs' columns stops the run at once. Returns the exit
// status of such a failure (with its message written), or kExitSuccess.
int PrepareInputs(const TableOptions& options, const ColumnChoice& choice,
                  std::deque<Input>* inputs, std::FILE* err);

void CloseInputs(std::deque<Input>* inputs);

// The sum of the inputs' sizes, when every one is a regular file.
std::optional<std::uint64_t> TotalInputBytes(const std::deque<Input>& inputs);

void Report(std::FILE* err, const std::string& message);

}  // namespace cli
