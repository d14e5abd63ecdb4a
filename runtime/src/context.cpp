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

// Bytes of n cells; a count that no allocation could hold is out of memory.
std::size_t CellBytes(int64_t n, std::size_t extra) {
  if (static_cast<uint64_t>(n) > (SIZE_MAX - extra) / sizeof(MTensorCell)) OutOfMemory();
  return extra + static_cast<std::size_t>(n) * sizeof(MTensorCell);
}

SetBlock* NewSet(int64_t n) {
  auto* block = static_cast<SetBlock*>(AllocateOrDie(CellBytes(n, sizeof(SetBlock))));
  block->slots_inline = true;
  block->set.slots = InlineSlots(block);
  block->set.length = n;
  block->set.in_use = 1;
  for (int64_t i = 0; i < n; ++i) block->set.slots[i] = nullptr;
  return block;
}

// Gives a free set n cells: its tensors first, empty cells after.
void GrowSet(SetBlock* block, int64_t n) {
  auto* slots = static_cast<MTensorCell*>(AllocateOrDie(CellBytes(n, 0)));
  WorkingTensors& set = block->set;
  for (int64_t i = 0; i < n; ++i) slots[i] = i < set.length ? set.slots[i] : nullptr;
  if (!block->slots_inline) Release(set.slots);
  block->slots_inline = false;
  set.slots = slots;
  set.length = n;
}

void PushSet(ContextState* state, SetBlock* block) {
  if (state->set_count == state->set_capacity) {
    const int64_t capacity = 2 * state->set_capacity;
    auto* sets = static_cast<SetBlock**>(
        AllocateOrDie(static_cast<std::size_t>(capacity) * sizeof(SetBlock*)));
    if (state->set_count > 0) {
      std::memcpy(sets, state->sets,
                  static_cast<std::size_t>(state->set_count) * sizeof(SetBlock*));
    }
    if (state->sets != state->inline_sets) Release(state->sets);
    state->sets = sets;
    state->set_capacity = capacity;
  }
  state->sets[state->set_count++] = block;
}

void FreeSet(SetBlock* block) {
  WorkingTensors& set = block->set;
  for (int64_t i = 0; i < set.length; ++i) FreeTensor(set.slots[i]);
  if (!block->slots_inline) Release(set.slots);
  Release(block);
}

}  // namespace

WorkingTensors* GetWorkingTensors(RuntimeContext context, int64_t n) {
  ContextState* state = StateOf(context);
  if (n < 0) n = 0;
  if (state->set_count > 0) {
    SetBlock* top = state->sets[state->set_count - 1];
    if (!top->set.in_use) {
      if (top->set.length < n) GrowSet(top, n);
      top->set.in_use = 1;
      return &top->set;
    }
  }
  SetBlock* block = NewSet(n);
  PushSet(state, block);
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
  auto* state = static_cast<ContextState*>(AllocateOrDie(sizeof(ContextState)));
  state->record.services = &kCompiledServices;
  state->sets = state->inline_sets;
  state->set_count = 0;
  state->set_capacity = std::size(state->inline_sets);
  state->scratch = nullptr;
  state->scratch_bytes = 0;
  return &state->record;
}

int64_t RuntimeWorkingSetCount(RuntimeContext context) {
  return dorvel_internal::runtime::StateOf(context)->set_count;
}

}  // extern "C"
