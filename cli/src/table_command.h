// dorvel-cli table: every row of delimited text files solved, in order.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "layers.h"
#include "table_inputs.h"

namespace dorvel_internal::cli {

// The engine's reading (--separator, --tsv, --csv, --no-header,
// --decimal-comma, --decimal-point, --percent, --exact, --estimate,
// --count-misses, --bound), and what only the command uses.
struct TableOptions : TableReading {
  std::vector<std::string> files;    // "-" for standard input; none means it
  std::vector<std::string> columns;  // --columns INPUT=COLUMN[,...] (or INPUT=POSITION), per use
  std::string output;                // -o FILE; empty for standard output
  unsigned threads = 0;              // 0: the machine's cores
};

// Returns the exit status: 0 every row solved, 1 a row failed, 2 a usage
// error, 3 an input or output error.
int RunTableCommand(const TableOptions& options, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::cli
