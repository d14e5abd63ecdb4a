// The statistic is twice the log-likelihood of the counts' own proportions
// less that of the fitted model; the p-value is its chi-squared survival,
// in closed form for one degree of freedom (erfc(sqrt(G/2))) and for two
// (exp(-G/2)).
#include "fit_check.h"

#include <algorithm>
#include <cmath>

namespace dorvel_internal::library {

FitCheck CheckFit(const PlayTerm& play, bool count_misses, double fitted) {
  const Counts& c = play.counts;
  const struct {
    double count;
    bool allowed;
  } kinds[] = {
      {c.n300, play.w300 > 0},
      {c.n100, play.w100 > play.w300},
      {c.n50, play.w50 > play.w100},
      {c.nmiss, count_misses},
  };
  int allowed = 0, seen = 0;
  double total = 0;
  for (const auto& kind : kinds) {
    if (!kind.allowed) continue;
    ++allowed;
    if (kind.count > 0) ++seen, total += kind.count;
  }
  const int32_t df = allowed - 2;
  if (df < 1 || seen < 2) return {0, NAN, NAN};
  double own = 0;
  for (const auto& kind : kinds) {
    if (kind.allowed && kind.count > 0) own += kind.count * std::log(kind.count / total);
  }
  // The fitted model cannot beat the counts' own proportions but for
  // rounding.
  const double statistic = std::max(0.0, 2 * (own - fitted));
  const double p = df == 1 ? std::erfc(std::sqrt(statistic / 2)) : std::exp(-statistic / 2);
  return {df, statistic, p};
}

}  // namespace dorvel_internal::library
