#include "answer_format.h"

#include <cmath>

#include "csv.h"
#include "dorvel/dorvel.h"
#include "numbers.h"

namespace cli {
namespace {

// JSON has no infinity or NaN: those are null.
void AppendJsonNumber(std::string& out, double value, bool exact) {
  if (std::isfinite(value)) {
    AppendNumber(out, value, exact);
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

std::string Text(std::initializer_list<AnswerFigure> figures, bool exact) {
  std::string text;
  for (const AnswerFigure& figure : figures) {
    text += figure.label;
    text += ':';
    AppendNumber(text, figure.value, exact);
    text += '\n';
  }
  return text;
}

std::string Json(std::initializer_list<AnswerFigure> figures, std::int32_t status, bool exact) {
  const bool found = status == DORVEL_OK;
  std::string text = "{";
  for (const AnswerFigure& figure : figures) {
    AppendJsonString(text, figure.name);
    text += ": ";
    AppendJsonNumber(text, found ? figure.value : NAN, exact);
    text += ", ";
  }
  text += "\"status\": " + std::to_string(status);
  if (!found) {
    text += ", \"message\": ";
    AppendJsonString(text, dorvel_status_text(status));
  }
  return text + "}\n";
}

std::string Csv(std::initializer_list<AnswerFigure> figures, std::int32_t status, bool exact) {
  std::string text;
  for (const AnswerFigure& figure : figures) text += std::string(figure.name) + ',';
  text += "status,message\n";
  if (status == DORVEL_OK) {
    for (const AnswerFigure& figure : figures) {
      AppendNumber(text, figure.value, exact);
      text += ',';
    }
    return text + "0,\n";
  }
  text += std::string(figures.size(), ',') + std::to_string(status) + ',';
  AppendField(text, dorvel_status_text(status), Dialect::kCsv);
  return text + '\n';
}

}  // namespace

std::string FormatAnswer(std::initializer_list<AnswerFigure> figures, std::int32_t status,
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

}  // namespace cli
