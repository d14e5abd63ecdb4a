// Inputs for the library's tests: the bits of answers, and random requests
// that reach every phase of the search and its failures.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace library_test {

struct Request {
  double accuracy, circles, w300, w100, w50;
};

inline uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Mostly realistic questions (targets from 0.5 to 1, a few to a few
// thousand circles, windows that widen from 300 to 50), with every tenth
// one out of the ordinary: a target below 0 or above reach, a NaN, an
// infinity, zero or negative circles, zero windows.
inline std::vector<Request> RandomRequests(size_t n, uint32_t seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> target(0.5, 1.0), circles(1.0, 5000.0), window(5.0, 60.0),
      widen(1.0, 3.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double odd[] = {-0.5, 1.5, nan, inf, -inf, 0.0, -3.0, 2.5};
  std::vector<Request> requests;
  for (size_t i = 0; i < n; ++i) {
    const double w300 = window(random);
    const double w100 = w300 * widen(random);
    Request r = {target(random), std::floor(circles(random)), w300, w100, w100 * widen(random)};
    if (i % 10 == 9) {
      double* fields[] = {&r.accuracy, &r.circles, &r.w300, &r.w100, &r.w50};
      *fields[random() % 5] = odd[random() % std::size(odd)];
    }
    requests.push_back(r);
  }
  return requests;
}

}  // namespace library_test
