// dorvel-cli solve and limit: one answer for one accuracy (or the counts
// that make it), as text, JSON or CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "answer_format.h"
#include "command.h"
#include "layers.h"

namespace dorvel_internal::cli {

struct SolveOptions {
  std::string accuracy, circles, w300, w100, w50;  // as typed
  // With --counts, in place of the five: N300 N100 N50 NMISS W300 W100 W50.
  std::vector<std::string> counts;
  AnswerFormat format = AnswerFormat::kText;
  bool exact = false;
};

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err);

// The 99% upper limit of the deviation for the same inputs (limit:).
int RunLimitCommand(const SolveOptions& options, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::cli
