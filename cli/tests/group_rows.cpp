// Writes a table of plays for the groups' tests and benchmark:
//
//   group_rows ROWS GROUPS
//
// Row i belongs to player p(i % GROUPS), with counts that vary by row and
// one of three sets of windows by player, so that each group pools its
// plays over one windows triple: its estimate is then that of its summed
// counts (group_rows.py's Counts gives them, by the same formulas).
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: group_rows ROWS GROUPS\n", stderr);
    return 2;
  }
  const unsigned long long rows = std::strtoull(argv[1], nullptr, 10);
  const unsigned long long groups = std::strtoull(argv[2], nullptr, 10);
  if (groups == 0) return 2;
  static const int kWindows[3][3] = {{30, 80, 130}, {14, 52, 90}, {80, 140, 200}};
  std::fputs("player,n300,n100,n50,nmiss,w300,w100,w50\n", stdout);
  for (unsigned long long i = 0; i < rows; ++i) {
    const unsigned long long g = i % groups;
    const int* w = kWindows[g % 3];
    std::printf("p%llu,%llu,%llu,%llu,%llu,%d,%d,%d\n", g, 900 + i * 7 % 97, 30 + i * 3 % 41,
                i / groups % 7, i * 5 % 4, w[0], w[1], w[2]);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
