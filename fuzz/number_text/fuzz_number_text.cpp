// The reader of number texts against strtod on arbitrary bytes: it takes
// exactly the texts that strtod reads whole (blanks around them aside),
// with strtod's double, and a decimal comma reads as the point would.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "../fuzz_check.h"
#include "number_text.h"

namespace {

using dorvel_internal::text::NumberFault;
using dorvel_internal::text::ReadNumberText;

bool SameDouble(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// strtod over the whole text, or false.
bool StrtodReadsWhole(std::string_view text, double* value) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return false;
  const std::string copy(text);
  char* end = nullptr;
  *value = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

void CheckAgainstStrtod(std::string_view text) {
  constexpr double kUntouched = -12345.0;
  double value = kUntouched;
  const NumberFault fault = ReadNumberText(text, {}, &value);
  double expected = 0.0;
  const bool whole = StrtodReadsWhole(dorvel_internal::text::TrimBlanks(text), &expected);
  FUZZ_CHECK((fault == NumberFault::kNone) == whole);
  if (whole) {
    FUZZ_CHECK(SameDouble(value, expected));
  } else {
    FUZZ_CHECK(value == kUntouched);
  }
}

// The spaces that may stand between thousands with decimal commas, in
// UTF-8: a space, a no-break space and a narrow no-break space.
bool HasInnerSpace(std::string_view text) {
  text = dorvel_internal::text::TrimBlanks(text);
  return text.find(' ') != std::string_view::npos ||
         text.find("\xC2\xA0") != std::string_view::npos ||
         text.find("\xE2\x80\xAF") != std::string_view::npos;
}

std::string WithoutSpaces(std::string_view text) {
  std::string without(dorvel_internal::text::TrimBlanks(text));
  for (const std::string_view space : {"\xC2\xA0", "\xE2\x80\xAF", " "}) {
    for (std::size_t at; (at = without.find(space)) != std::string::npos;) {
      without.erase(at, space.size());
    }
  }
  return without;
}

// A text that decimal commas read with spaces between its thousands is
// read as the same number without them.
void CheckThousands(std::string_view text) {
  double grouped = 0.0, plain = 0.0;
  if (ReadNumberText(text, {.decimal_comma = true}, &grouped) != NumberFault::kNone) return;
  FUZZ_CHECK(ReadNumberText(WithoutSpaces(text), {.decimal_comma = true}, &plain) ==
             NumberFault::kNone);
  FUZZ_CHECK(SameDouble(grouped, plain));
}

// Without a point in it, a decimal text read with decimal commas is the
// text with its commas made points read without. (Hexadecimal takes no
// decimal comma; thousands separators are CheckThousands's.)
void CheckDecimalComma(std::string_view text) {
  if (text.find_first_of(".xX") != std::string_view::npos) return;
  if (HasInnerSpace(text)) return CheckThousands(text);
  std::string pointed(text);
  for (char& c : pointed) {
    if (c == ',') c = '.';
  }
  for (const bool percent : {false, true}) {
    double with_comma = 0.0, with_point = 0.0;
    const bool comma_read = ReadNumberText(text, {.percent_sign = percent, .decimal_comma = true},
                                           &with_comma) == NumberFault::kNone;
    const bool point_read =
        ReadNumberText(pointed, {.percent_sign = percent}, &with_point) == NumberFault::kNone;
    FUZZ_CHECK(comma_read == point_read);
    if (comma_read) FUZZ_CHECK(SameDouble(with_comma, with_point));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckAgainstStrtod(text);
  CheckDecimalComma(text);
  // The 0-100 scale reads a number as its percentage would.
  double scaled = 0.0, signed_percent = 0.0;
  const bool scaled_read =
      ReadNumberText(text, {.percent_scale = true}, &scaled) == NumberFault::kNone;
  const std::string with_sign = std::string(dorvel_internal::text::TrimBlanks(text)) + "%";
  const bool percent_read =
      ReadNumberText(with_sign, {.percent_sign = true}, &signed_percent) == NumberFault::kNone;
  // (A no-break space is taken before a "%" only.)
  const std::string_view trimmed = dorvel_internal::text::TrimBlanks(text);
  const bool no_break_last = trimmed.ends_with("\xC2\xA0") || trimmed.ends_with("\xE2\x80\xAF");
  if (text.find('%') == std::string_view::npos && !no_break_last) {
    FUZZ_CHECK(scaled_read == percent_read);
    if (scaled_read) FUZZ_CHECK(SameDouble(scaled, signed_percent));
  }
  return 0;
}
