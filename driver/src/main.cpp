#include <cstdio>
int main() {
  std::puts("dorvel: the console dialogue is not built yet.");
  return 0;
}
