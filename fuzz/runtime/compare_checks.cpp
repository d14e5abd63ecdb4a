// CompareReals over lists of reals, codes and tolerances, NaNs included,
// against a direct reading of the tolerant comparison's rules.
//
// The reference computes the tolerance factor on every comparison; the
// runtime keeps the last one, and may answer a far-apart pair before
// computing it. For tolerances up to 52 neither may change an answer, and
// asking twice gives the same answer. Between 52 and 53, and for codes 2
// and 8 over more than two values at tolerance zero, the answer is the
// runtime's own choice and only asked for.
#include <cmath>
#include <limits>

#include "fuzz_support.h"

namespace fuzz {
namespace {

// Only reached for 0 < t < 53, or a NaN t, whose factor is NaN.
double Factor(double t) {
  if (std::isnan(t)) return t;
  const double fl = std::floor(t);
  const double fr = t - fl;
  const double b = fr != 0.0 ? std::pow(2.0, fr) : 1.0;
  return std::ldexp(b, static_cast<int32_t>(fl) - 53);
}

int Tolerant(double t, double x, double y) {
  if (x == y) return 0;
  if (x == 0) return y < 0 ? 1 : -1;
  if (y == 0 || (x < 0) != (y < 0)) return x < 0 ? -1 : 1;
  if (t <= 0) return x > y ? 1 : -1;
  if (t >= 53) return 0;
  int sign;
  double diff, ref;
  if (x > y) {
    sign = 1, diff = x - y, ref = x < 0 ? -y : x;
  } else {
    sign = -1, diff = y - x, ref = y < 0 ? -x : y;
  }
  if (diff == ref) return sign;
  const double f = Factor(t);
  if (ref >= 1) return ref * f > diff ? 0 : sign;
  return ref > diff / f ? 0 : sign;
}

int32_t Expected(int32_t code, double t, const std::vector<double>& v) {
  if (code < 1 || code > 8) return 0;
  const std::size_t n = v.size();
  if (code == 1 || code == 5 || code == 2 || code == 8) {
    const bool all_equal = code == 1 || code == 5;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const bool equal = Tolerant(t, v[i], v[j]) == 0;
        if (equal != all_equal) return 0;
      }
      if (t == 0) return 1;
    }
    return 1;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const int r = Tolerant(t, v[i - 1], v[i]);
    if ((code == 3 && r != -1) || (code == 4 && r == 1) || (code == 6 && r == -1) ||
        (code == 7 && r != 1)) {
      return 0;
    }
  }
  return 1;
}

double PickTolerance(FuzzedDataProvider& data) {
  static const double kPool[] = {0.0,
                                 -0.0,
                                 7.0,
                                 1.0,
                                 46.5,
                                 52.0,
                                 52.5,
                                 53.0,
                                 60.0,
                                 -5.0,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()};
  if (data.ConsumeBool()) {
    return kPool[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPool) - 1)];
  }
  return data.ConsumeFloatingPointInRange<double>(-1.0, 54.0);
}

}  // namespace

void CheckCompareReals(FuzzedDataProvider& data, RuntimeContext context) {
  const int32_t code = data.ConsumeIntegralInRange<int>(0, 15) == 0
                           ? data.ConsumeIntegral<int32_t>()
                           : data.ConsumeIntegralInRange<int32_t>(0, 9);
  const double t = PickTolerance(data);
  std::vector<double> values(data.ConsumeIntegralInRange<std::size_t>(0, 6));
  for (double& v : values) {
    // Often a neighbour of the value before, where the tolerance decides.
    if (&v != &values[0] && data.ConsumeBool()) {
      const double previous = (&v)[-1];
      v = data.ConsumeBool()
              ? previous * (1.0 + std::ldexp(1.0, -data.ConsumeIntegralInRange(1, 53)))
              : std::nextafter(previous, PickReal(data));
    } else {
      v = PickReal(data);
    }
  }

  const auto compare = context->services->CompareReals;
  const int64_t n = static_cast<int64_t>(values.size());
  const int32_t first = compare(code, t, n, values.data());
  const int32_t second = compare(code, t, n, values.data());
  FUZZ_CHECK(first == 0 || first == 1);
  const bool runtime_choice =
      (t > 52 && t < 53) || ((code == 2 || code == 8) && t == 0 && values.size() > 2);
  if (runtime_choice) return;
  FUZZ_CHECK(first == second);
  FUZZ_CHECK(first == Expected(code, t, values));
}

}  // namespace fuzz
