// ExtractParts: selection of parts of a tensor, level by level.
//
// Selector i works on level i of the source. Kind 1 points at a cell holding an
// integer rank-1 tensor of positions, and the level keeps one part per
// position; kind 0 points at one int64 position, and the level is dropped.
// Levels after the last selector are taken whole, so every selected part is a
// contiguous run of the source's elements.
#include <algorithm>
#include <cstring>

#include "allocator.h"
#include "services.h"
#include "tensor.h"
#include "tensor_block.h"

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

// A list of positions picked from a list of integers or reals into a cell
// apart from both that holds a list of their type and of the positions'
// length, as a loop ranks into the cell its last step filled: only the
// positions need checking before the elements move.
int32_t PickIntoFittingList(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                            void** selectors) {
  if (n != 1 || result == nullptr || source == nullptr || kinds == nullptr ||
      selectors == nullptr || kinds[0] != kKindList || selectors[0] == nullptr) {
    return kNotShort;
  }
  const MTensor list = *static_cast<MTensorCell*>(selectors[0]);
  const MTensor held = *result;
  if (list == nullptr || held == nullptr || held == source || held == list) return kNotShort;
  const uint64_t key = KeyOf(*source);
  const int64_t extent = source->count;
  const int64_t count = list->count;
  if (!IsEightByteListKey(key) || KeyOf(*list) != ListKey(kTypeInteger) || KeyOf(*held) != key ||
      held->count != count) {
    return kNotShort;
  }
  // Positions counted from the front; any other goes the general way, which
  // also counts from the end and reports those out of range.
  const auto* positions = static_cast<const int64_t*>(list->data);
  uint64_t last_offset = 0;
  for (int64_t j = 0; j < count; ++j) {
    last_offset = std::max(last_offset, static_cast<uint64_t>(positions[j]) - 1);
  }
  if (count > 0 && last_offset >= static_cast<uint64_t>(extent)) return kNotShort;
  // Integers and reals alike move as 8-byte words.
  const auto* from = static_cast<const char*>(source->data);
  auto* to = static_cast<char*>(held->data);
  for (int64_t j = 0; j < count; ++j) {
    std::memcpy(to + j * 8, from + (positions[j] - 1) * 8, 8);
  }
  return kStatusSuccess;
}

// Any selection.
[[gnu::noinline]] int32_t ExtractSelection(MTensorCell* result, MTensor source, int64_t n,
                                           const int32_t* kinds, void** selectors) {
  if (result == nullptr || !IsReadableTensor(source) || n < 0 || n > source->rank ||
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

}  // namespace

int32_t ExtractParts(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                     void** selectors) {
  int32_t status =
      kShortPaths ? PickIntoFittingList(result, source, n, kinds, selectors) : kNotShort;
  if (status == kNotShort) status = ExtractSelection(result, source, n, kinds, selectors);
  return StampChecked(result, "ExtractParts", status);
}

}  // namespace dorvel_internal::runtime
