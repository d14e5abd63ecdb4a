// Element types and element storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dorvel/runtime.h"

namespace dorvel_internal::runtime {

inline bool IsElementType(int32_t type) {
  return type == kTypeInteger || type == kTypeReal || type == kTypeComplex;
}

inline std::size_t ElementSize(int32_t type) {
  return type == kTypeComplex ? 2 * sizeof(double) : sizeof(int64_t);
}

// Copies and zero-fills `bytes` (a multiple of 8) of element data.
// Tensors here are mostly a few elements long: up to four words are moved
// in straight-line code that the compiler cannot turn into a call of the
// C library, whose start costs more than so little data. Copies go word by
// word, as the elements were most likely just written word by word: a
// wider read of two such words would wait for both writes to finish.
// Zero-filling may write wider, two 16-byte pieces that overlap for three
// words. (Measured: the typical solve's ratio to its baseline 1.371 with
// plain memmove and memset here, 1.347 with these, medians of 9 rounds.)
inline void CopyElements(void* to, const void* from, std::size_t bytes) {
  if (bytes > 32) {
    std::memmove(to, from, bytes);
    return;
  }
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  if (bytes >= 8) std::memcpy(out, in, 8);
  if (bytes >= 16) std::memcpy(out + 8, in + 8, 8);
  if (bytes >= 24) std::memcpy(out + 16, in + 16, 8);
  if (bytes >= 32) std::memcpy(out + 24, in + 24, 8);
}

inline void ZeroElements(void* to, std::size_t bytes) {
  auto* out = static_cast<char*>(to);
  if (bytes > 32) {
    std::memset(out, 0, bytes);
  } else if (bytes >= 16) {
    const char zero[16] = {};
    std::memcpy(out, zero, 16);
    std::memcpy(out + bytes - 16, zero, 16);
  } else if (bytes == 8) {
    const int64_t zero = 0;
    std::memcpy(out, &zero, 8);
  }
}

}  // namespace dorvel_internal::runtime
