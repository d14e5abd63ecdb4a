// dorvel: asks for a target accuracy, a number of circles and the three hit
// windows, and prints the value at which the accuracy model meets the target
// ("a:") and its reciprocal ("s:"). The command line is ignored.
#include <cstdio>

#include "dialogue.h"

int main() {
  return dorvel_internal::console::RunDialogue(stdin, stdout, stderr);
}
