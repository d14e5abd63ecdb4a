// The reader of number texts against the C library's strtod, as a program
// of its own: the Windows build makes it, and a test runs it under wine, to
// check mingw-w64's std::from_chars where the unit tests cannot run.
// Prints the texts that differ; exits 1 when any does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decimal_texts.h"
#include "number_text.h"

namespace {

bool SameDouble(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

int main() {
  int differing = 0, total = 0;
  for (const std::string& text : decimal_texts::EdgeAndRandom(200000)) {
    const std::string percent = text + "%";
    const std::string fraction = decimal_texts::AsFraction(text);
    double plain = 0.0, as_percent = 0.0;
    const bool read =
        dorvel_internal::text::ReadNumberText(text, {}, &plain) ==
            dorvel_internal::text::NumberFault::kNone &&
        dorvel_internal::text::ReadNumberText(percent, {.percent_sign = true}, &as_percent) ==
            dorvel_internal::text::NumberFault::kNone;
    ++total;
    if (read && SameDouble(plain, std::strtod(text.c_str(), nullptr)) &&
        SameDouble(as_percent, std::strtod(fraction.c_str(), nullptr))) {
      continue;
    }
    if (++differing <= 10) std::printf("differs from strtod: %s\n", text.c_str());
  }
  std::printf("%d of %d texts differ from strtod\n", differing, total);
  return differing == 0 ? 0 : 1;
}
