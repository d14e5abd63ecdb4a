// Small helpers for the runtime's tests: cells that clean up after
// themselves, and tensors built from and read back into vectors.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "internal.h"

namespace dorvel_internal::testing {

// A new context. Contexts are never freed (a host keeps its own until the
// process ends); the list keeps them reachable for the leak checker.
inline RuntimeContext NewContext() {
  static auto* const kept = new std::vector<RuntimeContext>();
  const RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  if (context != nullptr) kept->push_back(context);
  return context;
}

// A context for tests that need one but not its state.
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

// A cell owned by the test; its tensor is freed at the end.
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

// Gives *cell a tensor of these extents holding `values` (row-major).
template <typename T>
void Fill(MTensorCell* cell, std::vector<int64_t> dims, const std::vector<T>& values) {
  ASSERT_EQ(
      Services().AllocateTensor(cell, TypeOf<T>(), static_cast<int64_t>(dims.size()), dims.data()),
      kStatusSuccess);
  ASSERT_EQ((*cell)->count, static_cast<int64_t>(values.size()));
  if (!values.empty()) std::memcpy((*cell)->data, values.data(), values.size() * sizeof(T));
}

template <typename T>
std::vector<T> Elements(MTensor t) {
  const T* data = static_cast<const T*>(t->data);
  return std::vector<T>(data, data + t->count);
}

inline std::vector<int64_t> Extents(MTensor t) {
  return std::vector<int64_t>(t->dims, t->dims + t->rank);
}

}  // namespace dorvel_internal::testing
