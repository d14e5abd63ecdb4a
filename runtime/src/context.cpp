// Runtime contexts: the working-set stack and the call scratch.
#include "context.h"

#include <cstring>
#include <iterator>

#include "allocator.h"
#include "dorvel/runtime_testing.h"
#include "services.h"
#include "tensor.h"

namespace dorvel_internal::runtime {
namespace {

// A working set and, right behind it, the cells it was created with. A set
// that grows later gets its cells in a block of their own.
struct SetBlock {
  WorkingTensors set;
  bool slots_inline;
};

MTensorCell* InlineSlots(SetBlock* block) {
  return reinterpret_cast<MTensorCell*>(block + 1);
}

struct ContextState {
  RuntimeContextRecord record;  // first, so that a RuntimeContext is its address
  SetBlock** sets;              // the stack, bottom first: inline_sets or a block
  int64_t set_count;
  int64_t set_capacity;
  void* scratch;
  std::size_t scratch_bytes;
  // Room for the first sets, so that lending one needs no allocation for
  // the stack and a full release leaves the context holding nothing.
  SetBlock* inline_sets[4];
};

ContextState* StateOf(RuntimeContext context) {
  return reinterpret_cast<ContextState*>(context);
}

// A context with no sets and no scratch; NULL when memory runs out.
ContextState* NewContextState() {
  auto* state = static_cast<ContextState*>(Allocate(sizeof(ContextState)));
  if (state == nullptr) return nullptr;
  state->record.services = &kCompiledServices;
  state->sets = state->inline_sets;
  state->set_count = 0;
  state->set_capacity = std::size(state->inline_sets);
  state->scratch = nullptr;
  state->scratch_bytes = 0;
  return state;
}

// The free top set of the context, grown to n cells (its tensors first,
// empty cells after), or a new free set of n cells pushed on its stack.
// NULL when memory runs out, with the context as it was; *made tells
// whether the set is new.
SetBlock* FreeTopSet(ContextState* state, int64_t n, bool* made) {
  *made = false;
  if (static_cast<uint64_t>(n) > (SIZE_MAX - sizeof(SetBlock)) / sizeof(MTensorCell)) {
    return nullptr;
  }
  const std::size_t cell_bytes = static_cast<std::size_t>(n) * sizeof(MTensorCell);
  if (state->set_count > 0) {
    SetBlock* top = state->sets[state->set_count - 1];
    if (!top->set.in_use) {
      if (top->set.length >= n) return top;
      auto* slots = static_cast<MTensorCell*>(Allocate(cell_bytes));
      if (slots == nullptr) return nullptr;
      WorkingTensors& set = top->set;
      for (int64_t i = 0; i < n; ++i) slots[i] = i < set.length ? set.slots[i] : nullptr;
      if (!top->slots_inline) Release(set.slots);
      top->slots_inline = false;
      set.slots = slots;
      set.length = n;
      return top;
    }
  }
  if (state->set_count == state->set_capacity) {
    const int64_t capacity = 2 * state->set_capacity;
    auto* sets =
        static_cast<SetBlock**>(Allocate(static_cast<std::size_t>(capacity) * sizeof(SetBlock*)));
    if (sets == nullptr) return nullptr;
    std::memcpy(sets, state->sets, static_cast<std::size_t>(state->set_count) * sizeof(SetBlock*));
    if (state->sets != state->inline_sets) Release(state->sets);
    state->sets = sets;
    state->set_capacity = capacity;
  }
  auto* block = static_cast<SetBlock*>(Allocate(sizeof(SetBlock) + cell_bytes));
  if (block == nullptr) return nullptr;
  block->slots_inline = true;
  block->set.slots = InlineSlots(block);
  block->set.length = n;
  block->set.in_use = 0;
  for (int64_t i = 0; i < n; ++i) block->set.slots[i] = nullptr;
  state->sets[state->set_count++] = block;
  *made = true;
  return block;
}

void FreeSet(SetBlock* block) {
  WorkingTensors& set = block->set;
  for (int64_t i = 0; i < set.length; ++i) FreeTensor(set.slots[i]);
  if (!block->slots_inline) Release(set.slots);
  Release(block);
}

}  // namespace

// Compiled code has no answer for a set it cannot have: out of memory ends
// the process here (a host that must go on reserves its set first, see
// RuntimeReserveWorkingSet).
WorkingTensors* GetWorkingTensors(RuntimeContext context, int64_t n) {
  bool made = false;
  SetBlock* block = FreeTopSet(StateOf(context), n < 0 ? 0 : n, &made);
  if (block == nullptr) OutOfMemory();
  block->set.in_use = 1;
  return &block->set;
}

void ReleaseWorkingTensors(WorkingTensors* set) {
  if (set != nullptr) set->in_use = 0;
}

void ReleaseTemporaries(RuntimeContext context, int32_t all) {
  ContextState* state = StateOf(context);
  if (state->scratch != nullptr) {
    Release(state->scratch);
    state->scratch = nullptr;
    state->scratch_bytes = 0;
  }
  if (all == 0) return;
  for (int64_t i = 0; i < state->set_count; ++i) FreeSet(state->sets[i]);
  if (state->sets != state->inline_sets) Release(state->sets);
  state->sets = state->inline_sets;
  state->set_count = 0;
  state->set_capacity = std::size(state->inline_sets);
}

void* ContextScratch(RuntimeContext context, std::size_t bytes) {
  ContextState* state = StateOf(context);
  if (bytes <= state->scratch_bytes) return state->scratch;
  void* scratch = Allocate(bytes);
  if (scratch == nullptr) return nullptr;
  Release(state->scratch);
  state->scratch = scratch;
  state->scratch_bytes = bytes;
  return scratch;
}

}  // namespace dorvel_internal::runtime

extern "C" {

RuntimeContext CreateRuntimeContext(int32_t version) {
  using namespace dorvel_internal::runtime;
  if (version != kRuntimeInterfaceVersion) return nullptr;
  BuildFunctionRegistry();
  ContextState* state = NewContextState();
  if (state == nullptr) OutOfMemory();
  return &state->record;
}

int64_t RuntimeWorkingSetCount(RuntimeContext context) {
  return dorvel_internal::runtime::StateOf(context)->set_count;
}

// ---- Host services ----------------------------------------------------------
// For a host that must not end its process (dorvel/runtime_host.h): the
// same records, and a status where compiled code's entry points end it.

RuntimeContext RuntimeTryCreateContext(int32_t version) {
  using namespace dorvel_internal::runtime;
  if (version != kRuntimeInterfaceVersion) return nullptr;
  BuildFunctionRegistry();
  ContextState* state = NewContextState();
  return state == nullptr ? nullptr : &state->record;
}

void RuntimeDestroyContext(RuntimeContext context) {
  using namespace dorvel_internal::runtime;
  if (context == nullptr) return;
  ReleaseTemporaries(context, 1);
  Release(StateOf(context));
}

int32_t RuntimeReserveWorkingSet(RuntimeContext context, int64_t n, const int32_t* types,
                                 int64_t length) {
  using namespace dorvel_internal::runtime;
  if (n < 0 || length < 0 || (n > 0 && types == nullptr)) return kStatusBadArguments;
  for (int64_t i = 0; i < n; ++i) {
    if (!IsElementType(types[i])) return kStatusBadArguments;
  }
  ContextState* state = StateOf(context);
  bool made = false;
  SetBlock* block = FreeTopSet(state, n, &made);
  if (block == nullptr) return kStatusOutOfMemory;
  for (int64_t i = 0; i < n; ++i) {
    if (EnsureTensor(&block->set.slots[i], types[i], 1, &length, kStatusOutOfMemory) !=
        kStatusSuccess) {
      if (made) {
        --state->set_count;
        FreeSet(block);
      }
      return kStatusOutOfMemory;
    }
  }
  return kStatusSuccess;
}

}  // extern "C"
