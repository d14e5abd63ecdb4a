// Questions as players ask them: targets from 85% to 99.5%, 200 to 3000
// circles, and the windows of difficulty settings 4 to 10 (80 - 6 OD,
// 140 - 8 OD, 200 - 10 OD), the same rows for every benchmark that takes
// them (seed 2026).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bench {

struct Rows {
  std::vector<double> accuracy, circles, w300, w100, w50, x;
  std::vector<int32_t> status;
};

inline Rows MakeRealisticRows(std::size_t n) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> target(0.85, 0.995), count(200, 3000), od(4, 10);
  Rows r;
  for (std::size_t i = 0; i < n; ++i) {
    const double difficulty = od(random);
    r.accuracy.push_back(target(random));
    r.circles.push_back(static_cast<double>(static_cast<int64_t>(count(random))));
    r.w300.push_back(80 - 6 * difficulty);
    r.w100.push_back(140 - 8 * difficulty);
    r.w50.push_back(200 - 10 * difficulty);
  }
  r.x.resize(n);
  r.status.resize(n);
  return r;
}

}  // namespace bench
