// ExtractParts: selection of parts of a tensor, level by level.
//
// Selector i works on level i of the source. Kind 1 points at a cell holding an
// integer rank-1 tensor of positions, and the level keeps one part per
// position; kind 0 points at one int64 position, and the level is dropped.
// Levels after the last selector are taken whole, so every selected part is a
// contiguous run of the source's elements.
#include <algorithm>
#include <cstring>

#include "internal.h"

namespace dorvel_internal::runtime {
namespace {

enum : int32_t { kKindSingle = 0, kKindList = 1 };

// One selected level: the positions it takes (already checked) and the
// distance, in elements, between its parts in the source.
struct Level {
  const int64_t* positions;
  int64_t count;  // 1 for a single position
  int64_t extent;
  int64_t stride;
  // A single position is read once, here: the caller's int64 may lie in
  // storage that the result overwrites.
  int64_t single;
};

// Per-level working storage: on the stack for usual ranks, else allocated.
template <typename T>
class LevelBuffer {
 public:
  explicit LevelBuffer(int64_t n) {
    if (n > kInline) {
      if (static_cast<uint64_t>(n) <= SIZE_MAX / sizeof(T)) {
        heap_ = static_cast<T*>(Allocate(static_cast<std::size_t>(n) * sizeof(T)));
      }
      data_ = heap_;
    }
  }
  ~LevelBuffer() { Release(heap_); }
  LevelBuffer(const LevelBuffer&) = delete;
  LevelBuffer& operator=(const LevelBuffer&) = delete;

  T* get() const { return data_; }  // NULL when memory ran out

 private:
  static constexpr int64_t kInline = 8;
  T inline_[kInline];
  T* heap_ = nullptr;
  T* data_ = inline_;
};

bool InRange(int64_t position, int64_t extent) {
  return (position >= 1 && position <= extent) || (position <= -1 && position >= -extent);
}

// Offset from 0 of a checked position.
int64_t OffsetOf(int64_t position, int64_t extent) {
  return position > 0 ? position - 1 : extent + position;
}

bool IsTensor(MTensor t) {
  return t != nullptr && IsElementType(t->type) && t->rank >= 0 &&
         (t->rank == 0 || t->dims != nullptr) && (t->count == 0 || t->data != nullptr);
}

bool IsPositionList(MTensor t) {
  return t != nullptr && t->type == kTypeInteger && t->rank == 1 && t->dims != nullptr &&
         t->count == t->dims[0] && t->count >= 0 && (t->count == 0 || t->data != nullptr);
}

// Checks selector i against level i of the source and records it.
bool ReadSelector(MTensor source, int64_t i, int32_t kind, void* selector, Level* level) {
  if (selector == nullptr) return false;
  level->extent = source->dims[i];
  if (kind == kKindSingle) {
    level->single = *static_cast<const int64_t*>(selector);
    level->positions = &level->single;
    level->count = 1;
  } else if (kind == kKindList) {
    const MTensor list = *static_cast<MTensorCell*>(selector);
    if (!IsPositionList(list)) return false;
    level->positions = static_cast<const int64_t*>(list->data);
    level->count = list->count;
  } else {
    return false;
  }
  for (int64_t j = 0; j < level->count; ++j) {
    if (!InRange(level->positions[j], level->extent)) return false;
  }
  return true;
}

// Copies the selection into `target`, whose shape is already right. The
// levels are walked like an odometer, the last one fastest; each step copies
// one run of `run` elements.
void CopySelection(MTensor source, const Level* levels, int64_t n, int64_t run, MTensor target,
                   int64_t* counters) {
  const std::size_t element = ElementSize(source->type);
  const std::size_t run_bytes = static_cast<std::size_t>(run) * element;
  const char* from = static_cast<const char*>(source->data);
  char* to = static_cast<char*>(target->data);
  for (int64_t i = 0; i < n; ++i) counters[i] = 0;
  for (;;) {
    int64_t offset = 0;
    for (int64_t i = 0; i < n; ++i) {
      const Level& level = levels[i];
      offset += OffsetOf(level.positions[counters[i]], level.extent) * level.stride;
    }
    std::memcpy(to, from + static_cast<std::size_t>(offset) * element, run_bytes);
    to += run_bytes;
    int64_t i = n - 1;
    while (i >= 0 && ++counters[i] == levels[i].count) counters[i--] = 0;
    if (i < 0) return;
  }
}

// Copies the elements at the checked positions, each kElementBytes long.
template <std::size_t kElementBytes>
void Gather(const char* from, int64_t extent, const int64_t* positions, int64_t count, char* to) {
  for (int64_t j = 0; j < count; ++j) {
    std::memcpy(to + static_cast<std::size_t>(j) * kElementBytes,
                from + static_cast<std::size_t>(OffsetOf(positions[j], extent)) * kElementBytes,
                kElementBytes);
  }
}

// A list of positions picked from a rank-1 tensor into a cell that holds
// neither the source nor the list: the general path's checks and result,
// without its per-level bookkeeping. Solvers rank short lists this way in
// their inner loops.
int32_t ExtractFromVector(MTensorCell* result, MTensor source, MTensor list) {
  const int64_t extent = source->dims[0];
  const auto* positions = static_cast<const int64_t*>(list->data);
  const int64_t count = list->count;
  for (int64_t j = 0; j < count; ++j) {
    if (!InRange(positions[j], extent)) return kStatusPositionOutOfRange;
  }
  const int32_t status = EnsureTensor(result, source->type, 1, &count, kStatusOutOfMemory);
  if (status != kStatusSuccess) return status;
  const char* from = static_cast<const char*>(source->data);
  char* to = static_cast<char*>((*result)->data);
  if (source->type == kTypeComplex) {
    Gather<2 * sizeof(double)>(from, extent, positions, count, to);
  } else {
    Gather<sizeof(int64_t)>(from, extent, positions, count, to);
  }
  return kStatusSuccess;
}

// Any selection.
int32_t ExtractSelection(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                         void** selectors) {
  if (result == nullptr || !IsTensor(source) || n < 0 || n > source->rank ||
      (n > 0 && (kinds == nullptr || selectors == nullptr))) {
    return kStatusPositionOutOfRange;
  }
  const int64_t rank = source->rank;

  // Everything is checked before the result cell is touched.
  LevelBuffer<Level> level_buffer(n);
  LevelBuffer<int64_t> extent_buffer(rank);
  LevelBuffer<int64_t> counter_buffer(n);
  Level* levels = level_buffer.get();
  int64_t* extents = extent_buffer.get();
  int64_t* counters = counter_buffer.get();
  if (levels == nullptr || extents == nullptr || counters == nullptr) return kStatusOutOfMemory;

  int64_t result_rank = 0;
  bool aliased = *result == source;
  for (int64_t i = 0; i < n; ++i) {
    if (!ReadSelector(source, i, kinds[i], selectors[i], &levels[i]))
      return kStatusPositionOutOfRange;
    if (kinds[i] == kKindList) {
      extents[result_rank++] = levels[i].count;
      aliased = aliased || *result == *static_cast<MTensorCell*>(selectors[i]);
    }
  }
  for (int64_t i = n; i < rank; ++i) extents[result_rank++] = source->dims[i];

  // Writing into a tensor that is also read from would spoil the reads, so
  // such a result is built apart and swapped in at the end.
  MTensorCell fresh = nullptr;
  MTensorCell* target = aliased ? &fresh : result;
  const int32_t status =
      EnsureTensor(target, source->type, result_rank, extents, kStatusOutOfMemory);
  if (status != kStatusSuccess) return status;

  // With no source elements every selection is empty (a zero extent is
  // either selected from, which no position can, or kept).
  if ((*target)->count > 0) {
    int64_t run = 1;
    for (int64_t i = rank - 1; i >= n; --i) run *= source->dims[i];
    int64_t stride = run;
    for (int64_t i = n - 1; i >= 0; --i) {
      levels[i].stride = stride;
      stride *= source->dims[i];
    }
    CopySelection(source, levels, n, run, *target, counters);
  }

  if (aliased) {
    FreeTensor(*result);
    *result = fresh;
  }
  return kStatusSuccess;
}

// Every call that the solver's short path of ExtractParts does not take:
// other vectors and results through ExtractFromVector, the rest through
// ExtractSelection. Kept out of line, so that the short path pays for
// neither one's stack frame.
[[gnu::noinline]] int32_t ExtractAny(MTensorCell* result, MTensor source, int64_t n,
                                     const int32_t* kinds, void** selectors) {
  if (n == 1 && result != nullptr && kinds != nullptr && selectors != nullptr &&
      kinds[0] == kKindList && selectors[0] != nullptr && IsTensor(source) && source->rank == 1) {
    const MTensor list = *static_cast<MTensorCell*>(selectors[0]);
    if (IsPositionList(list) && *result != source && *result != list) {
      return ExtractFromVector(result, source, list);
    }
  }
  return ExtractSelection(result, source, n, kinds, selectors);
}

}  // namespace

int32_t ExtractParts(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                     void** selectors) {
  // A solver's ranking step: three integers or reals picked by three
  // positions into a cell that holds, from the step before, a list of their
  // type and length. Only the positions need checking before the elements
  // move, and every read comes before the first write, so the result may
  // be the source's or the positions' own cell; the result tensor stays as
  // it is.
  if (n == 1 && result != nullptr && kinds != nullptr && selectors != nullptr &&
      kinds[0] == kKindList && selectors[0] != nullptr && source != nullptr) {
    const MTensor list = *static_cast<MTensorCell*>(selectors[0]);
    const MTensor held = *result;
    const uint64_t key = KeyOf(*source);
    if (list != nullptr && held != nullptr && IsEightByteListOfThree(key) && KeyOf(*held) == key &&
        KeyOf(*list) == kIntegerListOfThree) {
      // Positions counted from the front; any other goes the general way,
      // which also counts from the end and reports those out of range.
      const auto* positions = reinterpret_cast<const int64_t*>(ListElements(*list));
      const auto first = static_cast<uint64_t>(positions[0]) - 1;
      const auto second = static_cast<uint64_t>(positions[1]) - 1;
      const auto third = static_cast<uint64_t>(positions[2]) - 1;
      if (std::max(first, std::max(second, third)) < 3) {
        // Moved as words of either type; memcpy keeps every read before
        // the first write, however the cells alias.
        const char* from = ListElements(*source);
        uint64_t a, b, c;
        std::memcpy(&a, from + first * sizeof(int64_t), sizeof a);
        std::memcpy(&b, from + second * sizeof(int64_t), sizeof b);
        std::memcpy(&c, from + third * sizeof(int64_t), sizeof c);
        char* to = ListElements(*held);
        std::memcpy(to, &a, sizeof a);
        std::memcpy(to + sizeof a, &b, sizeof b);
        std::memcpy(to + 2 * sizeof a, &c, sizeof c);
        return kStatusSuccess;
      }
      // The same call, with its one kind of selector named anew: the
      // caller's count and kinds need not be kept for this.
      static constexpr int32_t kOneList[1] = {kKindList};
      return ExtractAny(result, source, 1, kOneList, selectors);
    }
  }
  return ExtractAny(result, source, n, kinds, selectors);
}

}  // namespace dorvel_internal::runtime
