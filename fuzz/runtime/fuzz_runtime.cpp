// Fuzz target: arbitrary argument lists for the runtime services.
//
// The input is read as a sequence of service calls, each a selector byte
// followed by that service's arguments; every call checks the properties
// the service promises (see the *_checks.cpp files). After each input every
// tensor has been freed, the context's scratch released and no failure
// left armed, and the runtime holds exactly the blocks it held before.
#include <cstddef>
#include <cstdint>

#include "dorvel/runtime_testing.h"
#include "fuzz_support.h"

namespace {

using Check = void (*)(FuzzedDataProvider&, RuntimeContext);

constexpr Check kChecks[] = {fuzz::CheckAllocateTensor, fuzz::CheckExtractParts,
                             fuzz::CheckOrdering,       fuzz::CheckMaxRG,
                             fuzz::CheckIntegerPower,   fuzz::CheckCompareReals};

// The context lives as long as the process, as in a program.
RuntimeContext TheContext() {
  static const RuntimeContext context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  return context;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const RuntimeContext context = TheContext();
  FUZZ_CHECK(context != nullptr);
  const int64_t live = RuntimeLiveBlocks();
  FuzzedDataProvider data(bytes, size);
  for (int calls = 0; calls < 16 && data.remaining_bytes() > 0; ++calls) {
    const std::size_t which = data.ConsumeIntegralInRange<std::size_t>(0, std::size(kChecks) - 1);
    kChecks[which](data, context);
  }
  context->services->ReleaseTemporaries(context, 1);
  RuntimeFailAllocation(0);
  FUZZ_CHECK(RuntimeLiveBlocks() == live);
  return 0;
}
