// What the tests and the fuzzers of the runtime and the solver share:
// contexts, cells that free their tensors, tensors built from vectors and
// read back, and the bits of a double. Free of any test framework, so that
// the fuzzers can use it too.
#pragma once

#include <complex>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "tensor.h"

namespace dorvel_internal::testing {

// A new context. Contexts are never freed (a host keeps its own until the
// process ends); the list keeps them reachable for the leak checker.
inline RuntimeContext NewContext() {
  static auto* const kept = new std::vector<RuntimeContext>();
  const RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  if (context != nullptr) kept->push_back(context);
  return context;
}

// A context for code that needs one but not its state.
inline RuntimeContext SharedContext() {
  static const RuntimeContext context = NewContext();
  return context;
}

inline const CompiledServices& Services() {
  return *SharedContext()->services;
}

// The runtime's live blocks, counted once the shared context exists, so that
// a test's first use of it does not show up as a leak.
inline int64_t LiveBlocks() {
  (void)SharedContext();
  return RuntimeLiveBlocks();
}

// A cell owned by a test; its tensor is freed at the end of the scope.
struct OwnedCell {
  MTensorCell tensor = nullptr;
  OwnedCell() = default;
  OwnedCell(const OwnedCell&) = delete;
  OwnedCell& operator=(const OwnedCell&) = delete;
  ~OwnedCell() { runtime::FreeTensor(tensor); }
};

template <typename T>
constexpr int32_t TypeOf() {
  if constexpr (std::is_same_v<T, int64_t>) {
    return kTypeInteger;
  } else if constexpr (std::is_same_v<T, double>) {
    return kTypeReal;
  } else {
    static_assert(std::is_same_v<T, std::complex<double>>);
    return kTypeComplex;
  }
}

// Gives *cell a tensor of this type and these extents holding `values`
// (row-major; two doubles each for a complex tensor given as doubles)
// through AllocateTensor. False when it cannot be made or the values do not
// fill it.
template <typename T>
bool Fill(MTensorCell* cell, int32_t type, std::vector<int64_t> extents,
          const std::vector<T>& values) {
  if (Services().AllocateTensor(cell, type, static_cast<int64_t>(extents.size()), extents.data()) !=
      kStatusSuccess) {
    return false;
  }
  const std::size_t bytes =
      static_cast<std::size_t>((*cell)->count) * (type == kTypeComplex ? 16 : 8);
  if (values.size() * sizeof(T) != bytes) return false;
  if (bytes > 0) std::memcpy((*cell)->data, values.data(), bytes);
  return true;
}

template <typename T>
bool Fill(MTensorCell* cell, std::vector<int64_t> extents, const std::vector<T>& values) {
  return Fill(cell, TypeOf<T>(), std::move(extents), values);
}

template <typename T>
std::vector<T> Elements(MTensor t) {
  const T* data = static_cast<const T*>(t->data);
  return std::vector<T>(data, data + t->count);
}

inline std::vector<int64_t> Extents(MTensor t) {
  return std::vector<int64_t>(t->dims, t->dims + t->rank);
}

inline uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

inline bool SameBits(double a, double b) {
  return BitsOf(a) == BitsOf(b);
}

}  // namespace dorvel_internal::testing
