// The one table of number texts that every reader of them is checked
// against: the shared reader itself, the page's module (natively and in
// the browser) and dorvel-cli. A case gives the text, how it is read, and
// either the decimal text whose strtod value it must give bit for bit or
// the fault.
#pragma once

#include <string_view>

namespace number_cases {

enum Fault { kNone, kEmpty, kNotANumber, kComma, kPoint };  // as dorvel_internal::text::NumberFault

struct Case {
  std::string_view text;
  bool percent_sign;   // a trailing "%" allowed
  bool percent_scale;  // written from 0 to 100
  bool decimal_comma;
  Fault fault;
  const char* same_as;  // for kNone: the text strtod reads to the same double
};

using namespace std::string_view_literals;

inline constexpr Case kCases[] = {
    // What strtod reads, with blanks (line breaks too) around it.
    {"0.95", false, false, false, kNone, "0.95"},
    {" 95e-2\t", false, false, false, kNone, "0.95"},
    {"0x1.e666666666666p-1", false, false, false, kNone, "0.95"},
    {"+130", false, false, false, kNone, "130"},
    {"-2.5", false, false, false, kNone, "-2.5"},
    {"95\r", false, false, false, kNone, "95"},
    {"\n1\r\n", false, false, false, kNone, "1"},
    {".5", false, false, false, kNone, "0.5"},
    {"7.", false, false, false, kNone, "7"},
    {"Infinity", false, false, false, kNone, "inf"},
    {"-INF", false, false, false, kNone, "-inf"},
    {"nan", false, false, false, kNone, "nan"},
    {"1e999999999999999999999", false, false, false, kNone, "inf"},
    {"1e-400", false, false, false, kNone, "0"},
    {"4.9406564584124654e-324", false, false, false, kNone, "4.9406564584124654e-324"},
    {"2.2250738585072011e-308", false, false, false, kNone, "2.2250738585072011e-308"},
    {"", false, false, false, kEmpty, nullptr},
    {" \t\r\n", false, false, false, kEmpty, nullptr},
    {"abc", false, false, false, kNotANumber, nullptr},
    {"-", false, false, false, kNotANumber, nullptr},
    {"1e", false, false, false, kNotANumber, nullptr},
    {"0x", false, false, false, kNotANumber, nullptr},
    {"- 1", false, false, false, kNotANumber, nullptr},
    {"9 5", false, false, false, kNotANumber, nullptr},
    {"0.95x", false, false, false, kNotANumber, nullptr},
    {"+-1", false, false, false, kNotANumber, nullptr},
    {"95%", false, false, false, kNotANumber, nullptr},
    // A NUL ends nothing: the text beside it makes the field unreadable.
    {"0.95\0junk"sv, true, false, false, kNotANumber, nullptr},
    {"0.95\0"sv, false, false, false, kNotANumber, nullptr},
    {"inf\0"sv, false, false, false, kNotANumber, nullptr},
    // A comma where a point belongs is named.
    {"0,955", false, false, false, kComma, nullptr},
    {"1,5e3", true, false, false, kComma, nullptr},
    {"0.95,", false, false, false, kNotANumber, nullptr},
    {"1,2,3", false, false, false, kNotANumber, nullptr},
    // Percentages: the decimal point moves in the text.
    {"95%", true, false, false, kNone, "0.95"},
    {"95.5%", true, false, false, kNone, "0.955"},
    {"95.5 %", true, false, false, kNone, "0.955"},
    {" 95 % ", true, false, false, kNone, "0.95"},
    {".5%", true, false, false, kNone, "0.005"},
    {"100%", true, false, false, kNone, "1"},
    {"0%", true, false, false, kNone, "0"},
    {"-5%", true, false, false, kNone, "-0.05"},
    {"+99.99%", true, false, false, kNone, "0.9999"},
    {"7.%", true, false, false, kNone, "0.07"},
    {"123.456%", true, false, false, kNone, "1.23456"},
    // Dividing by 100 would round twice and miss these bits.
    {"97.3294916953%", true, false, false, kNone, "0.973294916953"},
    {"80.02%", true, false, false, kNone, "0.8002"},
    {"9.55e1%", true, false, false, kNone, "0.955"},
    {"8.002e1 %", true, false, false, kNone, "0.8002"},
    {"0x1p6%", true, false, false, kNone, "0.64"},
    {"0x1.8p6%", true, false, false, kNone, "0.96"},
    {"inf%", true, false, false, kNone, "inf"},
    {"1e-322%", true, false, false, kNone, "1e-324"},
    {"%", true, false, false, kNotANumber, nullptr},
    {" % ", true, false, false, kNotANumber, nullptr},
    {"95%%", true, false, false, kNotANumber, nullptr},
    {"9 5%", true, false, false, kNotANumber, nullptr},
    {"95%5", true, false, false, kNotANumber, nullptr},
    // An accuracy column written from 0 to 100.
    {"95.5", false, true, false, kNone, "0.955"},
    {"95.5%", false, true, false, kNone, "0.955"},
    {"95.5 %", false, true, false, kNone, "0.955"},
    {"0.5", false, true, false, kNone, "0.005"},
    {"100", false, true, false, kNone, "1"},
    // Decimal commas when asked; a point is then not a decimal mark.
    {"0,955", false, false, true, kNone, "0.955"},
    {"1000", false, false, true, kNone, "1000"},
    {"1,5e3", false, false, true, kNone, "1500"},
    {"-,5", false, false, true, kNone, "-0.5"},
    {"95,5 %", true, false, true, kNone, "0.955"},
    {"95,5", false, true, true, kNone, "0.955"},
    {"inf", false, false, true, kNone, "inf"},
    {"0.955", false, false, true, kPoint, nullptr},
    {"1.000", false, false, true, kPoint, nullptr},
    {"1.000,5", false, false, true, kNotANumber, nullptr},
    // French and other locales' exports: a no-break (U+00A0) or narrow
    // no-break space (U+202F) before the "%", and with decimal commas a
    // space of any of the three between thousands.
    {"95.5\xC2\xA0%", true, false, false, kNone, "0.955"},
    {"95,50\xC2\xA0%", true, false, true, kNone, "0.955"},
    {"95,50\xE2\x80\xAF%", false, true, true, kNone, "0.955"},
    {"95,50 \xC2\xA0%", true, false, true, kNone, "0.955"},
    {"95\xC2\xA0\xC2\xA0%", true, false, false, kNotANumber, nullptr},
    {"95\xC2%", true, false, false, kNotANumber, nullptr},
    {"95\xC2\xA0", true, false, false, kNotANumber, nullptr},
    {"1 000", false, false, true, kNone, "1000"},
    {"1\xC2\xA0"
     "000",
     false, false, true, kNone, "1000"},
    {"1\xE2\x80\xAF"
     "000",
     false, false, true, kNone, "1000"},
    {"-12 345\xE2\x80\xAF"
     "678,25",
     false, false, true, kNone, "-12345678.25"},
    {"+999 999,5e1", false, false, true, kNone, "9999995"},
    {"1 000 %", true, false, true, kNone, "10"},
    {"1 000", false, false, false, kNotANumber, nullptr},
    {"1 00", false, false, true, kNotANumber, nullptr},
    {"1 0000", false, false, true, kNotANumber, nullptr},
    {"1000 000", false, false, true, kNotANumber, nullptr},
    {"0 500", false, false, true, kNotANumber, nullptr},
    {"1  000", false, false, true, kNotANumber, nullptr},
    {"1 000,000 5", false, false, true, kNotANumber, nullptr},
    {", 000", false, false, true, kNotANumber, nullptr},
    {"1 000.5", false, false, true, kPoint, nullptr},
};

}  // namespace number_cases
