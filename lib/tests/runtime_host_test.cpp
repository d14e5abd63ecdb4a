// The runtime's services for a host: a reserved working set is lent and
// refilled without allocating, whatever the context held before, and a
// destroyed context leaves no block behind.
#include "dorvel/runtime_host.h"

#include <gtest/gtest.h>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"

namespace {

constexpr int32_t kTypes[3] = {kTypeReal, kTypeInteger, kTypeInteger};

// Lends a set of three cells and gives each a list of three of its type,
// as a solve does; returns the number of allocations that took.
int64_t AllocationsOfASolvesCells(RuntimeContext context) {
  const int64_t before = RuntimeAllocationCount();
  WorkingTensors* set = context->services->GetWorkingTensors(context, 3);
  int64_t extents[1] = {3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(context->services->AllocateTensor(&set->slots[i], kTypes[i], 1, extents), 0);
  }
  context->services->ReleaseWorkingTensors(set);
  return RuntimeAllocationCount() - before;
}

TEST(RuntimeHost, ReservedSetsAreLentWithoutAllocating) {
  const int64_t live = RuntimeLiveBlocks();
  const RuntimeContext context = RuntimeTryCreateContext(kRuntimeInterfaceVersion);
  ASSERT_NE(context, nullptr);
  const CompiledServices* services = context->services;

  // An empty context, and one whose free top set is too short and holds a
  // tensor of another shape.
  ASSERT_EQ(RuntimeReserveWorkingSet(context, 3, kTypes, 3), 0);
  EXPECT_EQ(AllocationsOfASolvesCells(context), 0);
  services->ReleaseTemporaries(context, 1);
  WorkingTensors* shorter = services->GetWorkingTensors(context, 1);
  int64_t five[1] = {5};
  ASSERT_EQ(services->AllocateTensor(&shorter->slots[0], kTypeReal, 1, five), 0);
  services->ReleaseWorkingTensors(shorter);
  ASSERT_EQ(RuntimeReserveWorkingSet(context, 3, kTypes, 3), 0);
  EXPECT_EQ(RuntimeWorkingSetCount(context), 1);
  EXPECT_EQ(AllocationsOfASolvesCells(context), 0);

  // A set in use stays as it is: the reserved one goes on top of it.
  WorkingTensors* held = services->GetWorkingTensors(context, 2);
  ASSERT_EQ(RuntimeReserveWorkingSet(context, 3, kTypes, 3), 0);
  EXPECT_EQ(RuntimeWorkingSetCount(context), 2);
  EXPECT_EQ(AllocationsOfASolvesCells(context), 0);
  services->ReleaseWorkingTensors(held);

  RuntimeDestroyContext(context);
  EXPECT_EQ(RuntimeLiveBlocks(), live);
}

TEST(RuntimeHost, BadArgumentsAndFailedAllocations) {
  const int64_t live = RuntimeLiveBlocks();
  const RuntimeContext context = RuntimeTryCreateContext(kRuntimeInterfaceVersion);
  ASSERT_NE(context, nullptr);
  const int32_t unknown[1] = {7};
  EXPECT_EQ(RuntimeReserveWorkingSet(context, -1, kTypes, 3), kStatusBadArguments);
  EXPECT_EQ(RuntimeReserveWorkingSet(context, 3, kTypes, -3), kStatusBadArguments);
  EXPECT_EQ(RuntimeReserveWorkingSet(context, 1, unknown, 3), kStatusBadArguments);
  EXPECT_EQ(RuntimeReserveWorkingSet(context, 1, nullptr, 3), kStatusBadArguments);
  EXPECT_EQ(RuntimeTryCreateContext(kRuntimeInterfaceVersion + 1), nullptr);

  // Each allocation of a reservation made to fail in turn: 5, and a new set
  // that it made is gone again.
  for (int64_t k = 1; k <= 4; ++k) {
    RuntimeFailAllocation(k);
    EXPECT_EQ(RuntimeReserveWorkingSet(context, 3, kTypes, 3), kStatusOutOfMemory) << k;
    RuntimeFailAllocation(0);
    EXPECT_EQ(RuntimeWorkingSetCount(context), 0) << k;
  }
  RuntimeFailAllocation(1);
  EXPECT_EQ(RuntimeTryCreateContext(kRuntimeInterfaceVersion), nullptr);
  RuntimeFailAllocation(0);
  RuntimeDestroyContext(context);
  RuntimeDestroyContext(nullptr);
  EXPECT_EQ(RuntimeLiveBlocks(), live);
}

}  // namespace
