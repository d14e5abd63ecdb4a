// dorvel-cli solve: one answer, as text, JSON or CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

enum class SolveFormat { kText, kJson, kCsv };

struct SolveOptions {
  std::string accuracy, circles, w300, w100, w50;  // as typed
  // With --counts, in place of the five: N300 N100 N50 NMISS W300 W100 W50.
  std::vector<std::string> counts;
  SolveFormat format = SolveFormat::kText;
  bool exact = false;
};

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
