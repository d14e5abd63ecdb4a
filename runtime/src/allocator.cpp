// The runtime's allocator, with the fault injection that its tests use and a
// cache of small blocks.
//
// A solve allocates the same few small blocks every time (a working set and
// three short tensors) and ReleaseTemporaries frees them all at its end.
// Rather than going back to malloc for each, a released small block is
// parked in a short list of the thread's own and handed out again by the
// next small request on that thread. Every request is still counted and
// still meets the fault injection first; a parked block is not live, since
// no caller holds it.
#include "allocator.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

#include "dorvel/runtime_testing.h"

#if defined(__SANITIZE_ADDRESS__)
#define DORVEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORVEL_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef DORVEL_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace dorvel_internal::runtime {
namespace {

// Every block starts with this header, which tells Release whether the
// block is a small one. Its size keeps the caller's part as aligned as
// malloc's own blocks.
struct alignas(16) BlockHeader {
  bool small;
};

// Requests of up to this many bytes get a small block of exactly this size:
// a working set of a few cells, a tensor of a few elements.
constexpr std::size_t kSmallBytes = 128;
constexpr std::size_t kSmallBlockBytes = sizeof(BlockHeader) + kSmallBytes;
// A solve holds four small blocks at a time; a few more cover other callers
// without keeping much memory idle.
constexpr int32_t kParkedLimit = 8;

// The cache can be compiled out (DORVEL_SMALL_BLOCK_CACHE=0): every block
// then goes to malloc and back. It is out on Windows: with mingw-w64's
// emulated thread-local storage, a process whose threads had parked blocks
// (four threads that solved, then the main thread) never finished exiting
// from dorvel.dll under wine, spinning in the C runtime's clean-up of
// thread-local objects. The solve there goes to malloc for its blocks.
#ifndef DORVEL_SMALL_BLOCK_CACHE
#ifdef _WIN32
#define DORVEL_SMALL_BLOCK_CACHE 0
#else
#define DORVEL_SMALL_BLOCK_CACHE 1
#endif
#endif
constexpr bool kSmallBlockCache = DORVEL_SMALL_BLOCK_CACHE != 0;

// A parked block keeps the link to the next one in its first bytes.
struct ParkedBlock {
  ParkedBlock* next;
};

// The counts are kept per thread, so that counting costs an allocation no
// locked instruction.
thread_local int64_t tls_allocations = 0;  // requests made, failed ones included
thread_local int64_t tls_live_blocks = 0;  // blocks handed out less those released

// The thread's parked blocks. Constant-initialised and trivially
// destructible, so that reaching it costs no check of a thread-local
// initialisation. Until the thread's first small release, and once the
// thread's clean-up has freed its blocks, `count` is kParkedLimit: the list
// counts as full and a released block goes straight back to free (one
// released by another thread-local object's clean-up, say).
struct ParkedBlocks {
  ParkedBlock* first;
  int32_t count;
};
constinit thread_local ParkedBlocks tls_parked = {nullptr, kParkedLimit};

// Remaining allocations before the injected failure; 0 means none.
std::atomic<int64_t> fail_countdown{0};
std::atomic<int32_t> out_of_memory_pause_ms{3000};

// A parked block is poisoned under AddressSanitizer, so that a use after
// Release is still reported while the block waits for its next request.
void PoisonParked(void* block, bool poison) {
#ifdef DORVEL_ADDRESS_SANITIZER
  if (poison) {
    ASAN_POISON_MEMORY_REGION(block, kSmallBlockBytes);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(block, kSmallBlockBytes);
  }
#else
  (void)block;
  (void)poison;
#endif
}

// Frees the thread's parked blocks when it ends. It is made by the thread's
// first small release, which is also when the list opens.
struct ParkedBlocksCleanup {
  ParkedBlocksCleanup() { tls_parked.count = 0; }
  ~ParkedBlocksCleanup() {
    while (tls_parked.first != nullptr) {
      ParkedBlock* const block = tls_parked.first;
      PoisonParked(block, false);
      tls_parked.first = block->next;
      std::free(block);
    }
    tls_parked.count = kParkedLimit;
  }
};
thread_local bool tls_cleanup_made = false;

void OpenParkedBlocks() {
  tls_cleanup_made = true;
  thread_local ParkedBlocksCleanup cleanup;
}

bool TakeInjectedFailure() {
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
  ++tls_allocations;
  if (fail_countdown.load(std::memory_order_relaxed) > 0 && TakeInjectedFailure()) return nullptr;
  const bool small = bytes <= kSmallBytes;
  BlockHeader* header;
  if (small && tls_parked.first != nullptr) {
    ParkedBlock* const block = tls_parked.first;
    PoisonParked(block, false);
    tls_parked.first = block->next;
    --tls_parked.count;
    header = reinterpret_cast<BlockHeader*>(block);
  } else {
    if (!small && bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    header = static_cast<BlockHeader*>(
        std::malloc(small ? kSmallBlockBytes : sizeof(BlockHeader) + bytes));
    if (header == nullptr) return nullptr;
  }
  header->small = small;
  ++tls_live_blocks;
  return header + 1;
}

void Release(void* block) {
  if (block == nullptr) return;
  BlockHeader* const header = static_cast<BlockHeader*>(block) - 1;
  --tls_live_blocks;
  if (!kSmallBlockCache || !header->small) {
    std::free(header);
    return;
  }
  if (!tls_cleanup_made) OpenParkedBlocks();
  if (tls_parked.count >= kParkedLimit) {
    std::free(header);
    return;
  }
  auto* const parked = reinterpret_cast<ParkedBlock*>(header);
  parked->next = tls_parked.first;
  tls_parked.first = parked;
  ++tls_parked.count;
  PoisonParked(parked, true);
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

}  // namespace dorvel_internal::runtime

extern "C" {

void RuntimeFailAllocation(int64_t k) {
  dorvel_internal::runtime::fail_countdown.store(k > 0 ? k : 0, std::memory_order_relaxed);
}
int64_t RuntimeAllocationCount(void) {
  return dorvel_internal::runtime::tls_allocations;
}
int64_t RuntimeLiveBlocks(void) {
  return dorvel_internal::runtime::tls_live_blocks;
}
void RuntimeSetOutOfMemoryPause(int32_t milliseconds) {
  dorvel_internal::runtime::out_of_memory_pause_ms.store(milliseconds, std::memory_order_relaxed);
}

}  // extern "C"
