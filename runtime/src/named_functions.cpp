// The registry through which compiled code fetches the runtime's named
// functions by name.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "services.h"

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

}  // namespace dorvel_internal::runtime
