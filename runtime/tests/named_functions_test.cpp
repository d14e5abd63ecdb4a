// The named-function registry.
#include <gtest/gtest.h>

#include <complex>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "services.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Extents;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::LiveBlocks;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;

TEST(LookupFunction, FindsTheRuntimesFunctions) {
  EXPECT_EQ(Services().LookupFunction("CopyTensor"), &dorvel_internal::runtime::CopyTensor);
  EXPECT_EQ(Services().LookupFunction("MaxRG"), &dorvel_internal::runtime::MaxRG);
  EXPECT_EQ(Services().LookupFunction("Ordering"), &dorvel_internal::runtime::Ordering);
}

TEST(LookupFunction, UnknownNameGivesAFunctionAnsweringTwelve) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {1}, {1.0});
  void* args[] = {&source.tensor, &result.tensor};
  for (const char* name : {"", "copytensor", "CopyTensor ", "Copy", "Orderings", "MaxR", "ZZZ",
                           static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(name == nullptr ? "(null)" : name);
    NamedFunction function = Services().LookupFunction(name);
    ASSERT_NE(function, nullptr);
    EXPECT_NE(function, &dorvel_internal::runtime::CopyTensor);
    EXPECT_EQ(function(dorvel_internal::testing::SharedContext(), 1, args, &result.tensor),
              kStatusBadArguments);
    EXPECT_EQ(result.tensor, nullptr);
  }
}

// Contexts made at the same time by two threads, in a process whose first
// context it is, see one complete registry. Exits with 0 when they do.
RuntimeContext raced_contexts[2];  // kept reachable for the leak checker

[[noreturn]] void CreateFirstContextsInTwoThreads() {
  bool ok[2] = {false, false};
  auto create = [&ok](int i) {
    RuntimeContext context = raced_contexts[i] = CreateRuntimeContext(4);
    ok[i] =
        context != nullptr &&
        context->services->LookupFunction("Ordering") == &dorvel_internal::runtime::Ordering &&
        context->services->LookupFunction("CopyTensor") == &dorvel_internal::runtime::CopyTensor;
  };
  std::thread first(create, 0), second(create, 1);
  first.join();
  second.join();
  std::exit(ok[0] && ok[1] ? 0 : 2);
}

TEST(LookupFunctionDeathTest, RegistryBuiltByRacingThreads) {
  // A fresh process, so that the registry is not built yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CreateFirstContextsInTwoThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
