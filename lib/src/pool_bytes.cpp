// Loading checks everything a save guarantees, so that a loaded pool is
// one that adding plays could have made: the entries strictly in order,
// windows a play could have, at least one play and a circle a play in
// each entry, and no total past 64 bits.
#include "pool_bytes.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "dorvel/dorvel.h"

namespace dorvel_internal::library {
namespace {

constexpr unsigned char kMagic[4] = {'D', 'V', 'P', 'L'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kCountMisses = 1;
constexpr size_t kHeaderSize = 16, kEntrySize = 64, kRefusedSize = 12;
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

class Writer {
 public:
  explicit Writer(unsigned char* at) : at_(at) {}
  void Put(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) *at_++ = static_cast<unsigned char>(value >> (8 * i));
  }
  void PutDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(bits, 8);
  }

 private:
  unsigned char* at_;
};

class Reader {
 public:
  explicit Reader(const unsigned char* at) : at_(at) {}
  uint64_t Get(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(*at_++) << (8 * i);
    return value;
  }
  double GetDouble() {
    const uint64_t bits = Get(8);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

 private:
  const unsigned char* at_;
};

// The statuses that a refused play can have.
bool IsRefusal(uint64_t status) {
  return status == DORVEL_STATUS_COUNTS_NOT_WHOLE || status == DORVEL_STATUS_COUNTS_ALL_ZERO ||
         status == DORVEL_STATUS_COUNTS_TOO_MANY || status == DORVEL_STATUS_WINDOWS_OUT_OF_ORDER;
}

// Windows that some play's counts, pooled under them, could have: a play
// of one circle in each band that the sums use takes them (a band that
// the rules allow only when empty stays empty in the sums), and -0 is
// saved as +0.
bool WindowsPlausible(const Windows& w, const Sums& sums) {
  if (std::signbit(w.w300) || std::signbit(w.w100) || std::signbit(w.w50)) return false;
  const auto one = [](uint64_t count) { return count == 0 ? 0.0 : 1.0; };
  const Counts play{one(sums.n300), one(sums.n100), one(sums.n50), one(sums.nmiss)};
  return PlayStatus(play, w) == DORVEL_OK;
}

bool ReadEntries(Reader& in, uint32_t count, std::map<Windows, Sums>* entries) {
  uint64_t circles = 0, plays = 0;
  for (uint32_t i = 0; i < count; ++i) {
    Windows w;
    w.w300 = in.GetDouble();
    w.w100 = in.GetDouble();
    w.w50 = in.GetDouble();
    Sums sums;
    sums.n300 = in.Get(8);
    sums.n100 = in.Get(8);
    sums.n50 = in.Get(8);
    sums.nmiss = in.Get(8);
    sums.plays = in.Get(8);
    // The entry's circles, without wrapping.
    uint64_t entry_circles = sums.n300;
    for (const uint64_t n : {sums.n100, sums.n50, sums.nmiss}) {
      if (n > kMax - entry_circles) return false;
      entry_circles += n;
    }
    if (sums.plays == 0 || entry_circles < sums.plays) return false;
    if (entry_circles > kMax - circles || sums.plays > kMax - plays) return false;
    circles += entry_circles;
    plays += sums.plays;
    if (!WindowsPlausible(w, sums)) return false;
    if (!entries->empty() && !(entries->rbegin()->first < w)) return false;
    entries->emplace_hint(entries->end(), w, sums);
  }
  return true;
}

bool ReadRefused(Reader& in, uint32_t count, std::map<int32_t, uint64_t>* refused) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t status = in.Get(4);
    const uint64_t plays = in.Get(8);
    if (!IsRefusal(status) || plays == 0) return false;
    if (!refused->empty() && static_cast<uint64_t>(refused->rbegin()->first) >= status) {
      return false;
    }
    refused->emplace_hint(refused->end(), static_cast<int32_t>(status), plays);
  }
  return true;
}

}  // namespace

size_t SavedSize(const PoolState& state) {
  return kHeaderSize + kEntrySize * state.entries().size() + kRefusedSize * state.refused().size();
}

void Save(const PoolState& state, unsigned char* bytes) {
  std::memcpy(bytes, kMagic, sizeof kMagic);
  Writer out(bytes + sizeof kMagic);
  out.Put(kVersion, 2);
  out.Put(state.count_misses() ? kCountMisses : 0, 2);
  out.Put(state.entries().size(), 4);
  out.Put(state.refused().size(), 4);
  for (const auto& [w, sums] : state.entries()) {
    out.PutDouble(w.w300);
    out.PutDouble(w.w100);
    out.PutDouble(w.w50);
    for (const uint64_t n : {sums.n300, sums.n100, sums.n50, sums.nmiss, sums.plays}) {
      out.Put(n, 8);
    }
  }
  for (const auto& [status, plays] : state.refused()) {
    out.Put(static_cast<uint32_t>(status), 4);
    out.Put(plays, 8);
  }
}

int32_t Load(const unsigned char* bytes, size_t size, std::unique_ptr<PoolState>* state) {
  constexpr int32_t kInvalid = DORVEL_STATUS_POOL_STATE_INVALID;
  if (size < kHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return kInvalid;
  Reader in(bytes + sizeof kMagic);
  const uint64_t version = in.Get(2), flags = in.Get(2);
  const uint64_t entry_count = in.Get(4), refused_count = in.Get(4);
  if (version != kVersion || (flags & ~uint64_t{kCountMisses}) != 0) return kInvalid;
  // Both counts are below 2^32, so the size cannot wrap.
  if (size != kHeaderSize + kEntrySize * entry_count + kRefusedSize * refused_count) {
    return kInvalid;
  }
  std::map<Windows, Sums> entries;
  std::map<int32_t, uint64_t> refused;
  if (!ReadEntries(in, static_cast<uint32_t>(entry_count), &entries) ||
      !ReadRefused(in, static_cast<uint32_t>(refused_count), &refused)) {
    return kInvalid;
  }
  auto loaded = std::make_unique<PoolState>((flags & kCountMisses) != 0);
  loaded->Assign(std::move(entries), std::move(refused));
  *state = std::move(loaded);
  return DORVEL_OK;
}

}  // namespace dorvel_internal::library
