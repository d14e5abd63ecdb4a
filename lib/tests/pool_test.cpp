// The pool: its state depends on the plays alone (not their order, their
// split into pools or the merges), plays come out as they went in, saved
// states load back and nothing else does, and the pooled estimate is the
// single play's for one play.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "dorvel/dorvel.h"

namespace pool_test {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct Play {
  double n300, n100, n50, nmiss, w300, w100, w50;
};

struct PoolDeleter {
  void operator()(dorvel_pool* pool) const { dorvel_pool_free(pool); }
};
using Pool = std::unique_ptr<dorvel_pool, PoolDeleter>;

Pool NewPool(bool count_misses) {
  dorvel_pool* pool = nullptr;
  EXPECT_EQ(dorvel_pool_new(count_misses, &pool), DORVEL_OK);
  return Pool(pool);
}

int32_t Add(dorvel_pool* pool, const Play& p) {
  return dorvel_pool_add(pool, p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50);
}

int32_t Remove(dorvel_pool* pool, const Play& p) {
  return dorvel_pool_remove(pool, p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50);
}

std::vector<unsigned char> Saved(const dorvel_pool* pool) {
  size_t size = 0;
  EXPECT_EQ(dorvel_pool_save(pool, nullptr, 0, &size), DORVEL_STATUS_BAD_ARGUMENTS);
  std::vector<unsigned char> bytes(size);
  EXPECT_EQ(dorvel_pool_save(pool, bytes.data(), bytes.size(), &size), DORVEL_OK);
  return bytes;
}

Pool Loaded(const std::vector<unsigned char>& bytes) {
  dorvel_pool* pool = nullptr;
  EXPECT_EQ(dorvel_pool_load(bytes.data(), bytes.size(), &pool), DORVEL_OK);
  return Pool(pool);
}

// The estimate's fields as bits, and its status, for exact comparisons.
std::vector<uint64_t> EstimateBits(const dorvel_pool* pool) {
  dorvel_pool_result r{};
  const int32_t status = dorvel_pool_estimate(pool, &r);
  std::vector<uint64_t> bits = {static_cast<uint64_t>(status),
                                static_cast<uint64_t>(r.core_status)};
  for (const double v :
       {r.deviation, r.low, r.high, r.core, r.core_low, r.core_high, r.plays, r.circles}) {
    bits.push_back(std::bit_cast<uint64_t>(v));
  }
  return bits;
}

// Plays of a few players' worth: windows of overall difficulties 5 to 10
// in tenths (so that many plays share windows), and now and then a play
// that the estimate refuses.
std::vector<Play> RandomPlays(int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> od(50, 100), extra(0, 60), refused(0, 40);
  std::vector<Play> plays;
  for (int i = 0; i < count; ++i) {
    const double d = od(rng) / 10.0;
    Play p{static_cast<double>(300 + extra(rng) * 10),
           static_cast<double>(extra(rng)),
           static_cast<double>(extra(rng) / 10),
           static_cast<double>(extra(rng) / 12),
           80 - 6 * d,
           140 - 8 * d,
           200 - 10 * d};
    switch (refused(rng)) {
      case 0:
        p.n100 = 2.5;
        break;  // not whole
      case 1:
        p.w300 = p.w50 + 1;
        break;  // windows out of order
      case 2:
        p.n300 = p.n100 = p.n50 = p.nmiss = 0;
        break;  // all zero
      default:
        break;
    }
    plays.push_back(p);
  }
  return plays;
}

// Adds the plays to pools of random sizes, saves and loads some of them
// on the way, and merges them in a random tree.
Pool PooledInPieces(std::vector<Play> plays, bool count_misses, std::mt19937& rng) {
  std::shuffle(plays.begin(), plays.end(), rng);
  std::vector<Pool> pieces;
  std::uniform_int_distribution<int> cut(0, 9);
  pieces.push_back(NewPool(count_misses));
  for (const Play& p : plays) {
    if (cut(rng) == 0) pieces.push_back(NewPool(count_misses));
    EXPECT_EQ(Add(pieces.back().get(), p), DORVEL_OK);
  }
  while (pieces.size() > 1) {
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    const size_t a = pick(rng);
    size_t b = pick(rng);
    if (a == b) continue;
    if (cut(rng) < 3) pieces[b] = Loaded(Saved(pieces[b].get()));
    EXPECT_EQ(dorvel_pool_merge(pieces[a].get(), pieces[b].get()), DORVEL_OK);
    pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(b));
  }
  return std::move(pieces.front());
}

TEST(Pool, StateAndEstimateDependOnThePlaysAlone) {
  const std::vector<Play> plays = RandomPlays(400, 7);
  std::mt19937 rng(11);
  for (const bool misses : {false, true}) {
    const Pool one = NewPool(misses);
    for (const Play& p : plays) ASSERT_EQ(Add(one.get(), p), DORVEL_OK);
    const std::vector<unsigned char> want = Saved(one.get());
    // Without the refused plays, so that there is an estimate to compare.
    std::vector<Play> taken;
    const Pool accepted = NewPool(misses);
    for (const Play& p : plays) {
      double d, low, high;
      if (dorvel_estimate(p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50, misses, &d, &low,
                          &high) == DORVEL_OK) {
        taken.push_back(p);
        ASSERT_EQ(Add(accepted.get(), p), DORVEL_OK);
      }
    }
    const std::vector<uint64_t> estimate = EstimateBits(accepted.get());
    ASSERT_EQ(estimate[0], 0u);
    for (int trial = 0; trial < 12; ++trial) {
      const Pool pieces = PooledInPieces(plays, misses, rng);
      EXPECT_EQ(Saved(pieces.get()), want) << "trial " << trial;
      EXPECT_EQ(EstimateBits(PooledInPieces(taken, misses, rng).get()), estimate) << trial;
    }
  }
}

TEST(Pool, OnePlayGivesTheSinglePlaysEstimate) {
  const Play plays[] = {
      {950, 40, 5, 5, 30, 80, 130}, {900, 80, 15, 5, 30, 80, 130},  {500, 0, 0, 0, 30, 80, 130},
      {0, 0, 0, 12, 30, 80, 130},   {1e12, 0, 0, 1, 14, 52, 90},    {300, 20, 0, 0, 20, 50, 50},
      {0, 30, 2, 1, 0, 60, 100},    {3, 1, 1, 1, 19.5, 59.5, 99.5},
  };
  for (const Play& p : plays) {
    for (const bool misses : {false, true}) {
      double d = 0, low = 0, high = 0;
      const int32_t status = dorvel_estimate(p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50,
                                             misses, &d, &low, &high);
      const Pool pool = NewPool(misses);
      ASSERT_EQ(Add(pool.get(), p), DORVEL_OK);
      dorvel_pool_result r{};
      ASSERT_EQ(dorvel_pool_estimate(pool.get(), &r), status) << p.n300 << " " << misses;
      if (status != DORVEL_OK) continue;
      EXPECT_EQ(std::bit_cast<uint64_t>(r.deviation), std::bit_cast<uint64_t>(d)) << p.n300;
      EXPECT_EQ(std::bit_cast<uint64_t>(r.low), std::bit_cast<uint64_t>(low)) << p.n300;
      EXPECT_EQ(std::bit_cast<uint64_t>(r.high), std::bit_cast<uint64_t>(high)) << p.n300;
      dorvel_estimate_result fit{};
      if (dorvel_estimate_fit(p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50, misses,
                              &fit) == DORVEL_OK) {
        EXPECT_EQ(r.core_status, fit.core_status) << p.n300;
        if (fit.core_status == DORVEL_OK) {
          EXPECT_EQ(std::bit_cast<uint64_t>(r.core), std::bit_cast<uint64_t>(fit.core));
          EXPECT_EQ(std::bit_cast<uint64_t>(r.core_low), std::bit_cast<uint64_t>(fit.core_low));
          EXPECT_EQ(std::bit_cast<uint64_t>(r.core_high), std::bit_cast<uint64_t>(fit.core_high));
        }
      }
    }
  }
}

// Plays on other windows pull the estimate between theirs, and more plays
// narrow the range.
TEST(Pool, PlaysOnOtherWindowsPoolBetweenTheirEstimates) {
  const Play a{950, 40, 5, 5, 30, 80, 130}, b{900, 80, 15, 5, 20, 50, 90};
  double da, la, ha, db, lb, hb;
  ASSERT_EQ(
      dorvel_estimate(a.n300, a.n100, a.n50, a.nmiss, a.w300, a.w100, a.w50, 0, &da, &la, &ha),
      DORVEL_OK);
  ASSERT_EQ(
      dorvel_estimate(b.n300, b.n100, b.n50, b.nmiss, b.w300, b.w100, b.w50, 0, &db, &lb, &hb),
      DORVEL_OK);
  const Pool pool = NewPool(false);
  ASSERT_EQ(Add(pool.get(), a), DORVEL_OK);
  ASSERT_EQ(Add(pool.get(), b), DORVEL_OK);
  dorvel_pool_result r{};
  ASSERT_EQ(dorvel_pool_estimate(pool.get(), &r), DORVEL_OK);
  EXPECT_GT(r.deviation, std::fmin(da, db));
  EXPECT_LT(r.deviation, std::fmax(da, db));
  EXPECT_LT(r.high - r.low, std::fmin(ha - la, hb - lb));
  EXPECT_EQ(r.plays, 2);
  EXPECT_EQ(r.circles, 2000);
}

// The reference: the sum of each play's own log-likelihood over the
// deviation s, in long double (a judgement's probability a difference of
// erf below an argument of 1, of erfc above it), its top and range by
// bisection: the plays one by one, not their summed counts.
long double Between(long double inner, long double outer) {
  return inner < 1 ? erfl(outer) - erfl(inner) : erfcl(inner) - erfcl(outer);
}

long double SumOfLogLikelihoods(const std::vector<Play>& plays, bool misses, long double s) {
  long double sum = 0;
  for (const Play& p : plays) {
    const long double a300 = p.w300 / (s * sqrtl(2)), a100 = p.w100 / (s * sqrtl(2)),
                      a50 = p.w50 / (s * sqrtl(2));
    const long double hits = misses ? 1 : Between(0, a50);
    if (p.n300 > 0) sum += p.n300 * logl(Between(0, a300) / hits);
    if (p.n100 > 0) sum += p.n100 * logl(Between(a300, a100) / hits);
    if (p.n50 > 0) sum += p.n50 * logl(Between(a100, a50) / hits);
    if (misses && p.nmiss > 0) sum += p.nmiss * logl(erfcl(a50));
  }
  return sum;
}

TEST(Pool, EstimateIsTheTopOfTheSumOfThePlaysLikelihoods) {
  const std::vector<std::vector<Play>> pools = {
      {{950, 40, 5, 5, 30, 80, 130}, {900, 80, 15, 5, 20, 50, 90}},
      {{480, 15, 3, 2, 20, 50, 90},
       {610, 30, 2, 1, 19.5, 49.5, 89.5},
       {0, 0, 0, 3, 30, 80, 130},
       {700, 20, 1, 0, 32, 84, 136},
       {300, 25, 0, 0, 20, 50, 50}},
      RandomPlays(30, 4),
  };
  for (const bool misses : {false, true}) {
    for (const std::vector<Play>& all : pools) {
      std::vector<Play> plays;
      const Pool pool = NewPool(misses);
      for (const Play& p : all) {
        double d, low, high;
        if (dorvel_estimate(p.n300, p.n100, p.n50, p.nmiss, p.w300, p.w100, p.w50, misses, &d, &low,
                            &high) != DORVEL_OK) {
          continue;
        }
        plays.push_back(p);
        ASSERT_EQ(Add(pool.get(), p), DORVEL_OK);
      }
      dorvel_pool_result r{};
      ASSERT_EQ(dorvel_pool_estimate(pool.get(), &r), DORVEL_OK);
      const auto at = [&](long double s) { return SumOfLogLikelihoods(plays, misses, s); };
      long double lo = 1, hi = 200;
      for (int step = 0; step < 200; ++step) {
        const long double mid = (lo + hi) / 2, h = mid * 1e-7L;
        (at(mid + h) > at(mid - h) ? lo : hi) = mid;
      }
      const long double top = (lo + hi) / 2, level = at(top) - 6.6348966010212145L / 2;
      const auto crossing = [&](long double inside, long double outside) {
        for (int step = 0; step < 200; ++step) {
          const long double mid = (inside + outside) / 2;
          (at(mid) >= level ? inside : outside) = mid;
        }
        return static_cast<double>(inside);
      };
      SCOPED_TRACE(testing::Message() << plays.size() << " plays" << (misses ? ", misses" : ""));
      EXPECT_NEAR(r.deviation, static_cast<double>(top), 1e-9 * r.deviation);
      EXPECT_NEAR(r.low, crossing(top, 1), 1e-9 * r.low);
      EXPECT_NEAR(r.high, crossing(top, 200), 1e-9 * r.high);
    }
  }
}

TEST(Pool, PlaysComeOutAsTheyWentIn) {
  const std::vector<Play> plays = RandomPlays(200, 3);
  const Pool pool = NewPool(false);
  const std::vector<unsigned char> empty = Saved(pool.get());
  const Pool half = NewPool(false);
  for (size_t i = 0; i < plays.size(); ++i) {
    ASSERT_EQ(Add(pool.get(), plays[i]), DORVEL_OK);
    if (i % 2 == 1) {
      ASSERT_EQ(Add(half.get(), plays[i]), DORVEL_OK);
    }
  }
  for (size_t i = 0; i < plays.size(); i += 2) ASSERT_EQ(Remove(pool.get(), plays[i]), DORVEL_OK);
  EXPECT_EQ(Saved(pool.get()), Saved(half.get()));
  for (size_t i = 1; i < plays.size(); i += 2) ASSERT_EQ(Remove(pool.get(), plays[i]), DORVEL_OK);
  EXPECT_EQ(Saved(pool.get()), empty);
}

// The pool knows its plays by their sums: a play comes out where its
// windows hold at least its counts and what is left could be the rest.
TEST(Pool, RemovingAPlayThatIsNotThereChangesNothing) {
  const Play held{900, 80, 15, 5, 30, 80, 130};
  const Play once{10, 0, 0, 0, 20, 50, 90};
  const Play others[] = {
      {901, 80, 15, 5, 30, 80, 130},  // more 300s than the pool holds
      {900, 80, 15, 5, 30, 80, 131},  // windows it has no play of
      {0, 0, 0, 0, 30, 80, 130},      // refused (all 0): none remembered
      {900, 80, 15, 5, 80, 30, 130},  // refused (windows): none remembered
      {9, 0, 0, 0, 20, 50, 90},       // the last play, but a circle would stay
  };
  const Pool pool = NewPool(false);
  ASSERT_EQ(Add(pool.get(), held), DORVEL_OK);
  ASSERT_EQ(Add(pool.get(), once), DORVEL_OK);
  const std::vector<unsigned char> before = Saved(pool.get());
  for (const Play& p : others) {
    EXPECT_EQ(Remove(pool.get(), p), DORVEL_STATUS_POOL_NOT_ADDED) << p.n300 << " " << p.w50;
    EXPECT_EQ(Saved(pool.get()), before);
  }
  // A refused play comes out by its status; -0 windows are the +0 ones.
  ASSERT_EQ(Add(pool.get(), {1, 2.5, 0, 0, 30, 80, 130}), DORVEL_OK);
  EXPECT_EQ(Remove(pool.get(), {1, 0.5, 0, 0, 30, 80, 130}), DORVEL_OK);
  EXPECT_EQ(Saved(pool.get()), before);
  const Pool signed_zero = NewPool(true);
  ASSERT_EQ(Add(signed_zero.get(), {0, 5, 0, 0, -0.0, 80, 130}), DORVEL_OK);
  EXPECT_EQ(Remove(signed_zero.get(), {0, 5, 0, 0, 0.0, 80, 130}), DORVEL_OK);
}

// Whatever the caller's rounding mode, -0 and +0 windows are one entry, and
// the estimate is the one of round to nearest.
TEST(Pool, SignedZeroWindowsAreOneEntryInAnyRoundingMode) {
  const Pool nearest = NewPool(false);
  ASSERT_EQ(Add(nearest.get(), {0, 30, 2, 1, 0, 60, 100}), DORVEL_OK);
  ASSERT_EQ(Add(nearest.get(), {0, 20, 1, 0, 0, 60, 100}), DORVEL_OK);
  const std::vector<uint64_t> want = EstimateBits(nearest.get());
  const Pool downward = NewPool(false);
  std::fesetround(FE_DOWNWARD);
  const int32_t first = Add(downward.get(), {0, 30, 2, 1, -0.0, 60, 100});
  const int32_t second = Add(downward.get(), {0, 20, 1, 0, 0.0, 60, 100});
  const std::vector<uint64_t> got = EstimateBits(downward.get());
  std::fesetround(FE_TONEAREST);
  ASSERT_EQ(first, DORVEL_OK);
  ASSERT_EQ(second, DORVEL_OK);
  EXPECT_EQ(Saved(downward.get()), Saved(nearest.get()));
  EXPECT_EQ(got, want);
}

TEST(Pool, EstimateStatuses) {
  struct Case {
    std::vector<Play> plays;
    bool count_misses;
    int32_t status;
    double plays_pooled, circles;
  };
  const double most = DORVEL_MAX_COUNTED_CIRCLES;
  const Case cases[] = {
      {{}, false, DORVEL_STATUS_COUNTS_ALL_ZERO, 0, 0},
      {{{0, 0, 0, 5, 30, 80, 130}, {0, 0, 0, 2, 20, 50, 90}},
       false,
       DORVEL_STATUS_NO_ESTIMATE,
       2,
       7},
      // The smallest status of the plays refused, whatever else is held.
      {{{950, 40, 5, 5, 30, 80, 130}, {0, 0, 0, 0, 30, 80, 130}, {1, kNan, 0, 0, 30, 80, 130}},
       false,
       DORVEL_STATUS_COUNTS_NOT_WHOLE,
       1,
       1000},
      {{{950, 40, 5, 5, 130, 80, 30}}, true, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER, 0, 0},
      {{{950, 40, 5, 5, 30, 80, kInf}}, true, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER, 0, 0},
      // Each play within the exact range, the pool past it.
      {{{most, 0, 0, 0, 30, 80, 130}, {0, 1, 0, 0, 20, 50, 90}},
       false,
       DORVEL_STATUS_COUNTS_TOO_MANY,
       2,
       most + 1},
  };
  for (const Case& c : cases) {
    const Pool pool = NewPool(c.count_misses);
    for (const Play& p : c.plays) ASSERT_EQ(Add(pool.get(), p), DORVEL_OK);
    dorvel_pool_result result{};
    EXPECT_EQ(dorvel_pool_estimate(pool.get(), &result), c.status) << c.plays.size();
    EXPECT_EQ(result.plays, c.plays_pooled);
    EXPECT_EQ(result.circles, c.circles);
  }
}

// 2^64 circles is the most the sums hold: a play past it is not taken.
TEST(Pool, APlayPastTwoToThe64CirclesIsNotTaken) {
  const double most = DORVEL_MAX_COUNTED_CIRCLES;
  const Pool pool = NewPool(false);
  int added = 0;
  while (Add(pool.get(), {most, 0, 0, 0, 30, 80, 130}) == DORVEL_OK) ++added;
  EXPECT_EQ(added, 12288);  // 2^64 / 1501199875790165, rounded down
  const std::vector<unsigned char> full = Saved(pool.get());
  EXPECT_EQ(Add(pool.get(), {most, 0, 0, 0, 30, 80, 130}), DORVEL_STATUS_COUNTS_TOO_MANY);
  EXPECT_EQ(Saved(pool.get()), full);
  dorvel_pool_result r{};
  EXPECT_EQ(dorvel_pool_estimate(pool.get(), &r), DORVEL_STATUS_COUNTS_TOO_MANY);
  EXPECT_EQ(dorvel_pool_merge(pool.get(), pool.get()), DORVEL_STATUS_COUNTS_TOO_MANY);
  EXPECT_EQ(Saved(pool.get()), full);
}

TEST(Pool, MergeNeedsTheSameTreatmentOfMisses) {
  const Pool hits = NewPool(false), misses = NewPool(true);
  EXPECT_EQ(dorvel_pool_merge(hits.get(), misses.get()), DORVEL_STATUS_BAD_ARGUMENTS);
  ASSERT_EQ(Add(hits.get(), {950, 40, 5, 5, 30, 80, 130}), DORVEL_OK);
  // Into itself: every play twice.
  const Pool twice = NewPool(false);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Add(twice.get(), {950, 40, 5, 5, 30, 80, 130}), DORVEL_OK);
  EXPECT_EQ(dorvel_pool_merge(hits.get(), hits.get()), DORVEL_OK);
  EXPECT_EQ(Saved(hits.get()), Saved(twice.get()));
}

TEST(Pool, ColumnsAddAsRowsDo) {
  const double n300[] = {950, 900, 0, 1000}, n100[] = {40, 80, 0, 0}, n50[] = {5, 15, 0, 0};
  const double nmiss[] = {5, 5, 3, 0}, w300 = 30, w100 = 80;
  const double w50[] = {130, -1, 125, -1, 0, -1, 135, -1};
  const Pool by_columns = NewPool(true), by_rows = NewPool(true);
  int32_t status[4];
  // w300 and w100 broadcast, w50 every other element (a refused row among them).
  EXPECT_EQ(dorvel_pool_add_columns(by_columns.get(), 4, {n300, 1}, {n100, 1}, {n50, 1}, {nmiss, 1},
                                    {&w300, 0}, {&w100, 0}, {w50, 2}, status),
            0u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(status[i], DORVEL_OK);
    ASSERT_EQ(Add(by_rows.get(), {n300[i], n100[i], n50[i], nmiss[i], w300, w100, w50[2 * i]}),
              DORVEL_OK);
  }
  EXPECT_EQ(Saved(by_columns.get()), Saved(by_rows.get()));
  EXPECT_EQ(dorvel_pool_add_columns(by_columns.get(), 2, {n300, 1}, {n100, 1}, {nullptr, 1},
                                    {nmiss, 1}, {&w300, 0}, {&w100, 0}, {w50, 1}, status),
            2u);
  EXPECT_EQ(status[1], DORVEL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(Saved(by_columns.get()), Saved(by_rows.get()));
}

// A saved state of two entries and a refused play, to corrupt.
std::vector<unsigned char> SampleState() {
  const Pool pool = NewPool(true);
  Add(pool.get(), {950, 40, 5, 5, 30, 80, 130});
  Add(pool.get(), {900, 80, 15, 5, 20, 50, 90});
  Add(pool.get(), {1, 0.5, 0, 0, 30, 80, 130});
  return Saved(pool.get());
}

void PutU64(std::vector<unsigned char>& bytes, size_t at, uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutDouble(std::vector<unsigned char>& bytes, size_t at, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutU64(bytes, at, bits);
}

// A state the fuzzer found: the core likelihood's top has an infinite
// curvature there, which made the range's first stride 0, and the search
// for the range's end never moved.
TEST(Pool, TheRangeEndsWhereTheTopsCurvatureIsInfinite) {
  const unsigned char state[] = {
      0x44, 0x56, 0x50, 0x4c, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x4e, 0x00, 0x40, 0x01, 0x02, 0x00, 0x00,
      0x00, 0x4e, 0x00, 0x40, 0x01, 0x00, 0x40, 0x00, 0x00, 0x4e, 0x00, 0x63, 0x60, 0x77,
      0x00, 0x00, 0x70, 0x60, 0x00, 0x00, 0x00, 0x40, 0x60, 0x40, 0x66, 0x21, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x50, 0x4c, 0x01, 0x00, 0x00, 0x00, 0x00};
  dorvel_pool* raw = nullptr;
  ASSERT_EQ(dorvel_pool_load(state, sizeof state, &raw), DORVEL_OK);
  const std::unique_ptr<dorvel_pool, PoolDeleter> pool(raw);
  dorvel_pool_result result;
  ASSERT_EQ(dorvel_pool_estimate(pool.get(), &result), DORVEL_OK);
  EXPECT_LE(result.low, result.deviation);
  EXPECT_LE(result.deviation, result.high);
}

TEST(Pool, SavedStatesLoadBackAndNothingElseDoes) {
  const std::vector<unsigned char> good = SampleState();
  ASSERT_EQ(good.size(), 16u + 2 * 64 + 12);
  EXPECT_EQ(Saved(Loaded(good).get()), good);
  // Offsets: header 16; entry i at 16 + 64 i (windows at +0, +8, +16,
  // counts at +24 ... +48, plays at +56); the refused play at 144.
  struct Corrupt {
    const char* what;
    void (*spoil)(std::vector<unsigned char>&);
  };
  const Corrupt cases[] = {
      {"magic", [](auto& b) { b[0] = 'X'; }},
      {"version", [](auto& b) { b[4] = 2; }},
      {"unknown flag", [](auto& b) { b[6] |= 2; }},
      {"one byte short", [](auto& b) { b.pop_back(); }},
      {"one byte more", [](auto& b) { b.push_back(0); }},
      {"entries miscounted", [](auto& b) { b[8] = 3; }},
      {"entries out of order",
       [](auto& b) { PutDouble(b, 16, 30), PutDouble(b, 24, 80), PutDouble(b, 32, 131); }},
      {"entries equal",
       [](auto& b) { PutDouble(b, 80, 20), PutDouble(b, 88, 50), PutDouble(b, 96, 90); }},
      {"windows out of order", [](auto& b) { PutDouble(b, 16 + 8, 10); }},
      {"a NaN window", [](auto& b) { PutDouble(b, 80 + 16, kNan); }},
      {"a -0 window", [](auto& b) { PutDouble(b, 16, -0.0); }},
      {"no plays", [](auto& b) { PutU64(b, 16 + 56, 0); }},
      {"fewer circles than plays", [](auto& b) { PutU64(b, 16 + 56, 1001); }},
      {"circles past 2^64", [](auto& b) { PutU64(b, 16 + 24, ~uint64_t{0}); }},
      {"total past 2^64",
       [](auto& b) {
         PutU64(b, 16 + 24, ~uint64_t{0} - 100), PutU64(b, 80 + 24, ~uint64_t{0} - 200);
       }},
      {"refused status unknown", [](auto& b) { b[144] = 28; }},
      {"refused without plays", [](auto& b) { PutU64(b, 148, 0); }},
  };
  for (const Corrupt& c : cases) {
    std::vector<unsigned char> bytes = good;
    c.spoil(bytes);
    dorvel_pool* pool = nullptr;
    EXPECT_EQ(dorvel_pool_load(bytes.data(), bytes.size(), &pool), DORVEL_STATUS_POOL_STATE_INVALID)
        << c.what;
    EXPECT_EQ(pool, nullptr) << c.what;
  }
  dorvel_pool* pool = nullptr;
  EXPECT_EQ(dorvel_pool_load(nullptr, 0, &pool), DORVEL_STATUS_POOL_STATE_INVALID);
}

}  // namespace
}  // namespace pool_test
