// What the dorvel program writes to standard error when a value cannot be
// read or a solve fails: typed input, and the exact error stream. Run by
// the Linux program and the Windows one (under wine) alike; the standard
// output and the exit statuses of such runs are in e2e_cases.h.
#ifndef DORVEL_DRIVER_TESTS_MESSAGE_CASES_H
#define DORVEL_DRIVER_TESTS_MESSAGE_CASES_H

namespace dorvel_internal::e2e {

struct MessageCase {
  const char* name;
  const char* input;
  const char* err;  // the whole standard error
};

#define CANNOT_READ "dorvel: could not read "
#define NO_NUMBER_STATUS                                                                    \
  "dorvel: the solve failed: status 23 (the computation gave no number: an input is not a " \
  "number, the number of circles is not above 0, or the target lies out of reach)\n"
#define WINDOWS_OUT_OF_ORDER                                                                     \
  "dorvel: the windows are not in increasing order (MS300 <= MS100 <= MS50): the answer has no " \
  "meaning as an average score\n"
#define NO_COMMAS                                                                             \
  "numbers take no commas: decimals have a point (0.95), thousands no separator (1000), and " \
  "blanks go between numbers\n"

inline constexpr MessageCase kMessageCases[] = {
    // The text that stopped a read right after a number points at that
    // number: it was cut short there.
    {"DecimalComma", "0,95 1000 30 80 130\n",
     CANNOT_READ
     "the number of circles: found ',95' right after the target accuracy 0; " NO_COMMAS},
    {"ThousandsSeparator", "0.95 1,000 30 80 130\n",
     CANNOT_READ
     "the 300 window (MS300): found ',000' right after the number of circles 1; " NO_COMMAS},
    {"CommaBetweenNumbers", "0.95,1000 30 80 130\n",
     CANNOT_READ "the number of circles: found ',1000' right after the target accuracy 0.95; "
                 "separate the numbers with blanks or line breaks, not commas\n"},
    {"CommaAndBlank", "0.95, 1000 30 80 130\n",
     CANNOT_READ "the number of circles: found ',' right after the target accuracy 0.95; "
                 "separate the numbers with blanks or line breaks, not commas\n"},
    {"PercentageTarget", "95% 1000 30 80 130\n",
     CANNOT_READ "the number of circles: found '%' right after the target accuracy 95; the target "
                 "accuracy is a fraction between 0 and 1: 95% is 0.95\n"},
    {"FractionWithPercentSign", "0.95%\n1000 30 80 130\n",
     CANNOT_READ "the number of circles: found '%' right after the target accuracy 0.95; the "
                 "target accuracy is a fraction between 0 and 1, typed without '%'\n"},
    {"WindowWithUnit", "0.95 1000 30ms 80ms 130ms\n",
     CANNOT_READ "the 100 window (MS100): found 'ms' right after the 300 window 30; type the "
                 "windows in milliseconds, without the unit\n"},

    // Text that is no number, shown safely.
    {"Word", "0.95 1000 thirty 80 130\n",
     CANNOT_READ "the 300 window (MS300): found 'thirty' instead of a number\n"},
    {"ControlByteEscaped", "0.95 \x01\t1000",
     CANNOT_READ "the number of circles: found '\\x01' instead of a number\n"},
    {"QuotesBackslashesHighBytesEscapedAndLongWordCut",
     "0.95 \xc3\xa9'\\\x7f"
     "abcdefghijklmnop\n",
     CANNOT_READ "the number of circles: found '\\xc3\\xa9\\'\\\\\\x7fabcdefg...' instead of a "
                 "number\n"},

    // Text that began like a number and broke off: only its first character
    // is known.
    {"LoneSign", "0.95 1000 30 - 80 130\n",
     CANNOT_READ "the 100 window (MS100): found '-' with no number right after it\n"},
    {"LonePoint", "0.95 1000 . 80 130\n",
     CANNOT_READ "the 300 window (MS300): found '.' with no digit after it\n"},
    {"HexadecimalWithoutDigits", "0.95 0xg\n",
     CANNOT_READ "the number of circles: found '0x' with no hexadecimal digit after it\n"},
    {"WordLikeNan", "0.95 1000 30 80 none\n",
     CANNOT_READ "the 50 window (MS50): found a word starting with 'n' that is not inf, infinity "
                 "or nan\n"},
    {"EndOfInput", "0.95 1000 30 80\n", CANNOT_READ "the 50 window (MS50): end of input\n"},

    // A failed solve: its status, then what the inputs show of the cause.
    {"TargetAsPercentage", "95 1000 30 80 130\n",
     NO_NUMBER_STATUS "dorvel: the target accuracy is a fraction between 0 and 1: 95% is 0.95\n"},
    {"TargetFarAboveOne", "150 1000 30 80 130\n",
     NO_NUMBER_STATUS
     "dorvel: the target accuracy is a fraction between 0 and 1: 150 is above 1\n"},
    {"TargetAboveReach", "1.5 1000 10 20 30\n",
     "dorvel: the solve failed: status 22 (the search found no timing deviation that reaches the "
     "target: it lies above what these windows allow)\n"
     "dorvel: the target accuracy is a fraction between 0 and 1: 1.5% is 0.015\n"},
    {"TargetBelowZero", "-0.5 1000 30 80 130\n",
     "dorvel: the solve failed: status 21 (no timing deviation, however large, brings the average "
     "score down to the target)\n"
     "dorvel: the target accuracy is a fraction between 0 and 1: -0.5 is below 0, and every "
     "player's average lies above it\n"},
    {"NanWindow", "0.95 1000 30 80 NaN\n",
     NO_NUMBER_STATUS "dorvel: the 50 window (MS50) is not a number (nan)\n"},
    {"NanInputs", "nan 1000 nan 80 -nan\n",
     NO_NUMBER_STATUS
     "dorvel: the target accuracy (acc%), the 300 window (MS300) and the 50 window "
     "(MS50) are not numbers (nan)\n"},
    {"NoCircles", "0.95 0 30 80 130\n",
     NO_NUMBER_STATUS "dorvel: the number of circles must be above 0, and it is 0\n"},
    {"NegativeCircles", "0.95 -1000 30 80 130\n",
     NO_NUMBER_STATUS "dorvel: the number of circles must be above 0, and it is -1000\n"},
    {"ZeroWindow", "0.95 1000 0 80 130\n",
     NO_NUMBER_STATUS "dorvel: the 300 window (MS300) is 0: no hit lands within it, which puts the "
                      "target out of reach\n"},

    // Answers that are given, with a note on how the values were read.
    {"NumberStraightAfterAnother", "0.95.5 30 80 130\n",
     "dorvel: the number of circles 0.5 was read straight after the target accuracy 0.95, with no "
     "blank between them\n"},
    {"WindowsOutOfOrder", "0.95 1000 130 80 30\n", WINDOWS_OUT_OF_ORDER},
    {"BothNotes", "0.95 1000 30.5.5 130\n",
     "dorvel: the 100 window (MS100) 0.5 was read straight after the 300 window 30.5, with no "
     "blank between them\n" WINDOWS_OUT_OF_ORDER},
    {"OnlyTheSizesOfWindowsCount", "0.95 1000 -30 80-130\n",
     "dorvel: the 50 window (MS50) -130 was read straight after the 100 window 80, with no blank "
     "between them\n"},
};

#undef CANNOT_READ
#undef WINDOWS_OUT_OF_ORDER
#undef NO_NUMBER_STATUS
#undef NO_COMMAS

}  // namespace dorvel_internal::e2e

#endif  // DORVEL_DRIVER_TESTS_MESSAGE_CASES_H
