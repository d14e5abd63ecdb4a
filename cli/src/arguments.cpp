#include "arguments.h"

#include <algorithm>

#include "escape.h"
#include "hints.h"
#include "layers.h"
#include "numbers.h"

namespace dorvel_internal::cli {

bool ReadArgument(const std::string& text, const char* name, bool accuracy, double* value,
                  std::FILE* err) {
  const NumberFault fault = ReadNumberText(text, {.percent_sign = accuracy}, value);
  if (fault == NumberFault::kNone) return true;
  std::string line = std::string("dorvel-cli: ") + name + ": " +
                     dorvel_internal::text::Quoted(text) + " is not a number";
  const std::string hint = dorvel_internal::text::DecimalMarkHint(fault, text, accuracy);
  if (!hint.empty()) line += ": " + hint;
  std::fprintf(err, "%s\n", line.c_str());
  return false;
}

// Needs at least seven texts, since the indexing is unchecked. It stops at the first bad one, so a
// single message is written and the later values are not touched.
bool ReadCountsAndWindows(const std::vector<std::string>& texts, double values[7], std::FILE* err) {
  static const char* const kNames[] = {"N300", "N100", "N50", "NMISS", "W300", "W100", "W50"};
  for (int i = 0; i < 7; ++i) {
    if (!ReadArgument(texts[i], kNames[i], false, &values[i], err)) return false;
  }
  return true;
}

namespace {

// Edits from one text to the other, a swap of two neighbours counting as
// one (the optimal string alignment distance).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j of b; the extra row and
  // column stand for the empty prefix.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // The cheapest of dropping a byte of a, adding one of b, or keeping or changing the last
      // pair.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // For "slove" and "solve" at i = j = 3 the crossed letters match, so the cost is d[1][1] + 1
      // = 1 where two changes would make 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::string Lowercase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Just ASCII letters change, whatever the locale; other bytes pass through.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string NearestName(std::string_view typed, const std::vector<std::string>& names) {
  // Only the typed text is lowercased, so names are expected in lower case already.
  const std::string lower = Lowercase(typed);
  std::string nearest;
  std::size_t best = 0;
  for (const std::string& name : names) {
    const std::size_t distance = EditDistance(lower, name);
    // Up to two edits, and fewer than half the name's letters: "sol" is
    // solve, "x" is nothing.
    if (distance > 2 || 2 * distance >= name.size()) continue;
    // The strict comparison lets the earlier name win a tie. While nearest is empty, best holds no
    // real distance and is not consulted.
    if (nearest.empty() || distance < best) {
      nearest = name;
      best = distance;
    }
  }
  return nearest;
}

std::string UnknownSubcommandMessage(std::string_view typed,
                                     const std::vector<std::string>& names) {
  std::string message = "unknown subcommand " + dorvel_internal::text::Quoted(typed);
  const std::string nearest = NearestName(typed, names);
  if (!nearest.empty()) message += ": did you mean \"" + nearest + "\"?";
  message += " (the subcommands:";
  for (std::size_t i = 0; i < names.size(); ++i) message += (i == 0 ? " " : ", ") + names[i];
  return message + ")";
}

std::string ShownParserMessage(std::string_view message) {
  return dorvel_internal::text::Shown(message);
}

bool WriteStandardOutput(const std::string& text, std::FILE* out, std::FILE* err) {
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // fwrite may only fill the buffer, so a full disk can first show at the flush. The ferror test
  // also catches an earlier failed write to the same stream.
  if (written && std::fflush(out) == 0 && !std::ferror(out)) return true;
  std::fputs("dorvel-cli: could not write to standard output\n", err);
  return false;
}

}  // namespace dorvel_internal::cli
