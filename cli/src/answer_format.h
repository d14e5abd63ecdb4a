// The one answer of solve and estimate (and of any command that prints
// named figures and a status) as text, one-line JSON or CSV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layers.h"

namespace dorvel_internal::cli {

enum class AnswerFormat { kText, kJson, kCsv };

// One figure of an answer: its name in JSON and CSV, its label in the text
// form (solve's x is "a:" there), its value. A probability (the fit
// check's p) is written as AppendProbability writes it.
struct AnswerFigure {
  const char* name;
  const char* label;
  double value;
  bool probability = false;
};

// The answer in `format`. Text: "label:number" lines, nothing when the
// status is a failure. JSON: each figure (null when it is not finite or the
// status failed), the status, and a failure's message. CSV: a header of
// the names, status and message, and one row (the figures empty on a
// failure). Numbers as AppendNumber writes them.
std::string FormatAnswer(const std::vector<AnswerFigure>& figures, std::int32_t status,
                         AnswerFormat format, bool exact);

}  // namespace dorvel_internal::cli
