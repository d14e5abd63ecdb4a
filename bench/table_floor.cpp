// The floor of the table benchmark: what a minimal program does for the
// same table. It reads each line with fgets, converts the five inputs with
// strtod, runs the bare-arithmetic baseline search (baseline.cpp: the same
// answers as dorvel(), without the runtime layer) and prints the line with
// the same four columns by printf. No quoting, no checks beyond strtod's,
// no threads: the least that the job can cost.
//
//   dorvel_table_floor < plays.csv > out.csv    (columns: player,accuracy,circles,w300,w100,w50)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baseline.h"
#include "dorvel/runtime.h"
#include "dorvel/solver.h"

int main() {
  // The model reads the module's constants: initialise it once.
  if (Initialize_dorvel(CreateRuntimeContext(kRuntimeInterfaceVersion)) != 0) return 70;
  static char line[4096];
  if (std::fgets(line, sizeof line, stdin) == nullptr) return 0;
  line[std::strcspn(line, "\r\n")] = '\0';
  std::printf("%s,x,deviation,status,message\n", line);
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    line[std::strcspn(line, "\r\n")] = '\0';
    char* p = std::strchr(line, ',');
    if (p == nullptr) continue;
    bench::SolveInputs in{"row", 0, 0, 0, 0, 0};
    double* values[5] = {&in.target, &in.circles, &in.w300, &in.w100, &in.w50};
    bool percent = false;
    for (double* value : values) {
      char* end = p;
      *value = std::strtod(p + 1, &end);
      if (value == &in.target && *end == '%') percent = true;
      p = std::strchr(end, ',');
      if (p == nullptr) p = end;
    }
    // A percentage, as the table reads it: the fraction's text is not at
    // hand here, so divide (the floor needs the cost, not the bits).
    if (percent) in.target /= 100;
    double x = 0;
    const int status = bench::BaselineSolve(in, &x);
    if (status == 0) {
      std::printf("%s,%.6f,%.6f,0,\n", line, x, 1.0 / x);
    } else {
      std::printf("%s,,,%d,failed\n", line, status);
    }
  }
  return 0;
}
