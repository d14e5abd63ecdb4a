/* The floor of the start-up comparison: dorvel's console dialogue without
 * the solve. It writes the same five prompts, reads five numbers with
 * " %lf" and prints two "%.6f" lines, so that a process doing only that
 * shows what start-up and console I/O cost. */
#include <stdio.h>

int main(void) {
  static const char* const prompts[5] = {"input acc% (0~1):", "input number of circles:",
                                         "input MS300:", "input MS100:", "input  MS50:"};
  double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < 5; ++i) {
    fputs(prompts[i], stdout);
    if (scanf(" %lf", &values[i]) != 1) values[i] = 0.0;
  }
  printf("\na:%.6f\ns:%.6f", values[0], 1.0 / values[0]);
  return 0;
}
