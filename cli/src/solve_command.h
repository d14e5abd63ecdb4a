// dorvel-cli solve: one answer, as text, JSON or CSV.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

enum class SolveFormat { kText, kJson, kCsv };

struct SolveOptions {
  std::string accuracy, circles, w300, w100, w50;  // as typed
  SolveFormat format = SolveFormat::kText;
  bool exact = false;
};

int RunSolveCommand(const SolveOptions& options, std::FILE* out, std::FILE* err);

}  // namespace cli
