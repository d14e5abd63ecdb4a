/*
 * Checks how the solver module comes up, is torn down and comes up again, by looking at the global
 * module state as well as at dorvel's status and result. The fixture initialises the module before
 * each test, so a test that needs another starting point first calls Uninitialize_dorvel or
 * overwrites the module with an empty state. Where the steps of an initialisation matter, a copied
 * service table that logs its lookups takes the place of the real one. The tests share one module,
 * so what a test stores there stays until a later step replaces it.
 */
#include <cmath>
#include <string>
#include <vector>

#include "dorvel/runtime_testing.h"
#include "solver_fixture.h"

// An order tensor dropped by a test that resets the module stays reachable
// here, as it would in the module (external linkage keeps the store).
MTensor retired_order = nullptr;

namespace {

using dorvel_internal::solver::module;

// A service table that records the names looked up and can withhold the
// integer power kernel. Only Initialize_dorvel runs on it.
struct RecordingRuntime {
  // Static, because the table holds plain function pointers: the lambdas below cannot capture and
  // reach their state only this way.
  static inline std::vector<std::string> lookups;
  static inline bool without_power = false;
  static inline CompiledServices table;
  static inline RuntimeContextRecord context;

  // Clears the log and returns the same static record on each call. The record must outlive the
  // test, since a module initialised with it keeps a pointer to the table. Passing in a context
  // that Make returned would make the forwarding calls recurse without end.
  static RuntimeContext Make(RuntimeContext real, bool no_power) {
    lookups.clear();
    without_power = no_power;
    // The whole table is copied first, so the services not replaced below still work.
    table = *real->services;
    table.LookupFunction = [](const char* name) {
      lookups.emplace_back(name);
      return context_real->services->LookupFunction(name);
    };
    table.GetOperationKernel = [](int32_t code, int32_t t1, int32_t t2) -> OperationKernel {
      // Logged before the kernel is withheld, so that a refused request shows up in lookups too.
      lookups.emplace_back("kernel " + std::to_string(code));
      if (without_power) return nullptr;
      return context_real->services->GetOperationKernel(code, t1, t2);
    };
    context_real = real;
    context.services = &table;
    return &context;
  }
  static inline RuntimeContext context_real = nullptr;
};

using LifecycleTest = SolverTest;

TEST_F(LifecycleTest, ConstantsAreStoredByTheirBits) {
  const dorvel_internal::solver::ModelConstants& k = module.model;
  struct Named {
    double value;
    uint64_t bits;
  } table[] = {
      {k.H, 0xBFE0000000000000},   {k.ONE, 0x3FF0000000000000}, {k.M1, 0xBFF0000000000000},
      {k.M3, 0xC008000000000000},  {k.C16, 0x4030000000000000}, {k.B1, 0x3FC3D70A3D70A3D7},
      {k.B2, 0x3FA5D2F1A9FBE76D},  {k.B0, 0x3FEC5BF891B4EF6A},  {k.K2, 0x3FF20DD750429B6D},
      {k.K4, 0x40020DD750429B6D},  {k.K16, 0x40220DD750429B6D}, {k.KPI, 0x3FF45F306DC9C883},
      {k.KHI, 0x3FE812746B0379E6}, {k.KLO, 0x3FC812746B0379E6}, {k.KZ, 0x3FD8D07B08415414},
  };
  // Bits are compared because == on doubles takes 0.0 and -0.0 as equal.
  for (const Named& n : table) EXPECT_EQ(BitsOf(n.value), n.bits);

  // B0, KHI and KLO sit one unit in the last place below the correctly
  // rounded values of the expressions they stand for.
  const long double pi = 3.141592653589793238462643383279502884L;
  const long double root = std::sqrt(pi);
  // The cast to double comes before the step: nextafter on a long double would move by that type's
  // own spacing.
  EXPECT_EQ(k.B0, std::nextafter(static_cast<double>(root / 2), 0.0));
  EXPECT_EQ(k.KHI, std::nextafter(static_cast<double>(4 / (3 * root)), 0.0));
  EXPECT_EQ(k.KLO, std::nextafter(static_cast<double>(1 / (3 * root)), 0.0));
  EXPECT_NEAR(k.KZ * 6, 2.3263478740408408, 1e-15);  // 0.99 quantile of the normal

  const dorvel_internal::solver::SolverConstants& s = module.solver;
  EXPECT_EQ(s.first_trial, 0.5);
  EXPECT_EQ(s.no_secant_result, 10.0);
  EXPECT_EQ(s.tolerance_bits, 7.0);
  // After 25 halvings x0 is 2^-26 and the second point 0, so the squared step is exactly this
  // limit; one halving more gives 2^-54, below it.
  EXPECT_EQ(s.min_squared_step, std::ldexp(1.0, -52));
  EXPECT_EQ(s.zero, 0);
  EXPECT_EQ(s.two, 2);
  EXPECT_EQ(s.three, 3);
  EXPECT_EQ(s.ten, 10);
  EXPECT_EQ(s.six, 6);

  ASSERT_NE(module.initial_order, nullptr);
  const auto* order = static_cast<const int64_t*>(module.initial_order->data);
  EXPECT_EQ(module.initial_order->type, kTypeInteger);
  EXPECT_EQ(module.initial_order->rank, 1);
  EXPECT_EQ(module.initial_order->count, 3);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 3);
}

TEST_F(LifecycleTest, SecondInitialisationChangesNothing) {
  const CompiledServices* table = module.services;
  MTensor order = module.initial_order;
  // This context has a different table, so a second initialisation that stored anything would show
  // in module.services, and one that got as far as a lookup would show in the log.
  RuntimeContext other = RecordingRuntime::Make(context_, false);
  EXPECT_EQ(Initialize_dorvel(other), 0);
  EXPECT_EQ(module.services, table);
  EXPECT_EQ(module.initial_order, order);
  EXPECT_TRUE(RecordingRuntime::lookups.empty());
}

TEST_F(LifecycleTest, ReinitialisationAfterUninitialiseRunsEveryStep) {
  double before = 0, after = 0;
  ASSERT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &before), 0);
  Uninitialize_dorvel(context_);
  EXPECT_EQ(module.initialized, 0);
  // A solve after Uninitialize_dorvel still runs on what was stored.
  ASSERT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &after), 0);
  EXPECT_EQ(BitsOf(after), BitsOf(before));

  // Taken before the second initialisation, to tell a reused tensor from a new one.
  MTensor order = module.initial_order;
  RuntimeContext recording = RecordingRuntime::Make(context_, false);
  EXPECT_EQ(Initialize_dorvel(recording), 0);
  EXPECT_EQ(module.initialized, 1);
  EXPECT_EQ(module.services, &RecordingRuntime::table);
  EXPECT_EQ(module.initial_order, order);  // the cell's tensor is reused
  // The vectors are compared position by position, so the order of the lookups is checked along
  // with the names.
  const std::vector<std::string> expected = {"CopyTensor", "kernel 263", "MaxRG", "Ordering"};
  EXPECT_EQ(RecordingRuntime::lookups, expected);
  const auto* elements = static_cast<const int64_t*>(module.initial_order->data);
  // Folds the elements into one number: 1 * 100 + 2 * 10 + 3 = 123. A reused tensor must hold 1,
  // 2, 3 again whatever the solves before did.
  EXPECT_EQ(elements[0] * 100 + elements[1] * 10 + elements[2], 123);
}

TEST_F(LifecycleTest, MissingPowerKernelStopsAfterCopyTensor) {
  Uninitialize_dorvel(context_);
  RuntimeContext recording = RecordingRuntime::Make(context_, true);
  EXPECT_EQ(Initialize_dorvel(recording), kStatusUnresolved);
  // MaxRG and Ordering, which follow in a full run, are absent: the first failure ends the
  // initialisation.
  const std::vector<std::string> expected = {"CopyTensor", "kernel 263"};
  EXPECT_EQ(RecordingRuntime::lookups, expected);
  EXPECT_EQ(module.initialized, 0);
  // The kernel was stored as missing: a solve must refuse to run.
  double result = 7.0;
  // The cleared flag alone would not cause this, as a solve after Uninitialize_dorvel still runs;
  // the missing kernel does.
  EXPECT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &result), kStatusNotInitialized);
  EXPECT_EQ(result, 7.0);
  // The next initialisation starts over and succeeds.
  EXPECT_EQ(Initialize_dorvel(context_), 0);
  EXPECT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &result), 0);
}

TEST_F(LifecycleTest, SolveBeforeAnyInitialisationIsRefused) {
  // Keeps the tensor's handle while the module is empty. The checks up to the restore are EXPECTs,
  // so a failing one does not return early and leave the module blank for later tests.
  const dorvel_internal::solver::ModuleState saved = module;
  module = dorvel_internal::solver::ModuleState{};  // the state at process start
  Uninitialize_dorvel(context_);
  EXPECT_EQ(module.initialized, 0);
  double result = 7.0;
  EXPECT_EQ(dorvel(context_, 0.95, 1000, 30, 80, 130, &result), kStatusNotInitialized);
  EXPECT_EQ(result, 7.0);
  module = saved;
}

TEST_F(LifecycleTest, AllocationFailureLeavesTheModuleUninitialised) {
  retired_order = module.initial_order;
  // The empty state has no tensor to reuse, so the initialisation has to allocate one and meets
  // the failure set next.
  module = dorvel_internal::solver::ModuleState{};
  RuntimeFailAllocation(1);
  EXPECT_EQ(Initialize_dorvel(context_), kStatusOutOfMemory);
  RuntimeFailAllocation(0);
  EXPECT_EQ(module.initialized, 0);
  EXPECT_EQ(module.initial_order, nullptr);
  EXPECT_EQ(Initialize_dorvel(context_), 0);
  EXPECT_EQ(module.initialized, 1);
}

}  // namespace
