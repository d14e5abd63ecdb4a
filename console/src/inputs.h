// The dialogue's five values, in the order of the reads and of the
// arguments of dorvel.
#ifndef DORVEL_DRIVER_INPUTS_H
#define DORVEL_DRIVER_INPUTS_H

namespace dorvel_internal::console {

struct Input {
  const char* prompt;
  const char* name;        // in messages about the value itself
  const char* short_name;  // when a message points at the text after it
};

inline constexpr Input kInputs[] = {
    {"input acc% (0~1):", "the target accuracy (acc%)", "the target accuracy"},
    {"input number of circles:", "the number of circles", "the number of circles"},
    {"input MS300:", "the 300 window (MS300)", "the 300 window"},
    {"input MS100:", "the 100 window (MS100)", "the 100 window"},
    {"input  MS50:", "the 50 window (MS50)", "the 50 window"},
};
inline constexpr int kInputCount = sizeof(kInputs) / sizeof(kInputs[0]);

// Positions in kInputs, and in the array of values read.
enum InputIndex { kTarget, kCircles, kWindow300, kWindow100, kWindow50 };

}  // namespace dorvel_internal::console

#endif  // DORVEL_DRIVER_INPUTS_H
