// The one place through which the runtime allocates, with the fault
// injection that its tests use.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "dorvel/runtime_testing.h"
#include "internal.h"

namespace dorvel::runtime {
namespace {

std::atomic<int64_t> allocation_count{0};
std::atomic<int64_t> live_blocks{0};
// Remaining allocations before the injected failure; 0 means none.
std::atomic<int64_t> fail_countdown{0};
std::atomic<int32_t> out_of_memory_pause_ms{3000};

bool InjectedFailure() {
  int64_t left = fail_countdown.load(std::memory_order_relaxed);
  while (left > 0) {
    if (fail_countdown.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return left == 1;
    }
  }
  return false;
}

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

void* Allocate(std::size_t bytes) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  if (InjectedFailure()) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block != nullptr) live_blocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  live_blocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

void OutOfMemory() {
  std::fflush(stdout);
  std::fputs("No more memory available.\n", stderr);
  std::fflush(stderr);
  Pause(out_of_memory_pause_ms.load(std::memory_order_relaxed));
  std::exit(1);
}

void* AllocateOrDie(std::size_t bytes) {
  void* block = Allocate(bytes);
  if (block == nullptr) OutOfMemory();
  return block;
}

}  // namespace dorvel::runtime

extern "C" {

void RuntimeFailAllocation(int64_t k) {
  dorvel::runtime::fail_countdown.store(k > 0 ? k : 0, std::memory_order_relaxed);
}
int64_t RuntimeAllocationCount(void) {
  return dorvel::runtime::allocation_count.load(std::memory_order_relaxed);
}
int64_t RuntimeLiveBlocks(void) {
  return dorvel::runtime::live_blocks.load(std::memory_order_relaxed);
}
void RuntimeSetOutOfMemoryPause(int32_t milliseconds) {
  dorvel::runtime::out_of_memory_pause_ms.store(milliseconds, std::memory_order_relaxed);
}

}  // extern "C"
