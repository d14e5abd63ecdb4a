// Pieces of the runtime that its own source files share. Nothing here is
// part of the contract with compiled code.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dorvel/runtime.h"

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

// ---- Allocation ------------------------------------------------------------
// Every allocation of the runtime goes through Allocate and Release, so that
// tests can make any one of them fail (see dorvel/runtime_testing.h).
//
// A solve allocates the same few small blocks every time (a working set and
// three short tensors) and ReleaseTemporaries frees them all at its end.
// Rather than going back to malloc for each, a released small block is
// parked in a short list of the thread's own and handed out again by the
// next small request on that thread. Every request is still counted and
// still meets the fault injection first; a parked block is not live, since
// no caller holds it. Taking and parking a block are inline: a solve makes
// eight such requests, and a call each would cost about as much as the
// work. Everything else is in allocator.cpp.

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

// The allocator's state on one thread. Constant-initialised and trivially
// destructible, so that inline code reaches it directly; the parked blocks
// are freed when the thread ends by a clean-up that the thread's first
// park sets up. Until then, and after it has run, `parked_count` is
// kParkedLimit: the list counts as full, and Release takes its slow path.
struct ThreadAllocator {
  int64_t allocations;  // requests made, failed ones included
  int64_t live_blocks;  // blocks handed out less those released
  ParkedBlock* parked;
  int32_t parked_count;
};

// Code reaches it by name (tls_allocator.parked), not through a reference
// bound to it: UBSan's null check of such a reference tests flags that the
// linker's rewrite of the thread-local access no longer sets, and reports a
// null pointer that is not there.
extern constinit thread_local ThreadAllocator tls_allocator;

// Remaining allocations before the injected failure; 0 means none.
extern std::atomic<int64_t> fail_countdown;

// The out-of-line parts: whether this request is the one that fails (only
// asked while a failure is pending), a request that no parked block
// answers, and a release that cannot park its block.
bool TakeInjectedFailure();
void* AllocateFromSystem(std::size_t bytes);
void ReleaseToSystem(BlockHeader* header);

// A parked block is poisoned under AddressSanitizer, so that a use after
// Release is still reported while the block waits for its next request.
inline void PoisonParked(void* block, bool poison) {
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

// Returns NULL when memory runs out (or a failure is injected). Blocks are
// aligned to 16 bytes.
inline void* Allocate(std::size_t bytes) {
  ++tls_allocator.allocations;
  if (fail_countdown.load(std::memory_order_relaxed) > 0 && TakeInjectedFailure()) return nullptr;
  ParkedBlock* const block = tls_allocator.parked;
  if (bytes > kSmallBytes || block == nullptr) return AllocateFromSystem(bytes);
  PoisonParked(block, false);
  tls_allocator.parked = block->next;
  --tls_allocator.parked_count;
  ++tls_allocator.live_blocks;
  auto* const header = reinterpret_cast<BlockHeader*>(block);
  header->small = true;
  return header + 1;
}

// Frees a block of Allocate (NULL is allowed).
inline void Release(void* block) {
  if (block == nullptr) return;
  BlockHeader* const header = static_cast<BlockHeader*>(block) - 1;
  if (!header->small || tls_allocator.parked_count >= kParkedLimit) {
    ReleaseToSystem(header);
    return;
  }
  --tls_allocator.live_blocks;
  auto* const parked = reinterpret_cast<ParkedBlock*>(header);
  parked->next = tls_allocator.parked;
  tls_allocator.parked = parked;
  ++tls_allocator.parked_count;
  PoisonParked(parked, true);
}

// Writes the out-of-memory notice, waits and ends the process with 1.
[[noreturn]] void OutOfMemory();

// Allocation of the runtime's own records (contexts, working sets), which
// ends the process when memory runs out.
inline void* AllocateOrDie(std::size_t bytes) {
  void* block = Allocate(bytes);
  if (block == nullptr) OutOfMemory();
  return block;
}

// ---- Tensors ---------------------------------------------------------------

inline std::size_t ElementSize(int32_t type) {
  return type == kTypeComplex ? 2 * sizeof(double) : sizeof(int64_t);
}
inline bool IsElementType(int32_t type) {
  return type == kTypeInteger || type == kTypeReal || type == kTypeComplex;
}

// Copies and zero-fills `bytes` (a multiple of 8) of element data.
// Tensors here are mostly a few elements long: up to four words are moved
// in straight-line code that the compiler cannot turn into a string
// instruction, which is slow to start for so little data. Copies go word
// by word, as the elements were most likely just written word by word: a
// wider read of two such words would have to wait for both writes to
// finish. Zero-filling may write wider, two 16-byte pieces that overlap
// for three words.
inline void CopyElements(void* to, const void* from, std::size_t bytes) {
  if (bytes > 32) {
    std::memcpy(to, from, bytes);
    return;
  }
  auto* out = static_cast<char*>(to);
  const auto* in = static_cast<const char*>(from);
  if (bytes >= 8) std::memcpy(out, in, 8);
  if (bytes >= 16) std::memcpy(out + 8, in + 8, 8);
  if (bytes >= 24) std::memcpy(out + 16, in + 16, 8);
  if (bytes >= 32) std::memcpy(out + 24, in + 24, 8);
}

inline void ZeroElements(void* to, std::size_t bytes) {
  auto* out = static_cast<char*>(to);
  if (bytes > 32) {
    std::memset(out, 0, bytes);
  } else if (bytes >= 16) {
    const char zero[16] = {};
    std::memcpy(out, zero, 16);
    std::memcpy(out + bytes - 16, zero, 16);
  } else if (bytes == 8) {
    const int64_t zero = 0;
    std::memcpy(out, &zero, 8);
  }
}

// The one block of a tensor: a hidden header, the record, the extents and
// the element data, so that a cell can be given a tensor of a new shape
// without a second allocation when the old one fits.
struct TensorBlock {
  std::size_t data_capacity;  // bytes available for element data
  int64_t dims_capacity;      // extents available
  MTensorRecord record;
  // followed by int64_t dims[dims_capacity], then the element data
};

inline TensorBlock* BlockOf(MTensor tensor) {
  return reinterpret_cast<TensorBlock*>(reinterpret_cast<char*>(tensor) -
                                        offsetof(TensorBlock, record));
}

// The header and extent of a list: a block made for rank 1 keeps its
// elements this far from its start.
constexpr std::size_t kListHead = sizeof(TensorBlock) + sizeof(int64_t);

// Where a list made for rank 1 keeps its elements, found from the record
// alone.
inline char* ListElements(const MTensorRecord& t) {
  return reinterpret_cast<char*>(BlockOf(const_cast<MTensor>(&t))) + kListHead;
}

// ---- List stamps -------------------------------------------------------------
// A tensor the runtime made that is a rank-1 list of at most kStampedLength
// elements carries a stamp of its element type and length in the first of
// the record's words of the runtime's own (flags[0]); every other tensor has
// 0 there. The runtime restamps a tensor whenever it changes its type or
// shape. The short paths of the services read the type word and the stamp
// behind it as one 64-bit key: one compare tells them what they would
// otherwise read from five fields (rank 1, that extent and count, that type,
// element storage behind data), and since the stamp repeats the type, a
// record whose type was changed behind the runtime's back matches no key. A
// record that compiled code fills in itself has 0 in the runtime's words and
// takes the checked paths.
//
// A stamped list also keeps its elements at ListElements, right behind its
// extent, so that a short path finds them from the record's address instead
// of loading the data pointer first: one load less before the elements on
// every path that a solver's step runs through.
//
// Stamp layout: a tag in the high bits, the length from bit 4, the type in
// bits 0-3.
constexpr int64_t kStampedLength = 64;
constexpr int32_t kListStampTag = 0x4C530000;
constexpr int32_t kListStampLengthShift = 4;

constexpr int32_t ListStamp(int32_t type, int64_t length) {
  return kListStampTag | static_cast<int32_t>(length) << kListStampLengthShift | type;
}

// The type word and the stamp, as they lie in the record.
struct TypeAndStamp {
  int32_t type;
  int32_t stamp;
};
static_assert(offsetof(MTensorRecord, flags) == offsetof(MTensorRecord, type) + sizeof(int32_t));

// The key of a runtime-made list of this type and length.
constexpr uint64_t ListKey(int32_t type, int64_t length) {
  return std::bit_cast<uint64_t>(TypeAndStamp{type, ListStamp(type, length)});
}

// Sets a record's type and stamp with one write. A short path reads both as
// one key soon after, and a read that spans two separate writes has to wait
// until both have reached the cache, where one write hands its bytes on at
// once.
inline void SetKey(MTensorRecord& t, uint64_t key) {
  std::memcpy(reinterpret_cast<char*>(&t) + offsetof(MTensorRecord, type), &key, sizeof key);
}
inline void SetKey(MTensorRecord& t, int32_t type, int32_t stamp) {
  SetKey(t, std::bit_cast<uint64_t>(TypeAndStamp{type, stamp}));
}

// The key of a record: its type word and stamp, read as one.
inline uint64_t KeyOf(const MTensorRecord& t) {
  uint64_t key;
  std::memcpy(&key, reinterpret_cast<const char*>(&t) + offsetof(MTensorRecord, type), sizeof key);
  return key;
}

// The keys of the integer and the real list of three, the lists of a
// solver's ranking step.
constexpr uint64_t kIntegerListOfThree = ListKey(kTypeInteger, 3);
constexpr uint64_t kRealListOfThree = ListKey(kTypeReal, 3);

inline bool IsEightByteListOfThree(uint64_t key) {
  return key == kIntegerListOfThree || key == kRealListOfThree;
}

// Sets the type of a runtime-made tensor whose rank and extents are set,
// with the stamp that they call for.
inline void SetTypeAndRestamp(MTensorRecord& t, int32_t type) {
  const bool stamped =
      t.rank == 1 && t.dims[0] >= 0 && t.dims[0] <= kStampedLength && t.data == ListElements(t);
  SetKey(t, type, stamped ? ListStamp(type, t.dims[0]) : 0);
}

// Whether the tensor has this element type, rank and extents.
inline bool HasShape(const MTensorRecord& t, int32_t type, int64_t rank, const int64_t* extents) {
  if (t.type != type || t.rank != rank) return false;
  for (int64_t i = 0; i < rank; ++i) {
    if (t.dims[i] != extents[i]) return false;
  }
  return true;
}

// EnsureTensor for a cell whose tensor (if any) has another type or shape.
int32_t RefitTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                    int32_t no_memory_status);

// Gives an empty cell a new zero-filled list of `length` elements of
// `type`, at most kStampedLength of them. When memory runs out, returns
// `no_memory_status` and leaves the cell empty.
int32_t NewShortList(MTensorCell* cell, int32_t type, int64_t length, int32_t no_memory_status);

// Whether a request is for an integer or real list short enough to be
// stamped.
inline bool IsShortEightByteList(int32_t type, int64_t rank, const int64_t* extents) {
  return rank == 1 && (type | 1) == kTypeReal &&
         static_cast<uint64_t>(extents[0]) <= static_cast<uint64_t>(kStampedLength);
}

// For such a request: whether `held` is now that list, kept as it was or
// turned from a list of the other of the two types, zero-filled like any
// reused storage. Both have 8-byte elements, so its storage fits exactly,
// and the two keys differ in the lowest bit of each word.
inline bool RefillsList(MTensorRecord& held, int32_t type, int64_t length) {
  constexpr uint64_t kOtherEightByteType = ListKey(kTypeInteger, 0) ^ ListKey(kTypeReal, 0);
  const uint64_t wanted = ListKey(type, length);
  const uint64_t differs = KeyOf(held) ^ wanted;
  if (differs == 0) return true;
  if (differs != kOtherEightByteType) return false;
  SetKey(held, wanted);
  ZeroElements(ListElements(held), static_cast<std::size_t>(length) * sizeof(int64_t));
  return true;
}

// Makes *cell hold a tensor of this type, rank and extents (all >= 0). A
// tensor already of that type and shape is kept as it is; otherwise the
// storage of the tensor in the cell is reused when it fits, with its data
// zero-filled, and a new tensor comes zero-filled. When the element count
// overflows or memory runs out, returns `no_memory_status` and leaves the
// cell as it was.
//
// Inline because loops refill the same cells: there the tensor fits and
// the answer is a compare of keys, cheaper than the call. A loop that
// keeps turning one cell's list between integers and reals (positions, then
// values) only retags it, which is what RefitTensor would do at more cost.
inline int32_t EnsureTensor(MTensorCell* cell, int32_t type, int64_t rank, const int64_t* extents,
                            int32_t no_memory_status) {
  const MTensor held = *cell;
  if (held != nullptr) {
    if (IsShortEightByteList(type, rank, extents) && RefillsList(*held, type, extents[0])) {
      return kStatusSuccess;
    }
    if (HasShape(*held, type, rank, extents)) return kStatusSuccess;
  }
  return RefitTensor(cell, type, rank, extents, no_memory_status);
}

// Frees a tensor made by EnsureTensor (NULL is allowed).
inline void FreeTensor(MTensor tensor) {
  if (tensor != nullptr) Release(BlockOf(tensor));
}

// ---- Context ---------------------------------------------------------------

// Scratch storage of the context, kept until ReleaseTemporaries. Returns
// NULL when memory runs out. Its content does not survive the next call.
void* ContextScratch(RuntimeContext context, std::size_t bytes);

}  // namespace dorvel_internal::runtime

// ---- Services implemented in their own files --------------------------------
// The service table (services.cpp) is built from these.
namespace dorvel_internal::runtime {

// context.cpp
WorkingTensors* GetWorkingTensors(RuntimeContext context, int64_t n);
void ReleaseWorkingTensors(WorkingTensors* set);
void ReleaseTemporaries(RuntimeContext context, int32_t all);

// tensor.cpp
int32_t AllocateTensor(MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents);

// extract.cpp
int32_t ExtractParts(MTensorCell* result, MTensor source, int64_t n, const int32_t* kinds,
                     void** selectors);

// kernels.cpp
OperationKernel GetOperationKernel(int32_t code, int32_t first_type, int32_t second_type);

// compare.cpp
int32_t CompareReals(int32_t code, double tolerance, int64_t n, const double* values);
int32_t CompareComplex(int32_t code, double tolerance, int64_t n, const double* values,
                       int32_t* holds);

// named_functions.cpp: builds the registry once (called by the first
// CreateRuntimeContext; safe when threads race) and looks names up in it.
void BuildFunctionRegistry();
NamedFunction LookupFunction(const char* name);

// The named functions themselves.
int32_t CopyTensor(RuntimeContext context, int64_t argc, void** args, void* result);
int32_t Ordering(RuntimeContext context, int64_t argc, void** args, void* result);  // ordering.cpp
int32_t MaxRG(RuntimeContext context, int64_t argc, void** args, void* result);     // maximum.cpp

// The shared table (services.cpp).
extern const CompiledServices kCompiledServices;

}  // namespace dorvel_internal::runtime
