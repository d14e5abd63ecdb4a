// dorvel-cli estimate: the deviation that a play's judgement counts point
// to, with its 99% range, as text, JSON or CSV.
#pragma once

#include <cstdio>
#include <string>

#include "answer_format.h"
#include "layers.h"

namespace dorvel_internal::cli {

struct EstimateOptions {
  std::string n300, n100, n50, nmiss, w300, w100, w50;  // as typed
  bool count_misses = false;
  bool fit = false;  // also the core estimate and the fit check
  AnswerFormat format = AnswerFormat::kText;
  bool exact = false;
};

int RunEstimateCommand(const EstimateOptions& options, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::cli
