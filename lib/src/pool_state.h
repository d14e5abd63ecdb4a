// A pool's bookkeeping: the plays taken to share one deviation, kept as
// summed judgement counts per windows triple (the likelihood of a play is
// linear in its counts for fixed windows), plus the plays refused, by
// status. Counts are whole and add exactly in 64 bits, and the map keeps
// its windows sorted, so that the same plays give the same state whatever
// their order or grouping.
#pragma once

#include <cstdint>
#include <map>

#include "counts.h"

namespace dorvel_internal::library {

struct Windows {
  double w300, w100, w50;
  friend bool operator<(const Windows& a, const Windows& b) {
    if (a.w300 != b.w300) return a.w300 < b.w300;
    if (a.w100 != b.w100) return a.w100 < b.w100;
    return a.w50 < b.w50;
  }
};

// The summed counts of the plays with one windows triple.
struct Sums {
  uint64_t n300 = 0, n100 = 0, n50 = 0, nmiss = 0;
  uint64_t plays = 0;
  uint64_t Circles() const { return n300 + n100 + n50 + nmiss; }
};

// Whether dorvel_estimate takes the play: 0, or the counts' or the
// windows' status that it answers instead.
int32_t PlayStatus(const Counts& counts, const Windows& windows);

class PoolState {
 public:
  explicit PoolState(bool count_misses) : count_misses_(count_misses) {}

  // Pools the play, or remembers it by its status: 0, or
  // DORVEL_STATUS_COUNTS_TOO_MANY where the pool's circles would pass 2^64
  // (the play not taken). May throw std::bad_alloc, leaving the state as
  // it was.
  int32_t Add(const Counts& counts, const Windows& windows);
  // 0, or DORVEL_STATUS_POOL_NOT_ADDED (the state unchanged).
  int32_t Remove(const Counts& counts, const Windows& windows);
  // 0, or DORVEL_STATUS_COUNTS_TOO_MANY where a total would pass 2^64
  // (the state unchanged). May throw std::bad_alloc, as Add.
  int32_t Merge(const PoolState& from);

  bool count_misses() const { return count_misses_; }
  const std::map<Windows, Sums>& entries() const { return entries_; }
  const std::map<int32_t, uint64_t>& refused() const { return refused_; }
  uint64_t plays() const { return plays_; }
  uint64_t circles() const { return circles_; }

  // Sets the state from parts checked by whoever read them (the loader):
  // entries whose sums are consistent and whose totals fit in 64 bits.
  void Assign(std::map<Windows, Sums> entries, std::map<int32_t, uint64_t> refused);

 private:
  bool count_misses_;
  std::map<Windows, Sums> entries_;
  std::map<int32_t, uint64_t> refused_;
  uint64_t plays_ = 0, circles_ = 0;
};

}  // namespace dorvel_internal::library
