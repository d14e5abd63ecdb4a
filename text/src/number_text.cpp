#include "number_text.h"

#include <string>

#include "decimal_conversion.h"

namespace dorvel_internal::text {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The parts of a decimal number: [sign] digits [mark digits] [e [sign] digits],
// with at least one digit before the exponent.
struct DecimalParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  long long exponent = 0;  // saturates far beyond any double's range
};

std::string_view Digits(std::string_view* text) {
  std::size_t count = 0;
  while (count < text->size() && IsDigit((*text)[count])) ++count;
  const std::string_view digits = text->substr(0, count);
  text->remove_prefix(count);
  return digits;
}

bool ReadExponent(std::string_view text, long long* exponent) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::string_view digits = Digits(&text);
  if (digits.empty() || !text.empty()) return false;
  long long magnitude = 0;
  for (const char c : digits) {
    if (magnitude < 1'000'000'000'000'000LL) magnitude = magnitude * 10 + (c - '0');
  }
  *exponent = negative ? -magnitude : magnitude;
  return true;
}

bool SplitDecimal(std::string_view text, char mark, DecimalParts* parts) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    parts->negative = text.front() == '-';
    text.remove_prefix(1);
  }
  parts->whole = Digits(&text);
  if (!text.empty() && text.front() == mark) {
    text.remove_prefix(1);
    parts->fraction = Digits(&text);
  }
  if (parts->whole.empty() && parts->fraction.empty()) return false;
  if (text.empty()) return true;
  if (text.front() != 'e' && text.front() != 'E') return false;
  return ReadExponent(text.substr(1), &parts->exponent);
}

// The parts as a decimal text with a point, the exponent lowered by
// `lower`: moving the point in the text rounds the exact value once, where
// dividing the double would round a second time.
std::string Rewritten(const DecimalParts& parts, int lower) {
  std::string text;
  text.reserve(parts.whole.size() + parts.fraction.size() + 24);
  if (parts.negative) text += '-';
  text += parts.whole;
  text += '.';
  text += parts.fraction;
  text += 'e';
  text += std::to_string(parts.exponent - lower);
  return text;
}

// What strtod alone reads: hexadecimal, inf, infinity and nan.
bool IsStrtodOnlyForm(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  const char first = text.front();
  if (first == 'i' || first == 'I' || first == 'n' || first == 'N') return true;
  return text.size() >= 2 && first == '0' && (text[1] == 'x' || text[1] == 'X');
}

NumberFault WhyNotANumber(std::string_view text, const NumberOptions& options) {
  DecimalParts parts;
  if (!options.decimal_comma && SplitDecimal(text, ',', &parts)) return NumberFault::kComma;
  if (options.decimal_comma && SplitDecimal(text, '.', &parts)) return NumberFault::kPoint;
  return NumberFault::kNotANumber;
}

// The no-break space (U+00A0) and the narrow no-break space (U+202F) in
// UTF-8: what French and other locales' exports write before a "%" and
// between thousands.
constexpr std::string_view kNoBreakSpaces[] = {"\xC2\xA0", "\xE2\x80\xAF"};

// Takes a trailing "%" (and the blanks or one no-break space before it)
// off the text; false when the text has none.
bool TakePercentSign(std::string_view* text) {
  if (text->empty() || text->back() != '%') return false;
  text->remove_suffix(1);
  for (const std::string_view space : kNoBreakSpaces) {
    if (text->ends_with(space)) {
      text->remove_suffix(space.size());
      break;
    }
  }
  *text = TrimBlanks(*text);
  return true;
}

// The bytes of a thousands separator at the start of the text: a space or
// a no-break space; 0 for anything else.
std::size_t ThousandsSeparatorLength(std::string_view text) {
  if (text.starts_with(' ')) return 1;
  for (const std::string_view space : kNoBreakSpaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

// With decimal commas, "1 000 000,5" is 1000000.5: the whole part may be
// written in groups of three digits after a first group of one to three
// (not starting with 0), a space, a no-break space or a narrow no-break
// space between them. The text without its separators into *ungrouped,
// or false when it has none or they are not in that shape.
bool UngroupThousands(std::string_view text, std::string* ungrouped) {
  if (text.find_first_of(" \xC2\xE2") == std::string_view::npos) return false;
  ungrouped->clear();
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    ungrouped->push_back(text.front());
    text.remove_prefix(1);
  }
  const std::string_view first = Digits(&text);
  if (first.empty() || first.size() > 3 || first.front() == '0') return false;
  ungrouped->append(first);
  bool grouped = false;
  while (const std::size_t separator = ThousandsSeparatorLength(text)) {
    text.remove_prefix(separator);
    const std::string_view group = Digits(&text);
    if (group.size() != 3) return false;
    ungrouped->append(group);
    grouped = true;
  }
  ungrouped->append(text);
  return grouped;
}

}  // namespace

bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

NumberFault ReadNumberText(std::string_view text, const NumberOptions& options, double* value) {
  text = TrimBlanks(text);
  if (text.empty()) return NumberFault::kEmpty;
  const bool signed_percent =
      (options.percent_sign || options.percent_scale) && TakePercentSign(&text);
  const bool percent = signed_percent || options.percent_scale;
  if (text.empty()) return NumberFault::kNotANumber;
  std::string ungrouped;
  if (options.decimal_comma && UngroupThousands(text, &ungrouped)) text = ungrouped;

  DecimalParts parts;
  const char mark = options.decimal_comma ? ',' : '.';
  if (SplitDecimal(text, mark, &parts)) {
    // The text itself when it is already what the conversion reads.
    const bool as_written = !percent && mark == '.';
    const bool read = as_written ? ConvertDecimal(text, value)
                                 : ConvertDecimal(Rewritten(parts, percent ? 2 : 0), value);
    return read ? NumberFault::kNone : NumberFault::kNotANumber;
  }
  if (IsStrtodOnlyForm(text)) {
    double read = 0.0;
    if (!ConvertWithStrtod(text, &read)) return NumberFault::kNotANumber;
    // A hexadecimal number has no decimal point to move: the division
    // rounds once, to the double nearest the exact percentage, unless the
    // number itself has more digits than a double holds. Infinity and NaN
    // are their own percentage.
    *value = percent ? read / 100.0 : read;
    return NumberFault::kNone;
  }
  return WhyNotANumber(text, options);
}

}  // namespace dorvel_internal::text
