// dorvel-cli table: every row of CSV or TSV files solved, in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

struct TableOptions {
  std::vector<std::string> files;    // "-" for standard input; none means it
  bool tsv = false;                  // --tsv
  bool csv = false;                  // --csv
  bool no_header = false;            // --no-header: inputs found by position
  std::vector<std::string> columns;  // --columns ROLE=NAME (or ROLE=POSITION)
  std::string output;                // -o FILE; empty for standard output
  unsigned threads = 0;              // 0: the machine's cores
  bool exact = false;
  std::size_t stretch_bytes = 256 * 1024;
  std::size_t max_row_bytes = 1024 * 1024;
};

// Returns the exit status: 0 every row solved, 1 a row failed, 2 a usage
// error, 3 an input or output error.
int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
