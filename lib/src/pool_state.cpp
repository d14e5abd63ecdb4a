#include "pool_state.h"

#include <limits>

#include "dorvel/dorvel.h"
#include "windows.h"

namespace dorvel_internal::library {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

Sums SumsOf(const Counts& counts) {
  Sums sums;
  sums.n300 = static_cast<uint64_t>(counts.n300);
  sums.n100 = static_cast<uint64_t>(counts.n100);
  sums.n50 = static_cast<uint64_t>(counts.n50);
  sums.nmiss = static_cast<uint64_t>(counts.nmiss);
  sums.plays = 1;
  return sums;
}

// -0 and +0 are one window, so that they make one key (by a comparison:
// -0 + 0 is -0 in a caller's downward rounding mode).
double Unsigned(double w) {
  return w == 0 ? 0.0 : w;
}

Windows KeyOf(const Windows& windows) {
  return {Unsigned(windows.w300), Unsigned(windows.w100), Unsigned(windows.w50)};
}

void AddSums(Sums& into, const Sums& from) {
  into.n300 += from.n300;
  into.n100 += from.n100;
  into.n50 += from.n50;
  into.nmiss += from.nmiss;
  into.plays += from.plays;
}

// Whether `from` can come out of `held` and leave a state that plays could
// have made: no count below 0, and at least a circle for each play left.
bool Holds(const Sums& held, const Sums& from) {
  if (from.n300 > held.n300 || from.n100 > held.n100 || from.n50 > held.n50 ||
      from.nmiss > held.nmiss || from.plays > held.plays) {
    return false;
  }
  const uint64_t plays_left = held.plays - from.plays;
  const uint64_t circles_left = held.Circles() - from.Circles();
  return plays_left == 0 ? circles_left == 0 : circles_left >= plays_left;
}

}  // namespace

int32_t PlayStatus(const Counts& counts, const Windows& windows) {
  double circles;
  if (const int32_t status = CheckCounts(counts, &circles); status != DORVEL_OK) return status;
  return CheckPlayWindows(counts, windows.w300, windows.w100, windows.w50);
}

int32_t PoolState::Add(const Counts& counts, const Windows& windows) {
  const int32_t status = PlayStatus(counts, windows);
  if (status != DORVEL_OK) {
    ++refused_[status];
    return DORVEL_OK;
  }
  const Sums play = SumsOf(counts);
  // Past 2^64 circles the sums would wrap.
  if (play.Circles() > kMax - circles_) return DORVEL_STATUS_COUNTS_TOO_MANY;
  AddSums(entries_[KeyOf(windows)], play);
  ++plays_;
  circles_ += play.Circles();
  return DORVEL_OK;
}

int32_t PoolState::Remove(const Counts& counts, const Windows& windows) {
  const int32_t status = PlayStatus(counts, windows);
  if (status == DORVEL_OK) {
    const Sums play = SumsOf(counts);
    const auto entry = entries_.find(KeyOf(windows));
    if (entry != entries_.end() && Holds(entry->second, play)) {
      Sums& sums = entry->second;
      sums.n300 -= play.n300;
      sums.n100 -= play.n100;
      sums.n50 -= play.n50;
      sums.nmiss -= play.nmiss;
      if (--sums.plays == 0) entries_.erase(entry);
      --plays_;
      circles_ -= play.Circles();
      return DORVEL_OK;
    }
    return DORVEL_STATUS_POOL_NOT_ADDED;
  }
  const auto refused = refused_.find(status);
  if (refused == refused_.end()) return DORVEL_STATUS_POOL_NOT_ADDED;
  if (--refused->second == 0) refused_.erase(refused);
  return DORVEL_OK;
}

int32_t PoolState::Merge(const PoolState& from) {
  if (from.circles_ > kMax - circles_ || from.plays_ > kMax - plays_) {
    return DORVEL_STATUS_COUNTS_TOO_MANY;
  }
  for (const auto& [status, count] : from.refused_) {
    const auto held = refused_.find(status);
    if (held != refused_.end() && count > kMax - held->second) {
      return DORVEL_STATUS_COUNTS_TOO_MANY;
    }
  }
  // Merged into a copy, so that a failed allocation leaves this state whole
  // (and a pool merged into itself reads a state that does not move).
  std::map<Windows, Sums> entries = entries_;
  std::map<int32_t, uint64_t> refused = refused_;
  for (const auto& [windows, sums] : from.entries_) AddSums(entries[windows], sums);
  for (const auto& [status, count] : from.refused_) refused[status] += count;
  entries_.swap(entries);
  refused_.swap(refused);
  plays_ += from.plays_;
  circles_ += from.circles_;
  return DORVEL_OK;
}

void PoolState::Assign(std::map<Windows, Sums> entries, std::map<int32_t, uint64_t> refused) {
  entries_ = std::move(entries);
  refused_ = std::move(refused);
  plays_ = circles_ = 0;
  for (const auto& [windows, sums] : entries_) {
    plays_ += sums.plays;
    circles_ += sums.Circles();
  }
}

}  // namespace dorvel_internal::library
