// The slow paths of the runtime's allocator (the inline parts are in
// internal.h): requests that no parked block answers, releases that cannot
// park their block, the fault injection that tests use, and the clean-up
// of each thread's parked blocks.
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "dorvel/runtime_testing.h"
#include "internal.h"

namespace dorvel_internal::runtime {

constinit thread_local ThreadAllocator tls_allocator = {0, 0, nullptr, kParkedLimit};
std::atomic<int64_t> fail_countdown{0};

namespace {

std::atomic<int32_t> out_of_memory_pause_ms{3000};

// Frees the thread's parked blocks when it ends. It is made on the thread's
// first park, which is also when the list opens; once it has freed them,
// the list counts as full again, so a block released later (by another
// thread-local object's clean-up, say) goes straight back to free.
struct LookasideCleanup {
  LookasideCleanup() { tls_allocator.parked_count = 0; }
  ~LookasideCleanup() {
    while (tls_allocator.parked != nullptr) {
      ParkedBlock* const block = tls_allocator.parked;
      PoisonParked(block, false);
      tls_allocator.parked = block->next;
      std::free(block);
    }
    tls_allocator.parked_count = kParkedLimit;
  }
};

thread_local bool tls_cleanup_set_up = false;

void Pause(int32_t milliseconds) {
  if (milliseconds <= 0) return;
#ifdef _WIN32
  Sleep(static_cast<DWORD>(milliseconds));
#else
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0) {
  }
#endif
}

}  // namespace

bool TakeInjectedFailure() {
  int64_t left = fail_countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (fail_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return left == 1;
    }
  }
  return false;
}

void* AllocateFromSystem(std::size_t bytes) {
  const bool small = bytes <= kSmallBytes;
  if (!small && bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* const memory = std::malloc(small ? kSmallBlockBytes : sizeof(BlockHeader) + bytes);
  if (memory == nullptr) return nullptr;
  ++tls_allocator.live_blocks;
  auto* const header = static_cast<BlockHeader*>(memory);
  header->small = small;
  return header + 1;
}

void ReleaseToSystem(BlockHeader* header) {
  if (header->small && !tls_cleanup_set_up) {
    // The thread's first small release: set up the clean-up, which opens
    // the list, and park the block after all.
    tls_cleanup_set_up = true;
    thread_local LookasideCleanup cleanup;
    Release(header + 1);
    return;
  }
  --tls_allocator.live_blocks;
  std::free(header);
}

void OutOfMemory() {
  std::fflush(stdout);
  std::fputs("No more memory available.\n", stderr);
  std::fflush(stderr);
  Pause(out_of_memory_pause_ms.load(std::memory_order_relaxed));
  std::exit(1);
}

}  // namespace dorvel_internal::runtime

extern "C" {

void RuntimeFailAllocation(int64_t k) {
  dorvel_internal::runtime::fail_countdown.store(k > 0 ? k : 0, std::memory_order_relaxed);
}
int64_t RuntimeAllocationCount(void) {
  return dorvel_internal::runtime::tls_allocator.allocations;
}
int64_t RuntimeLiveBlocks(void) {
  return dorvel_internal::runtime::tls_allocator.live_blocks;
}
void RuntimeSetOutOfMemoryPause(int32_t milliseconds) {
  dorvel_internal::runtime::out_of_memory_pause_ms.store(milliseconds, std::memory_order_relaxed);
}

}  // extern "C"
