// The estimate's search: its answers against those of the slower search it
// replaced (a grid of the likelihood and bisections to neighbouring doubles,
// data/estimate_answers.txt: simulated plays of normal errors, some with a
// share of far-off hits, 10 to 10^6 circles, misses counted or not), and
// the search over a sum of several plays.
#include "estimate_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "dorvel/dorvel.h"

namespace estimate_search_test {
namespace {

using namespace dorvel_internal::library;

std::string SixDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

// Equal to 1e-12 relative (or both the same infinity or 0), and the six
// decimals that the front ends print the same.
void ExpectSameAnswer(double got, double want, const std::string& what) {
  EXPECT_EQ(SixDecimals(got), SixDecimals(want)) << what;
  if (std::isinf(want) || want == 0) {
    EXPECT_EQ(got, want) << what;
  } else {
    EXPECT_NEAR(got, want, 1e-12 * want) << what;
  }
}

TEST(EstimateSearch, GivesThePreviousSearchsAnswers) {
  std::ifstream file(DORVEL_ESTIMATE_ANSWERS);
  ASSERT_TRUE(file) << DORVEL_ESTIMATE_ANSWERS;
  std::string line;
  int cases = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    double c[4], w[3];
    int count_misses;
    std::string answer[3];
    fields >> c[0] >> c[1] >> c[2] >> c[3] >> w[0] >> w[1] >> w[2] >> count_misses >> answer[0] >>
        answer[1] >> answer[2];
    ASSERT_TRUE(fields) << line;
    double got[3];
    ASSERT_EQ(dorvel_estimate(c[0], c[1], c[2], c[3], w[0], w[1], w[2], count_misses, &got[0],
                              &got[1], &got[2]),
              DORVEL_OK)
        << line;
    for (int i = 0; i < 3; ++i)
      ExpectSameAnswer(got[i], std::strtod(answer[i].c_str(), nullptr), line);
    ++cases;
  }
  EXPECT_GT(cases, 1000);
}

// Plays on the same windows are one play of their added counts: the sum of
// their likelihoods has the same top and range, whichever way the counts
// are split and in whichever order the terms come.
TEST(EstimateSearch, ASumOfPlaysIsThePlayOfTheirCounts) {
  const double w300 = 30, w100 = 80, w50 = 130;
  const PlayTerm whole{{950, 40, 5, 5}, w300, w100, w50};
  const PlayTerm split[] = {{{500, 10, 5, 0}, w300, w100, w50},
                            {{0, 25, 0, 5}, w300, w100, w50},
                            {{450, 5, 0, 0}, w300, w100, w50}};
  const PlayTerm reversed[] = {split[2], split[1], split[0]};
  for (const bool count_misses : {false, true}) {
    EstimateRange one, sum, other_order;
    ASSERT_EQ(EstimateOver(&whole, 1, count_misses, &one), DORVEL_OK);
    ASSERT_EQ(EstimateOver(split, 3, count_misses, &sum), DORVEL_OK);
    ASSERT_EQ(EstimateOver(reversed, 3, count_misses, &other_order), DORVEL_OK);
    for (const EstimateRange* r : {&sum, &other_order}) {
      EXPECT_NEAR(r->deviation, one.deviation, 1e-12 * one.deviation) << count_misses;
      EXPECT_NEAR(r->low, one.low, 1e-12 * one.low) << count_misses;
      EXPECT_NEAR(r->high, one.high, 1e-12 * one.high) << count_misses;
    }
  }
}

// Plays on different windows: the top of the sum lies between the plays'
// own tops, and the range of the sum is narrower than either play's.
TEST(EstimateSearch, PlaysOnDifferentWindowsPoolTheirEvidence) {
  const PlayTerm plays[] = {{{950, 40, 5, 5}, 30, 80, 130}, {{400, 90, 10, 0}, 14, 52, 90}};
  EstimateRange each[2], pooled;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(EstimateOver(&plays[i], 1, false, &each[i]), DORVEL_OK);
  ASSERT_EQ(EstimateOver(plays, 2, false, &pooled), DORVEL_OK);
  EXPECT_GT(pooled.deviation, std::fmin(each[0].deviation, each[1].deviation));
  EXPECT_LT(pooled.deviation, std::fmax(each[0].deviation, each[1].deviation));
  for (const EstimateRange& r : each) EXPECT_LT(pooled.high - pooled.low, r.high - r.low);
}

// Wild plays (counts from 0 to 10^15, windows from 10^-6 to 10^6, bands
// that touch or all but touch): every play estimated gives numbers in
// order, low <= estimate <= high for the estimate and the core, and a fit
// check with a statistic of 0 or more and p within [0, 1].
TEST(EstimateSearch, WildPlaysGiveOrderedFigures) {
  std::mt19937_64 random(20270101);
  std::uniform_real_distribution<double> unit(0, 1);
  int estimated = 0;
  for (int i = 0; i < 20000; ++i) {
    double c[4], w[3];
    for (double& count : c) {
      const int kind = int(random() % 6);
      count = kind == 0 ? 0 : kind == 1 ? 1 : std::floor(std::pow(10.0, unit(random) * 3 * kind));
    }
    w[0] = unit(random), w[1] = w[0] + unit(random), w[2] = w[1] + unit(random);
    switch (random() % 8) {
      case 0:
        w[0] = 0;
        break;
      case 1:
        w[1] = w[0];
        break;
      case 2:
        w[2] = w[1];
        break;
      case 3:
        w[1] = w[0] * (1 + 1e-12);
        break;
    }
    const double scale = std::pow(10.0, 12 * unit(random) - 6);
    for (double& window : w) window *= scale;
    const int count_misses = int(random() % 2);
    dorvel_estimate_result r;
    if (dorvel_estimate_fit(c[0], c[1], c[2], c[3], w[0], w[1], w[2], count_misses, &r) !=
        DORVEL_OK) {
      continue;
    }
    ++estimated;
    SCOPED_TRACE(testing::Message()
                 << c[0] << "/" << c[1] << "/" << c[2] << "/" << c[3] << " on " << w[0] << "/"
                 << w[1] << "/" << w[2] << " misses " << count_misses);
    EXPECT_LE(r.low, r.deviation);
    EXPECT_LE(r.deviation, r.high);
    if (r.core_status == DORVEL_OK) {
      EXPECT_LE(r.core_low, r.core);
      EXPECT_LE(r.core, r.core_high);
    }
    if (r.fit_df > 0) {
      EXPECT_GE(r.fit_statistic, 0);
      EXPECT_GE(r.fit_p, 0);
      EXPECT_LE(r.fit_p, 1);
    }
  }
  EXPECT_GT(estimated, 10000);
}

TEST(EstimateSearch, NeedsAHitOrCountedMisses) {
  const PlayTerm misses{{0, 0, 0, 5}, 30, 80, 130};
  EstimateRange range;
  EXPECT_EQ(EstimateOver(&misses, 1, false, &range), DORVEL_STATUS_NO_ESTIMATE);
  EXPECT_EQ(EstimateOver(&misses, 0, true, &range), DORVEL_STATUS_NO_ESTIMATE);
  EXPECT_EQ(CoreEstimateOver(&misses, 1, &range), DORVEL_STATUS_NO_ESTIMATE);
}

}  // namespace
}  // namespace estimate_search_test
