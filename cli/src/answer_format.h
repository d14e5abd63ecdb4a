// The one answer of solve and estimate (and of any command that prints
// named figures and a status) as text, one-line JSON or CSV.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace cli {

enum class AnswerFormat { kText, kJson, kCsv };

// One figure of an answer: its name in JSON and CSV, its label in the text
// form (solve's x is "a:" there), its value.
struct AnswerFigure {
  const char* name;
  const char* label;
  double value;
};

// The answer in `format`. Text: "label:number" lines, nothing when the
// status is a failure. JSON: each figure (null when it is not finite or the
// status failed), the status, and a failure's message. CSV: a header of
// the names, status and message, and one row (the figures empty on a
// failure). Numbers as AppendNumber writes them.
std::string FormatAnswer(std::initializer_list<AnswerFigure> figures, std::int32_t status,
                         AnswerFormat format, bool exact);

}  // namespace cli
