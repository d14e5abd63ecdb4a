// The block that holds a tensor the runtime made, and the stamp by which
// the services' short paths recognise a short list.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dorvel/runtime.h"

// DORVEL_SHORT_PATHS=0 (CMake option DORVEL_SHORT_PATHS=OFF) turns every
// short path off, so that the tests and the fuzzers run the general paths on
// every input. DORVEL_CHECK_STAMPS=1 checks the stamp invariant below
// whenever a service returns.
#ifndef DORVEL_SHORT_PATHS
#define DORVEL_SHORT_PATHS 1
#endif
#ifndef DORVEL_CHECK_STAMPS
#define DORVEL_CHECK_STAMPS 0
#endif

namespace dorvel_internal::runtime {

constexpr bool kShortPaths = DORVEL_SHORT_PATHS != 0;

// What a short path returns when it does not answer the call, and the
// service's general path takes it. Each general path is kept out of line
// ([[gnu::noinline]]), so that the short path, which loops call, needs no
// stack frame of the general path's size (measured: the typical solve's
// ratio to its baseline 1.379 with the general paths inlined, 1.333 out of
// line, medians of 5 rounds).
constexpr int32_t kNotShort = -1;

// One allocation holds a hidden header, the record, the extents and the
// element data, so that a cell can be given a tensor of a new shape
// without a second allocation when the old one fits.
struct TensorBlock {
  std::size_t data_capacity;  // bytes available for element data
  int64_t dims_capacity;      // extents available
  MTensorRecord record;
  // followed by int64_t dims[dims_capacity], then the element data
};

inline TensorBlock* BlockOf(MTensor tensor) {
  return reinterpret_cast<TensorBlock*>(reinterpret_cast<char*>(tensor) -
                                        offsetof(TensorBlock, record));
}

// ---- List stamps -------------------------------------------------------------
// The invariant: a record whose stamp (flags[0], a word of the runtime's
// own) is not 0 is a rank-1 list whose extent is its count, and its stamp
// repeats its type. Every tensor the runtime makes or reshapes gets its
// stamp from SetTypeAndStamp; a record that compiled code fills in itself
// has 0 there.
//
// A short path reads the type word and the stamp behind it as one 64-bit
// key: one compare with a constant tells it what it would otherwise read
// from three fields (rank 1, that extent, that type). Since the stamp
// repeats the type, a record whose type was changed behind the runtime's
// back matches no key. The elements are always found through `data`: a
// caller may copy a record and point the copy at storage of its own.
constexpr int32_t kListStampTag = 0x4C530000;

constexpr int32_t ListStamp(int32_t type) {
  return kListStampTag | type;
}

// The type word in the low half of a key, the stamp in the high half (the
// words lie in that order, and the targets are little-endian).
static_assert(offsetof(MTensorRecord, flags) == offsetof(MTensorRecord, type) + sizeof(int32_t));
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t KeyOf(int32_t type, int32_t stamp) {
  return static_cast<uint64_t>(static_cast<uint32_t>(stamp)) << 32 | static_cast<uint32_t>(type);
}

// The key of a stamped list of this type.
constexpr uint64_t ListKey(int32_t type) {
  return KeyOf(type, ListStamp(type));
}

// The key of a record: its type word and stamp, read as one.
inline uint64_t KeyOf(const MTensorRecord& t) {
  uint64_t key;
  std::memcpy(&key, reinterpret_cast<const char*>(&t) + offsetof(MTensorRecord, type), sizeof key);
  return key;
}

// Whether the key is that of a stamped list of integers or reals, the
// types with 8-byte elements.
inline bool IsEightByteListKey(uint64_t key) {
  return key == ListKey(kTypeInteger) || key == ListKey(kTypeReal);
}

inline bool IsListKey(uint64_t key) {
  return IsEightByteListKey(key) || key == ListKey(kTypeComplex);
}

// Sets the type of a runtime-made tensor whose rank and extents are set,
// with the stamp that they call for: the one place that writes stamps. Type
// and stamp go in one write, since a short path soon reads both as one key,
// and a read that spans two recent writes waits until both have finished.
inline void SetTypeAndStamp(MTensorRecord& t, int32_t type) {
  const uint64_t key = KeyOf(type, t.rank == 1 ? ListStamp(type) : 0);
  std::memcpy(reinterpret_cast<char*>(&t) + offsetof(MTensorRecord, type), &key, sizeof key);
}

// Ends the process when the record in `cell` breaks the invariant; `service`
// names the service that just returned. Only with DORVEL_CHECK_STAMPS.
void CheckStamp(const MTensorCell* cell, const char* service);

inline int32_t StampChecked(const void* cell, const char* service, int32_t status) {
  if constexpr (DORVEL_CHECK_STAMPS != 0)
    CheckStamp(static_cast<const MTensorCell*>(cell), service);
  return status;
}

}  // namespace dorvel_internal::runtime
