// The one place through which the runtime allocates, with the fault
// injection that its tests use, and a lookaside of small blocks.
//
// A solve allocates the same few small blocks every time (a working set and
// three short tensors) and ReleaseTemporaries frees them all at its end.
// Rather than going back to malloc for each, a freed small block is parked
// in a short list of the thread's own and handed out again by the next
// small request on that thread. Every request is still counted and still
// meets the fault injection first; a parked block is not live, since no
// caller holds it.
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

namespace dorvel::runtime {
namespace {

// The counts of the test hooks, per thread: a solve allocates and frees a
// few blocks, and three locked increments each would cost it more than the
// allocation itself.
thread_local int64_t tls_allocation_count = 0;
thread_local int64_t tls_live_blocks = 0;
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

// Every block starts with this header, which tells Release whether the
// block is a small one. Its size keeps the caller's part as aligned as
// malloc's own blocks.
struct alignas(16) BlockHeader {
  bool small;
};

// Requests of up to this many bytes get a small block of exactly this size.
// The solver's blocks are all below it: a working set of three cells and a
// tensor of three elements.
constexpr std::size_t kSmallBytes = 128;
constexpr std::size_t kSmallBlockBytes = sizeof(BlockHeader) + kSmallBytes;
// A solve holds four small blocks at a time; a few more cover the tests
// and other callers without keeping much memory idle.
constexpr int32_t kParkedLimit = 8;

// A parked block keeps the link to the next one in its first bytes.
struct ParkedBlock {
  ParkedBlock* next;
};

// The thread's parked blocks. They are freed when the thread ends, so that
// a thread leaves nothing behind; a block released after that (by another
// thread-local object's clean-up, say) goes straight back to free, since
// the list then counts as full.
struct Lookaside {
  ParkedBlock* parked = nullptr;
  int32_t count = 0;

  ~Lookaside() {
    while (parked != nullptr) {
      ParkedBlock* const block = parked;
#ifdef DORVEL_ADDRESS_SANITIZER
      ASAN_UNPOISON_MEMORY_REGION(block, kSmallBlockBytes);
#endif
      parked = block->next;
      std::free(block);
    }
    count = kParkedLimit;
  }
};

thread_local Lookaside tls_lookaside;

// A parked block is poisoned under AddressSanitizer, so that a use after
// Release is still reported while the block waits for its next request.
void* TakeParked(Lookaside& lookaside) {
  ParkedBlock* const block = lookaside.parked;
#ifdef DORVEL_ADDRESS_SANITIZER
  ASAN_UNPOISON_MEMORY_REGION(block, kSmallBlockBytes);
#endif
  lookaside.parked = block->next;
  --lookaside.count;
  return block;
}

void Park(Lookaside& lookaside, void* memory) {
  auto* const block = static_cast<ParkedBlock*>(memory);
  block->next = lookaside.parked;
  lookaside.parked = block;
  ++lookaside.count;
#ifdef DORVEL_ADDRESS_SANITIZER
  ASAN_POISON_MEMORY_REGION(block, kSmallBlockBytes);
#endif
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
  ++tls_allocation_count;
  if (InjectedFailure()) return nullptr;
  const bool small = bytes <= kSmallBytes;
  void* memory;
  if (small) {
    Lookaside& lookaside = tls_lookaside;
    memory = lookaside.parked != nullptr ? TakeParked(lookaside) : std::malloc(kSmallBlockBytes);
  } else {
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    memory = std::malloc(sizeof(BlockHeader) + bytes);
  }
  if (memory == nullptr) return nullptr;
  ++tls_live_blocks;
  auto* const header = static_cast<BlockHeader*>(memory);
  header->small = small;
  return header + 1;
}

void Release(void* block) {
  if (block == nullptr) return;
  --tls_live_blocks;
  BlockHeader* const header = static_cast<BlockHeader*>(block) - 1;
  if (header->small) {
    Lookaside& lookaside = tls_lookaside;
    if (lookaside.count < kParkedLimit) {
      Park(lookaside, header);
      return;
    }
  }
  std::free(header);
}

void OutOfMemory() {
  std::fflush(stdout);
  std::fputs("No more memory available.\n", stderr);
  std::fflush(stderr);
  Pause(out_of_memory_pause_ms.load(std::memory_order_relaxed));
  std::exit(1);
}

}  // namespace dorvel::runtime

extern "C" {

void RuntimeFailAllocation(int64_t k) {
  dorvel::runtime::fail_countdown.store(k > 0 ? k : 0, std::memory_order_relaxed);
}
int64_t RuntimeAllocationCount(void) {
  return dorvel::runtime::tls_allocation_count;
}
int64_t RuntimeLiveBlocks(void) {
  return dorvel::runtime::tls_live_blocks;
}
void RuntimeSetOutOfMemoryPause(int32_t milliseconds) {
  dorvel::runtime::out_of_memory_pause_ms.store(milliseconds, std::memory_order_relaxed);
}

}  // extern "C"
