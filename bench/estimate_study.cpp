// Two checks of the estimate from judgement counts, run by hand (not a
// test: the figures are reported, not asserted):
//
//   build/bench/dorvel_estimate_study [plays per setting, default 1000]
//
// 1. The likelihood's shape: for plays drawn at many deviations and circle
//    counts on realistic windows, and for counts drawn at random, the
//    log-likelihood on a fine grid of log x, counting the plays where it
//    has more than one peak (a rise after a fall beyond rounding).
// 2. The 99% range's coverage: plays with normal hit errors (fixed seed),
//    the share of them whose range holds the true deviation, with and
//    without the misses counted.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "counts.h"
#include "dorvel/dorvel.h"
#include "likelihood.h"

namespace {

struct Windows {
  double w300, w100, w50;
};

// The hit windows of overall difficulty 0 to 10 in the common scheme
// (80 - 6 OD, 140 - 8 OD, 200 - 10 OD), and the windows of the examples.
const Windows kWindows[] = {{80, 140, 200}, {62, 116, 170}, {44, 92, 140}, {30, 80, 130},
                            {26, 60, 100},  {20, 60, 100},  {16, 46, 76},  {14, 52, 90}};

dorvel_library::Counts Play(std::mt19937_64& random, double deviation, int circles,
                            const Windows& w) {
  std::normal_distribution<double> error(0.0, deviation);
  dorvel_library::Counts counts{0, 0, 0, 0};
  for (int i = 0; i < circles; ++i) {
    const double e = std::fabs(error(random));
    if (e < w.w300) {
      counts.n300 += 1;
    } else if (e < w.w100) {
      counts.n100 += 1;
    } else if (e < w.w50) {
      counts.n50 += 1;
    } else {
      counts.nmiss += 1;
    }
  }
  return counts;
}

// Peaks of the log-likelihood over t from a deviation of 1000 times the 50
// window to a 40th of the 300 window: the number of falls followed by a
// rise, each beyond a relative 1e-12 of the values.
int Peaks(const dorvel_library::Counts& counts, const Windows& w, bool count_misses) {
  const dorvel_library::PlayTerm play{counts, w.w300, w.w100, w.w50};
  const dorvel_library::Likelihood likelihood(&play, 1, count_misses);
  const double first = -std::log(1000 * w.w50), last = std::log(40 / w.w300);
  constexpr int kPoints = 4000;
  int peaks = 0;
  bool rising = true;
  double previous = likelihood.At(first).value;
  for (int i = 1; i <= kPoints; ++i) {
    const double value = likelihood.At(first + (last - first) * i / kPoints).value;
    const double noise = 1e-12 * (std::fabs(value) + std::fabs(previous)) + 1e-300;
    if (rising && value < previous - noise) {
      rising = false, ++peaks;
    } else if (!rising && value > previous + noise) {
      rising = true;
    }
    if (std::isfinite(value) || value != previous) previous = value;
  }
  return peaks + (rising ? 1 : 0);  // still rising at the end: a top there
}

void ShapeStudy(std::mt19937_64& random, int plays) {
  long tried = 0, several[2] = {0, 0};
  const double deviations[] = {3, 8, 15, 25, 40, 70, 150};
  const int circle_counts[] = {5, 30, 300, 3000, 30000};
  for (const Windows& w : kWindows) {
    for (const double deviation : deviations) {
      for (const int circles : circle_counts) {
        for (int p = 0; p < plays / 50 + 1; ++p) {
          const dorvel_library::Counts counts = Play(random, deviation, circles, w);
          for (int misses = 0; misses < 2; ++misses) {
            if (misses == 0 && counts.n300 + counts.n100 + counts.n50 == 0) continue;
            if (Peaks(counts, w, misses != 0) > 1) {
              ++several[misses];
              std::printf("  several peaks: %g/%g/%g/%g on %g/%g/%g%s\n", counts.n300, counts.n100,
                          counts.n50, counts.nmiss, w.w300, w.w100, w.w50,
                          misses ? " with misses" : "");
            }
          }
          ++tried;
        }
      }
    }
  }
  std::printf("shape: %ld simulated plays, several peaks without misses %ld, with misses %ld\n",
              tried, several[0], several[1]);
}

// Counts that no normal play gives: every split of up to 60 judgements.
void RandomCountsShapeStudy(std::mt19937_64& random, int plays) {
  long random_tried = 0, random_several = 0;
  std::uniform_int_distribution<int> count(0, 60);
  for (int p = 0; p < plays * 10; ++p) {
    const dorvel_library::Counts counts{double(count(random)), double(count(random)),
                                        double(count(random)), double(count(random))};
    if (counts.n300 + counts.n100 + counts.n50 == 0) continue;
    const Windows& w = kWindows[p % (sizeof kWindows / sizeof kWindows[0])];
    for (int misses = 0; misses < 2; ++misses) {
      ++random_tried;
      if (Peaks(counts, w, misses != 0) > 1) ++random_several;
    }
  }
  std::printf("shape: %ld random counts (both ways), several peaks %ld\n", random_tried,
              random_several);
}

void CoverageStudy(std::mt19937_64& random, int plays) {
  const double deviations[] = {10, 15, 25, 40, 60};
  const int circle_counts[] = {100, 1000, 10000};
  const Windows w = {30, 80, 130};
  std::printf(
      "coverage (windows 30/80/130, %d plays each): share of 99%% ranges holding the "
      "true deviation\n",
      plays);
  std::printf("  deviation  circles  hits only  with misses\n");
  for (const double deviation : deviations) {
    for (const int circles : circle_counts) {
      int held[2] = {0, 0}, estimated[2] = {0, 0};
      for (int p = 0; p < plays; ++p) {
        const dorvel_library::Counts c = Play(random, deviation, circles, w);
        for (int misses = 0; misses < 2; ++misses) {
          double estimate, low, high;
          if (dorvel_estimate(c.n300, c.n100, c.n50, c.nmiss, w.w300, w.w100, w.w50, misses,
                              &estimate, &low, &high) != DORVEL_OK) {
            continue;
          }
          ++estimated[misses];
          if (low <= deviation && deviation <= high) ++held[misses];
        }
      }
      std::printf("  %9g  %7d  %9.3f  %11.3f\n", deviation, circles, double(held[0]) / estimated[0],
                  double(held[1]) / estimated[1]);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int plays = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::mt19937_64 random(20261224);
  ShapeStudy(random, plays);
  RandomCountsShapeStudy(random, plays);
  CoverageStudy(random, plays);
  return 0;
}
