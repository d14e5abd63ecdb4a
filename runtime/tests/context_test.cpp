// Contexts, the service table and the working-set stack.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <set>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Fill;
using dorvel_internal::testing::LiveBlocks;
using dorvel_internal::testing::NewContext;

// Offsets below are counted in pointer-sized words, so slot 5 lies at byte 40 where pointers have
// 8 bytes. A member added, removed or moved ahead of a pinned slot stops the build instead of
// sending calls to the wrong function.
constexpr std::size_t kWord = sizeof(void*);

// The operations compiled code reaches by slot number.
static_assert(offsetof(CompiledServices, GetWorkingTensors) == 1 * kWord);
static_assert(offsetof(CompiledServices, ReleaseWorkingTensors) == 2 * kWord);
static_assert(offsetof(CompiledServices, ReleaseTemporaries) == 3 * kWord);
static_assert(offsetof(CompiledServices, AllocateTensor) == 5 * kWord);
static_assert(offsetof(CompiledServices, ExtractParts) == 10 * kWord);
static_assert(offsetof(CompiledServices, GetOperationKernel) == 15 * kWord);
static_assert(offsetof(CompiledServices, CompareReals) == 18 * kWord);
static_assert(offsetof(CompiledServices, CompareComplex) == 19 * kWord);
static_assert(offsetof(CompiledServices, LookupFunction) == 24 * kWord);
// The slot test below relies on this size: it copies the whole table into an array of 28 words.
static_assert(sizeof(CompiledServices) == 28 * kWord);

TEST(RuntimeContext, OnlyInterfaceVersionFourIsAccepted) {
  // The rejected versions include both neighbours of 4 and its negative, so neither a range check
  // nor one that drops the sign would pass.
  for (int32_t version : {0, 1, 3, 5, -4, 1 << 20}) {
    EXPECT_EQ(CreateRuntimeContext(version), nullptr) << "version " << version;
  }
  RuntimeContext context = NewContext();
  ASSERT_NE(context, nullptr);
  EXPECT_NE(context->services, nullptr);
}

TEST(RuntimeContext, ContextsShareOneTable) {
  RuntimeContext first = NewContext();
  RuntimeContext second = NewContext();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->services, second->services);
}

TEST(CompiledServicesTable, WordZeroIsOneAndOnlyTheServedSlotsAreFilled) {
  const CompiledServices* table = NewContext()->services;
  std::array<void*, 28> words;
  // The slots have different function pointer types, so the table is copied as raw words to let
  // one loop test each for null by its number.
  std::memcpy(words.data(), table, sizeof(words));
  EXPECT_EQ(table->word0, 1);
  // These are the slots whose offsets are asserted above. Serving another slot means extending
  // this set, since the loop requires null in the rest.
  const std::set<int> served = {1, 2, 3, 5, 10, 15, 18, 19, 24};
  for (int k = 1; k < 28; ++k) {
    if (served.count(k) != 0) {
      EXPECT_NE(words[k], nullptr) << "slot " << k;
    } else {
      EXPECT_EQ(words[k], nullptr) << "slot " << k;
    }
  }
}

// A fresh context per test, so that the stack starts empty.
class WorkingSetStack : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = NewContext();
    ASSERT_NE(context_, nullptr);
    services_ = context_->services;
  }
  // The argument 1 frees sets that are still lent as well, so a test may end without giving its
  // sets back.
  void TearDown() override { services_->ReleaseTemporaries(context_, 1); }

  WorkingTensors* Get(int64_t n) { return services_->GetWorkingTensors(context_, n); }
  void Give(WorkingTensors* set) { services_->ReleaseWorkingTensors(set); }
  int64_t Sets() { return RuntimeWorkingSetCount(context_); }

  RuntimeContext context_ = nullptr;
  const CompiledServices* services_ = nullptr;
};

TEST_F(WorkingSetStack, NewSetHasNEmptyCellsInUse) {
  WorkingTensors* set = Get(3);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->length, 3);
  EXPECT_EQ(set->in_use, 1);
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(set->slots[i], nullptr);
  EXPECT_EQ(Sets(), 1);
}

TEST_F(WorkingSetStack, GivingBackClearsTheFlagAndKeepsTheTensors) {
  WorkingTensors* set = Get(2);
  Fill<double>(&set->slots[1], {2}, {1.5, 2.5});
  // Only the address is kept, so the later comparison shows that the cell still holds the same
  // tensor and not an equal copy.
  MTensor kept = set->slots[1];
  Give(set);
  EXPECT_EQ(set->in_use, 0);
  EXPECT_EQ(set->slots[1], kept);
  EXPECT_EQ(dorvel_internal::testing::Elements<double>(kept), (std::vector<double>{1.5, 2.5}));
}

TEST_F(WorkingSetStack, FreeTopSetLongEnoughIsLentAgainWithItsTensors) {
  WorkingTensors* set = Get(3);
  Fill<int64_t>(&set->slots[0], {1}, {7});
  MTensor kept = set->slots[0];
  Give(set);
  // Each request fits in the three cells, so the set comes back at its full length, even for n =
  // 0. A borrower can therefore get more cells than it asked for, and cells that already hold
  // tensors.
  for (int64_t n : {3, 2, 0}) {
    WorkingTensors* again = Get(n);
    EXPECT_EQ(again, set) << "n = " << n;
    EXPECT_EQ(again->in_use, 1);
    EXPECT_EQ(again->length, 3);
    EXPECT_EQ(again->slots[0], kept);
    EXPECT_EQ(Sets(), 1);
    Give(again);
  }
}

TEST_F(WorkingSetStack, FreeTopSetTooShortGrowsTensorsFirstEmptyCellsAfter) {
  WorkingTensors* set = Get(2);
  Fill<double>(&set->slots[0], {1}, {1.0});
  Fill<double>(&set->slots[1], {1}, {2.0});
  MTensor first = set->slots[0];
  MTensor second = set->slots[1];
  Give(set);

  WorkingTensors* grown = Get(5);
  // Growth keeps the address of the set's record and the tensors' own addresses; only the number
  // of cells changes, here from 2 to 5.
  EXPECT_EQ(grown, set);
  EXPECT_EQ(Sets(), 1);
  ASSERT_EQ(grown->length, 5);
  EXPECT_EQ(grown->in_use, 1);
  EXPECT_EQ(grown->slots[0], first);
  EXPECT_EQ(grown->slots[1], second);
  for (int64_t i = 2; i < 5; ++i) EXPECT_EQ(grown->slots[i], nullptr) << "cell " << i;
  EXPECT_EQ(dorvel_internal::testing::Elements<double>(second), (std::vector<double>{2.0}));
}

TEST_F(WorkingSetStack, SetInUseOnTopMakesANewSet) {
  WorkingTensors* first = Get(2);
  Fill<double>(&first->slots[0], {1}, {1.0});
  // The first set has not been given back, so the top of the stack is in use and its tensor must
  // stay out of the second borrower's reach.
  WorkingTensors* second = Get(2);
  EXPECT_NE(second, first);
  EXPECT_EQ(Sets(), 2);
  EXPECT_EQ(second->slots[0], nullptr);
  EXPECT_EQ(second->in_use, 1);
  EXPECT_EQ(first->in_use, 1);
}

TEST_F(WorkingSetStack, FreeSetBelowTheTopIsNotReused) {
  WorkingTensors* lower = Get(2);
  WorkingTensors* upper = Get(2);
  // This leaves a free set under one in use. Only the top is considered for lending, so the next
  // request pushes a third set although the lower one is long enough.
  Give(lower);
  WorkingTensors* third = Get(2);
  EXPECT_NE(third, lower);
  EXPECT_NE(third, upper);
  EXPECT_EQ(Sets(), 3);
}

TEST_F(WorkingSetStack, ReleaseTemporariesKeepsSetsUnlessAll) {
  WorkingTensors* set = Get(2);
  Fill<double>(&set->slots[0], {3}, {1, 2, 3});
  Give(set);
  services_->ReleaseTemporaries(context_, 0);
  EXPECT_EQ(Sets(), 1);
  // Getting the same set back shows that the call with 0 left it on the stack, free and on top;
  // the next check shows that its tensor survived too.
  EXPECT_EQ(Get(2), set);
  EXPECT_NE(set->slots[0], nullptr);
}

TEST_F(WorkingSetStack, ReleaseTemporariesAllFreesEverySetAndTensor) {
  // Taken after SetUp, so the context's own blocks are part of the baseline and only what the
  // rounds allocate must disappear.
  const int64_t before = LiveBlocks();

  for (int round = 0; round < 3; ++round) {
    WorkingTensors* lent = Get(3);
    Fill<double>(&lent->slots[0], {3}, {1, 2, 3});
    Fill<int64_t>(&lent->slots[2], {2, 2}, {1, 2, 3, 4});
    for (int depth = 0; depth < 6; ++depth) {  // sets pushed above the one in use
      WorkingTensors* nested = Get(2);
      Fill<double>(&nested->slots[1], {1}, {9});
    }
    Give(Get(1));
    Give(Get(1));  // the last two come back free
    Get(8);        // grows the free top set
    // One set lent first, six nested ones and one more pushed by the first Get(1) make eight. The
    // second Get(1) and Get(8) reuse that last set, because it was given back each time.
    EXPECT_EQ(Sets(), 8);

    services_->ReleaseTemporaries(context_, 1);
    EXPECT_EQ(Sets(), 0);
    EXPECT_EQ(LiveBlocks(), before) << "round " << round;
  }

  // The next set starts out empty.
  WorkingTensors* fresh = Get(3);
  for (int64_t i = 0; i < 3; ++i) EXPECT_EQ(fresh->slots[i], nullptr);
}

// When the runtime cannot get memory for its own records it gives up.
class RuntimeOutOfMemoryDeathTest : public ::testing::Test {
 protected:
  // Set before the death tests start their child processes, so that the children run with no
  // pause; TearDown puts 3000 back for later tests.
  void SetUp() override { RuntimeSetOutOfMemoryPause(0); }
  void TearDown() override {
    RuntimeFailAllocation(0);
    RuntimeSetOutOfMemoryPause(3000);
  }
};

TEST_F(RuntimeOutOfMemoryDeathTest, ContextCreation) {
  // EXPECT_EXIT runs the block in a child process, so the injected failure and the exit leave this
  // process as it was. The child must end with code 1 and print the message to stderr.
  EXPECT_EXIT(
      {
        RuntimeFailAllocation(1);
        CreateRuntimeContext(4);
      },
      ::testing::ExitedWithCode(1), "No more memory available.");
}

// New sets, a free set that grows, and a stack deep enough to outgrow any
// room it started with.
void LendSets(RuntimeContext context) {
  const CompiledServices* services = context->services;
  // Given back at once, this set is free and on top when five cells are requested next, so that
  // request takes the growth path. It then stays in use, and each of the 40 requests after it
  // pushes a new set.
  services->ReleaseWorkingTensors(services->GetWorkingTensors(context, 2));
  services->GetWorkingTensors(context, 5);
  for (int depth = 0; depth < 40; ++depth) services->GetWorkingTensors(context, 1);
}

TEST_F(RuntimeOutOfMemoryDeathTest, EveryAllocationForWorkingSets) {
  RuntimeContext context = NewContext();
  ASSERT_NE(context, nullptr);
  // A first run without failures counts the allocation requests, which gives the loop below its
  // upper bound.
  const int64_t made = RuntimeAllocationCount();
  LendSets(context);
  const int64_t allocations = RuntimeAllocationCount() - made;
  // Empties the stack again, so that every child starts from the state the counting run started
  // from. With sets left over, LendSets could make fewer requests and the k-th failure might never
  // come.
  context->services->ReleaseTemporaries(context, 1);
  // LendSets leaves 41 sets on the stack, so a count of 40 or less would mean that some set was
  // made without a counted request.
  ASSERT_GT(allocations, 40);

  // Each k gets a child of its own, in which just the k-th request fails. Together they cover each
  // allocation of the sequence, and the context here stays unchanged between them.
  for (int64_t k = 1; k <= allocations; ++k) {
    EXPECT_EXIT(
        {
          RuntimeFailAllocation(k);
          LendSets(context);
        },
        ::testing::ExitedWithCode(1), "No more memory available.")
        << "allocation " << k;
  }
}

TEST_F(RuntimeOutOfMemoryDeathTest, CellCountNoAllocationCanHold) {
  RuntimeContext context = NewContext();
  ASSERT_NE(context, nullptr);
  const CompiledServices* services = context->services;
  // With 8-byte cells, 2^61 of them need 2^64 bytes, which wraps to 0 in a 64-bit size_t. An
  // unchecked product would ask for a tiny block and succeed.
  const int64_t huge = INT64_C(1) << 61;  // its bytes do not fit in a size_t
  EXPECT_EXIT(services->GetWorkingTensors(context, huge), ::testing::ExitedWithCode(1),
              "No more memory available.");
  // Leaves a free set of one cell on top, so the second huge request has to grow a set, where the
  // first had to make one on an empty stack.
  services->ReleaseWorkingTensors(services->GetWorkingTensors(context, 1));
  EXPECT_EXIT(services->GetWorkingTensors(context, huge), ::testing::ExitedWithCode(1),
              "No more memory available.");
  services->ReleaseTemporaries(context, 1);
}

}  // namespace
