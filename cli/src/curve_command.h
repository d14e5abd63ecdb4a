// dorvel-cli curve: the model's accuracy over a range of deviations, as CSV
// or as an SVG picture.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "layers.h"

namespace dorvel_internal::cli {

struct CurveOptions {
  std::string circles, w300, w100, w50;  // as typed
  std::optional<std::string> from, to;   // deviations in ms
  int points = 200;
  std::optional<std::string> accuracy;  // a target to mark
  std::string svg;                      // the picture's file; empty for CSV
  bool exact = false;
};

int RunCurveCommand(const CurveOptions& options, std::FILE* out, std::FILE* err);

}  // namespace dorvel_internal::cli
