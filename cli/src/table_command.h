// dorvel-cli table: every row of delimited text files solved, in order.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {

struct TableOptions {
  std::vector<std::string> files;    // "-" for standard input; none means it
  char separator = 0;                // --separator (--tsv, --csv); 0: found from the first line
  bool no_header = false;            // --no-header: inputs found by position
  std::vector<std::string> columns;  // --columns INPUT=COLUMN[,...] (or INPUT=POSITION), per use
  bool decimal_comma = false;        // --decimal-comma (always with ';')
  bool decimal_point = false;        // --decimal-point: a point even with ';'
  bool percent = false;              // --percent: the accuracy from 0 to 100
  std::string output;                // -o FILE; empty for standard output
  unsigned threads = 0;              // 0: the machine's cores
  bool exact = false;
  bool estimate = false;      // --estimate: estimate, low, high from the counts
  bool count_misses = false;  // --count-misses, for the estimate
  bool bound = false;         // --bound: the model's crossing with the target
  // The input is cut into stretches of about this many bytes for the
  // workers. 64 KB rather than 256 KB: on 15 cores, 1,000,000 rows took
  // 0.16 s against 0.19 s (the last stretches keep fewer workers waiting).
  std::size_t stretch_bytes = 64 * 1024;
  // The longest row read, its line ending included: 1 MiB for its text,
  // and 100 bytes more for its five numbers, separators and ending.
  std::size_t max_row_bytes = 1024 * 1024 + 100;
};

// Returns the exit status: 0 every row solved, 1 a row failed, 2 a usage
// error, 3 an input or output error.
int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
