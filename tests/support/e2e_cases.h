// The end-to-end cases of the dorvel program: typed input, and the exact
// standard output, a piece of the error stream and the exit status that it
// must give. The Linux program and the Windows one (under wine) run the
// same table; the exact messages are in message_cases.h.
//
// Where the expected numbers come from:
// - T = 0: the model is above 0 at every x > 0 until x underflows far below
//   1e-6, so the secant phase never starts and the result is the fixed
//   10.0 (reciprocal 0.1, status 10), and a line on the error stream says
//   that this 10 is no measurement.
// - T = 0.95, N = 1000, windows 30, 80, 130: the answer is the third of the
//   final ranked points, 0.05583960591663..., reciprocal 17.90843584...;
//   N = infinity leaves only the mean score, answer 0.06001882167701...,
//   reciprocal 16.66144...: both from a separate plain-double
//   re-computation of the model and of the search, step by step as
//   documented, outside this code base.
// - A NaN window makes every model value NaN, and a NaN target makes every
//   residual NaN: the solve fails with status 23 rather than answer with
//   whichever point a ranking of NaNs leaves third.
// - A negative target is never met by the model, which is never negative:
//   the solve fails with status 21 and the output is that of the 0.0
//   result, a:0.000000 and s:inf with status 0.
#ifndef DORVEL_DRIVER_TESTS_E2E_CASES_H
#define DORVEL_DRIVER_TESTS_E2E_CASES_H

namespace dorvel_internal::e2e {

struct Case {
  const char* name;
  const char* input;      // what is typed, written to standard input at once
  const char* out;        // the whole standard output, newlines as "\n"
  const char* err_piece;  // must occur in the error stream; "" means it stays empty
  int status;             // exit status as a 32-bit value; compared modulo 256
};

// The five prompts as they appear when the numbers are already waiting, and
// the result lines of the typical case.
#define ALL_PROMPTS "input acc% (0~1):input number of circles:input MS300:input MS100:input  MS50:"
#define TYPICAL_RESULT "\na:0.055840\ns:17.908436"

inline constexpr Case kCases[] = {
    // Transcripts of a solve, the five numbers written in several ways.
    {"OnePerLine", "0.95\n1000\n30\n80\n130\n", ALL_PROMPTS TYPICAL_RESULT, "", 0},
    {"AllOnOneLine", "0.95 1000 30 80 130\n", ALL_PROMPTS TYPICAL_RESULT, "", 0},
    {"BlankLinesAndTabs", "\n\n\t 0.95\n\n\t1000\t30\n \n80 \t 130", ALL_PROMPTS TYPICAL_RESULT, "",
     0},
    {"Hexadecimal", "0x1.e666666666666p-1 0x3e8 0x1ep0 0x50 0x82p0\n", ALL_PROMPTS TYPICAL_RESULT,
     "", 0},
    {"Exponents", "95e-2 1e3 3.0e1 800E-1 +130\n", ALL_PROMPTS TYPICAL_RESULT, "", 0},
    {"ZeroTarget", "0 1000 30 80 130\n", ALL_PROMPTS "\na:10.000000\ns:0.100000",
     "dorvel: a:10.000000 is not a measurement: every deviation meets this target (status 24)\n",
     10},
    {"InfiniteCount", "0.95 Infinity 30 80 130\n", ALL_PROMPTS "\na:0.060019\ns:16.661440", "", 0},

    // A failed solve: the output and status of the untouched 0.0, and a line
    // that names the failure.
    {"NegativeTarget", "-0.5 1000 30 80 130\n", ALL_PROMPTS "\na:0.000000\ns:inf",
     "dorvel: the solve failed: status 21 (", 0},
    {"NanWindow", "0.95 1000 30 80 NaN\n", ALL_PROMPTS "\na:0.000000\ns:inf",
     "dorvel: the solve failed: status 23 (", 0},
    {"NanTarget", "nan 1000 30 80 130\n", ALL_PROMPTS "\na:0.000000\ns:inf",
     "dorvel: the solve failed: status 23 (", 0},

    // A value that cannot be read stops the dialogue at its prompt.
    {"NoInput", "", "input acc% (0~1):\n",
     "dorvel: could not read the target accuracy (acc%): end of input\n", 65},
    {"OnlyBlanks", " \n\t\n", "input acc% (0~1):\n",
     "dorvel: could not read the target accuracy (acc%): end of input\n", 65},
    {"CommaAfterTarget", "0.95,1000 30 80 130\n", "input acc% (0~1):input number of circles:\n",
     "dorvel: could not read the number of circles: found ',", 65},
    {"WordFor300", "0.95 1000 thirty 80 130\n",
     "input acc% (0~1):input number of circles:input MS300:\n",
     "dorvel: could not read the 300 window (MS300): found 'thirty'", 65},
    {"LoneSignFor100", "0.95 1000 30 - 130\n",
     "input acc% (0~1):input number of circles:input MS300:input MS100:\n",
     "dorvel: could not read the 100 window (MS100): found '-'", 65},
    {"EndBefore50", "0.95 1000 30 80\n", ALL_PROMPTS "\n",
     "dorvel: could not read the 50 window (MS50): end of input\n", 65},
};

}  // namespace dorvel_internal::e2e

#endif  // DORVEL_DRIVER_TESTS_E2E_CASES_H
