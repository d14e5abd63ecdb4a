// What the runtime fuzz checks share: the property check, pools of
// interesting values and a cell that frees its tensor.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../fuzz_check.h"
#include "dorvel/runtime.h"
#include "test_support.h"

namespace fuzz {

// One check per service; each reads its arguments from `data`.
void CheckAllocateTensor(FuzzedDataProvider& data, RuntimeContext context);
void CheckExtractParts(FuzzedDataProvider& data, RuntimeContext context);
void CheckOrdering(FuzzedDataProvider& data, RuntimeContext context);
void CheckMaxRG(FuzzedDataProvider& data, RuntimeContext context);
void CheckIntegerPower(FuzzedDataProvider& data, RuntimeContext context);
void CheckCompareReals(FuzzedDataProvider& data, RuntimeContext context);

using dorvel_internal::testing::BitsOf;
using dorvel_internal::testing::OwnedCell;

// Mostly values where the services decide something (ties, zeros of both
// signs, NaN, infinities, limits), sometimes any value at all.
int64_t PickInteger(FuzzedDataProvider& data);
double PickReal(FuzzedDataProvider& data);

// A copy of everything a tensor holds, to tell whether a call changed it.
struct TensorImage {
  MTensor handle = nullptr;
  int32_t type = 0;
  std::vector<int64_t> dims;
  int64_t count = 0;
  const void* data = nullptr;
  std::vector<unsigned char> bytes;

  static TensorImage Of(MTensor tensor);
  bool operator==(const TensorImage&) const = default;
};

// Bytes of one element of the type.
std::size_t ElementBytes(int32_t type);

// Gives `cell` a tensor of this type and these extents through the service
// table, with elements drawn from the data. False when it cannot be made.
bool MakeTensor(FuzzedDataProvider& data, RuntimeContext context, MTensorCell* cell, int32_t type,
                const std::vector<int64_t>& extents);

}  // namespace fuzz
