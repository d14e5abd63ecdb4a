// The nearest subcommand to a misspelt one.
#include "arguments.h"

#include <gtest/gtest.h>

namespace dorvel_internal::cli {
namespace {

// Letter case does not count, and swapped or missing letters are forgiven: "tab" is two letters
// short of "table" and still finds it, while "so", three short of "solve", gives an empty name.
TEST(NearestName, OneOrTwoSlipsAwayButNotAGuess) {
  const std::vector<std::string> names = {"solve", "estimate", "table", "curve"};
  const struct {
    const char* typed;
    const char* nearest;
  } cases[] = {
      {"solv", "solve"},  {"slove", "solve"}, {"SOLVE", "solve"},
      {"tabel", "table"}, {"tab", "table"},   {"estimat", "estimate"},
      {"crve", "curve"},  {"so", ""},         {"x", ""},
      {"plot", ""},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NearestName(c.typed, names), c.nearest) << c.typed;
}

}  // namespace
}  // namespace dorvel_internal::cli
