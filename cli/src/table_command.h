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
  // The input is cut into stretches of about this many bytes for the
  // workers. 64 KB rather than 256 KB: on 15 cores, 1,000,000 rows took
  // 0.16 s against 0.19 s (the last stretches keep fewer workers waiting).
  std::size_t stretch_bytes = 64 * 1024;
  std::size_t max_row_bytes = 1024 * 1024;
};

// Returns the exit status: 0 every row solved, 1 a row failed, 2 a usage
// error, 3 an input or output error.
int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
