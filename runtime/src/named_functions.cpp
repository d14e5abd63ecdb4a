// The runtime's named functions, and the registry through which compiled
// code fetches them by name.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "internal.h"

namespace dorvel_internal::runtime {
namespace {

struct FunctionEntry {
  const char* name;
  NamedFunction function;
};

// Every function the runtime offers by name.
constexpr FunctionEntry kNamedFunctions[] = {
    {"CopyTensor", CopyTensor},
    {"MaxRG", MaxRG},
    {"Ordering", Ordering},
};
constexpr std::size_t kFunctionCount = std::size(kNamedFunctions);

// The answer to a name the runtime does not have.
int32_t UnknownFunction(RuntimeContext, int64_t, void**, void*) {
  return kStatusBadArguments;
}

// The entries sorted by name, for a binary search.
struct Registry {
  FunctionEntry entries[kFunctionCount];
};

Registry MakeRegistry() {
  Registry registry{};
  std::copy(std::begin(kNamedFunctions), std::end(kNamedFunctions), registry.entries);
  std::sort(std::begin(registry.entries), std::end(registry.entries),
            [](const FunctionEntry& a, const FunctionEntry& b) {
              return std::strcmp(a.name, b.name) < 0;
            });
  return registry;
}

// Built on first use; the compiler guards the initialisation, so threads
// that create their first contexts at the same time all see one registry.
const Registry& TheRegistry() {
  static const Registry registry = MakeRegistry();
  return registry;
}

bool IsTensor(MTensor t) {
  return t != nullptr && IsElementType(t->type) && t->rank >= 0 &&
         (t->rank == 0 || t->dims != nullptr) && (t->count == 0 || t->data != nullptr);
}

}  // namespace

void BuildFunctionRegistry() {
  (void)TheRegistry();
}

NamedFunction LookupFunction(const char* name) {
  if (name == nullptr) return UnknownFunction;
  const Registry& registry = TheRegistry();
  const FunctionEntry* begin = std::begin(registry.entries);
  const FunctionEntry* end = std::end(registry.entries);
  const FunctionEntry* found = std::lower_bound(
      begin, end, name,
      [](const FunctionEntry& entry, const char* key) { return std::strcmp(entry.name, key) < 0; });
  if (found == end || std::strcmp(found->name, name) != 0) return UnknownFunction;
  return found->function;
}

namespace {

void CopyThreeWords(void* to, const void* from) {
  auto* words = static_cast<int64_t*>(to);
  const auto* source = static_cast<const int64_t*>(from);
  words[0] = source[0];
  words[1] = source[1];
  words[2] = source[2];
}

// A solver's first copy of a list of three, into a cell that holds nothing
// yet. Out of line, so that the short path of CopyTensor, which the later
// copies take, needs no stack frame.
[[gnu::noinline]] int32_t CopyListOfThreeIntoEmptyCell(const MTensorRecord& source,
                                                       MTensorCell* result_cell) {
  const int32_t status = NewShortList(result_cell, source.type, 3, kStatusOutOfMemory);
  if (status == kStatusSuccess) CopyThreeWords((*result_cell)->data, ListElements(source));
  return status;
}

// CopyTensor for every call that its short path does not answer. Out of
// line, so that the short path needs no stack frame, and kept with all of
// CopyTensor's arguments (noipa: the unused context is not dropped), so that
// the short path hands them on in the registers they came in.
[[gnu::noipa]] int32_t CopyAnyTensor(RuntimeContext, int64_t argc, void** args, void* result) {
  if (argc != 1 || args == nullptr || args[0] == nullptr || result == nullptr) {
    return kStatusBadArguments;
  }
  auto* source_cell = static_cast<MTensorCell*>(args[0]);
  auto* result_cell = static_cast<MTensorCell*>(result);
  const MTensor source = *source_cell;
  if (!IsTensor(source)) return kStatusBadArguments;
  if (result_cell == source_cell || *result_cell == source) return kStatusSuccess;

  const int32_t status =
      EnsureTensor(result_cell, source->type, source->rank, source->dims, kStatusOutOfMemory);
  if (status != kStatusSuccess) return status;
  const std::size_t bytes = static_cast<std::size_t>(source->count) * ElementSize(source->type);
  if (bytes > 0) CopyElements((*result_cell)->data, source->data, bytes);
  return kStatusSuccess;
}

}  // namespace

// CopyTensor(source cell) -> result cell: the result gets the source's type,
// shape and elements. When memory runs out the result cell keeps what it had.
int32_t CopyTensor(RuntimeContext context, int64_t argc, void** args, void* result) {
  // A solver's loop copies a list of three integers or reals into a cell
  // apart from it that holds a list of the same type and length from its
  // last step, or nothing yet: only the elements move.
  if (argc == 1 && args != nullptr && args[0] != nullptr && result != nullptr) {
    auto* result_cell = static_cast<MTensorCell*>(result);
    const MTensor source = *static_cast<MTensorCell*>(args[0]);
    const MTensor held = *result_cell;
    if (source != nullptr && held != source) {
      const uint64_t key = KeyOf(*source);
      if (IsEightByteListOfThree(key)) {
        if (held == nullptr) return CopyListOfThreeIntoEmptyCell(*source, result_cell);
        if (KeyOf(*held) == key) {
          CopyThreeWords(ListElements(*held), ListElements(*source));
          return kStatusSuccess;
        }
      }
    }
  }
  return CopyAnyTensor(context, argc, args, result);
}

}  // namespace dorvel_internal::runtime
