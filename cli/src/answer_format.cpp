#include "answer_format.h"

#include <cmath>

#include "csv.h"
#include "dorvel/dorvel.h"
#include "layers.h"
#include "numbers.h"

namespace dorvel_internal::cli {
namespace {

void AppendFigure(std::string& out, const AnswerFigure& figure, bool exact) {
  if (figure.probability) {
    AppendProbability(out, figure.value, exact);
  } else {
    AppendNumber(out, figure.value, exact);
  }
}

// JSON has no infinity or NaN: those are null.
void AppendJsonNumber(std::string& out, const AnswerFigure& figure, bool found, bool exact) {
  if (found && std::isfinite(figure.value)) {
    AppendFigure(out, figure, exact);
  } else {
    out += "null";
  }
}

// A quoted string with its quotes and backslashes escaped.
void AppendJsonString(std::string& out, const char* text) {
  out += '"';
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  out += '"';
}

std::string Text(const std::vector<AnswerFigure>& figures, bool exact) {
  std::string text;
  for (const AnswerFigure& figure : figures) {
    text += figure.label;
    text += ':';
    AppendFigure(text, figure, exact);
    text += '\n';
  }
  return text;
}

std::string Json(const std::vector<AnswerFigure>& figures, std::int32_t status, bool exact) {
  const bool found = status == DORVEL_OK;
  std::string text = "{";
  for (const AnswerFigure& figure : figures) {
    AppendJsonString(text, figure.name);
    text += ": ";
    AppendJsonNumber(text, figure, found, exact);
    text += ", ";
  }
  text += "\"status\": " + std::to_string(status);
  if (!found) {
    text += ", \"message\": ";
    AppendJsonString(text, dorvel_status_text(status));
  }
  return text + "}\n";
}

std::string Csv(const std::vector<AnswerFigure>& figures, std::int32_t status, bool exact) {
  std::string text;
  for (const AnswerFigure& figure : figures) text += std::string(figure.name) + ',';
  text += "status,message\n";
  if (status == DORVEL_OK) {
    for (const AnswerFigure& figure : figures) {
      AppendFigure(text, figure, exact);
      text += ',';
    }
    return text + "0,\n";
  }
  text += std::string(figures.size(), ',') + std::to_string(status) + ',';
  AppendField(text, dorvel_status_text(status), Dialect::kCsv);
  return text + '\n';
}

}  // namespace

std::string FormatAnswer(const std::vector<AnswerFigure>& figures, std::int32_t status,
                         AnswerFormat format, bool exact) {
  switch (format) {
    case AnswerFormat::kJson:
      return Json(figures, status, exact);
    case AnswerFormat::kCsv:
      return Csv(figures, status, exact);
    case AnswerFormat::kText:
      break;
  }
  return status == DORVEL_OK ? Text(figures, exact) : std::string();
}

}  // namespace dorvel_internal::cli
