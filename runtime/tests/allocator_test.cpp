// The runtime's allocator: blocks of every size, the counts that tests rely
// on, and the fault injection, also for small blocks that a thread reuses
// after their release.
#include "allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "dorvel/runtime_testing.h"

namespace dorvel_internal::runtime {
namespace {

// Sizes on both sides of the small blocks' 128 bytes.
constexpr std::size_t kSizes[] = {0, 1, 8, 56, 104, 127, 128, 129, 1000, 100000};

TEST(Allocator, BlocksAreAlignedAndWholeAndApart) {
  std::vector<unsigned char*> blocks;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t bytes : kSizes) {
      auto* block = static_cast<unsigned char*>(Allocate(bytes));
      ASSERT_NE(block, nullptr) << bytes;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << bytes;
      std::memset(block, static_cast<int>(bytes % 251), bytes);
      blocks.push_back(block);
    }
    // Each block still holds only its own bytes, also in the later rounds,
    // whose blocks come from those released before.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      const std::size_t bytes = kSizes[i % std::size(kSizes)];
      for (std::size_t k = 0; k < bytes; ++k) {
        ASSERT_EQ(blocks[i][k], bytes % 251) << bytes << " byte " << k;
      }
    }
    for (std::size_t i = blocks.size(); i-- > 0;) Release(blocks[i]);
    blocks.clear();
  }
}

TEST(Allocator, LiveBlocksCountWhatCallersHold) {
  const int64_t live = RuntimeLiveBlocks();
  void* small = Allocate(32);
  void* large = Allocate(4096);
  EXPECT_EQ(RuntimeLiveBlocks(), live + 2);
  Release(small);
  Release(large);
  EXPECT_EQ(RuntimeLiveBlocks(), live);
  // A small block made again from a released one is held like any other.
  small = Allocate(32);
  EXPECT_EQ(RuntimeLiveBlocks(), live + 1);
  Release(small);
  Release(nullptr);
  EXPECT_EQ(RuntimeLiveBlocks(), live);
}

TEST(Allocator, InjectedFailureMeetsEveryRequest) {
  // Released small blocks are at hand, and the request fails all the same.
  Release(Allocate(16));
  Release(Allocate(16));
  for (std::size_t bytes : {std::size_t{16}, std::size_t{4096}}) {
    SCOPED_TRACE(bytes);
    const int64_t requests = RuntimeAllocationCount();
    const int64_t live = RuntimeLiveBlocks();
    RuntimeFailAllocation(2);
    void* first = Allocate(bytes);
    void* second = Allocate(bytes);
    void* third = Allocate(bytes);
    RuntimeFailAllocation(0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(RuntimeAllocationCount(), requests + 3);
    EXPECT_EQ(RuntimeLiveBlocks(), live + 2);
    Release(first);
    Release(third);
  }
}

// A thread that ends with released small blocks at hand frees them: the
// leak checker of the sanitizer build reports any that stay behind.
TEST(Allocator, AThreadLeavesNoBlocksBehind) {
  const int64_t live = RuntimeLiveBlocks();
  std::thread([] {
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i) blocks.push_back(Allocate(64));
    for (void* block : blocks) Release(block);
  }).join();
  EXPECT_EQ(RuntimeLiveBlocks(), live);
}

}  // namespace
}  // namespace dorvel_internal::runtime
