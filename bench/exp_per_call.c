/* The time per call of the platform C library's exp, for docs/windows.md's
 * comparison of glibc's with mingw-w64's (built by hand, not by CMake):
 *   gcc -O2 -ffp-contract=off bench/exp_per_call.c -lm -o exp_linux
 *   x86_64-w64-mingw32-gcc-posix -O2 -ffp-contract=off -static \
 *     bench/exp_per_call.c -o exp.exe
 *   taskset -c 9 ./exp_linux; taskset -c 9 wine exp.exe
 * The best of five rounds of 20 million calls, the arguments falling from
 * 0 to about -26 as the model's do. */
#include <math.h>
#include <stdio.h>
#include <time.h>

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(void) {
  enum { N = 20000000 };
  volatile double sink = 0;
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    double x = -0.001, sum = 0;
    double start = now();
    for (int i = 0; i < N; ++i) {
      sum += exp(x);
      x -= 1.3e-6; /* arguments from 0 down to about -26 */
    }
    double t = (now() - start) / N;
    sink = sum;
    if (t < best) best = t;
  }
  printf("%.2f ns per exp (sum %g)\n", best * 1e9, (double)sink);
  return 0;
}
