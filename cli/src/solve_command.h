// dorvel-cli solve: one answer, as text, JSON or CSV.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "answer_format.h"

namespace cli {

struct SolveOptions {
  std::string accuracy, circles, w300, w100, w50;  // as typed
  // With --counts, in place of the five: N300 N100 N50 NMISS W300 W100 W50.
  std::vector<std::string> counts;
  AnswerFormat format = AnswerFormat::kText;
  bool exact = false;
};

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
