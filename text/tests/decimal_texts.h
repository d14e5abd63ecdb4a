// Decimal texts for checking a conversion against strtod: edge cases of
// rounding and range, and random texts of every shape from a fixed seed.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace decimal_texts {

// Up to 40 digits, the point anywhere or nowhere, exponents across and
// beyond the double's range, both signs.
inline std::string RandomDecimal(std::mt19937_64& random) {
  std::uniform_int_distribution<int> digit(0, 9), count(1, 40), coin(0, 3), exponent(-360, 330);
  std::string digits;
  const int n = count(random);
  for (int i = 0; i < n; ++i) digits += static_cast<char>('0' + digit(random));
  std::string text = coin(random) == 0 ? "-" : coin(random) == 0 ? "+" : "";
  if (coin(random) != 0) {
    const int point = std::uniform_int_distribution<int>(0, n)(random);
    digits.insert(static_cast<std::size_t>(point), 1, '.');
  }
  text += digits;
  if (coin(random) != 0) text += (coin(random) == 0 ? "E" : "e") + std::to_string(exponent(random));
  return text;
}

inline std::vector<std::string> EdgeAndRandom(int random_count) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.1",
                                    "0.3",
                                    "9007199254740993",
                                    "9007199254740992.5",
                                    "1.7976931348623157e308",
                                    "1.7976931348623158e308",
                                    "1.7976931348623159e308",
                                    "2.4703282292062327e-324",
                                    "2.4703282292062328e-324",
                                    "4.9406564584124654e-324",
                                    "2.2250738585072011e-308",
                                    "2.2250738585072012e-308",
                                    "1e23",
                                    "8.589973e9",
                                    "0.000000000000000000000000000000000000000000001e-280",
                                    "123456789012345678901234567890",
                                    "1e400",
                                    "-1e-400",
                                    "00000000000000000000000.95",
                                    "5e-324",
                                    "1e0000000000000000000001"};
  // A halfway case far past 19 digits: 2^-1074 * 1.5 written out in full.
  texts.push_back(
      "7.4109846876186981626485318930233205854758970392148714663837852375101326"
      "09e-324");
  texts.push_back("1." + std::string(800, '0') + "1");
  texts.push_back("0." + std::string(340, '0') + "5e340");
  std::mt19937_64 random(20261224);
  for (int i = 0; i < random_count; ++i) texts.push_back(RandomDecimal(random));
  return texts;
}

// What the text read as a percentage must equal: the same digits with
// the exponent two lower.
inline std::string AsFraction(const std::string& text) {
  const std::size_t mark = text.find_first_of("eE");
  const long long exponent = mark == std::string::npos ? 0 : std::stoll(text.substr(mark + 1));
  return text.substr(0, mark) + "e" + std::to_string(exponent - 2);
}

}  // namespace decimal_texts
