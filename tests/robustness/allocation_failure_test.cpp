// Allocation failure at every point of one initialisation and one solve.
//
// A probe run first records which runtime service made each allocation.
// Then, for k = 1, 2, 3 ..., the k-th allocation from the start of a fresh
// initialisation is made to fail, until a run passes with no failure left
// to inject. A failure in tensor storage must come back as a status (5, or
// 403 from Ordering) with the caller's result untouched, nothing leaked and
// the module and context fit for the next solve, which must give the
// bit-identical answer. A failure in the runtime's own records (a working
// set) must end the process with the out-of-memory notice and code 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "dorvel/solver.h"
#include "module_state.h"
#include "test_support.h"

namespace {

// Puts the solver module back into the state of a fresh process: its
// constant order tensor is freed (it would become unreachable) and its
// state reset.
void ResetSolverModule() {
  dorvel_internal::runtime::FreeTensor(dorvel_internal::solver::module.initial_order);
  dorvel_internal::solver::module = dorvel_internal::solver::ModuleState{};
}

using dorvel_internal::testing::BitsOf;

// A typical request: it halves a few times and runs several secant steps.
constexpr double kTarget = 0.95, kCircles = 1000, kW300 = 30, kW100 = 80, kW50 = 130;

// What a caller's result holds before the solve; a failed solve keeps it.
constexpr double kUntouched = -12345.5;

// ---- Which service made which allocation ------------------------------------

struct ServiceCall {
  std::string service;
  int64_t before;  // allocation count on entry
  int64_t after;   // and on return
};

// A service table that forwards to the real one and notes, for every call,
// the range of allocation numbers it used. The module resolves its named
// functions through it, so those are noted as well.
class RecordingServices {
 public:
  // Runs one forwarded call and notes its allocations.
  template <typename Call>
  static auto Note(const char* service, Call call) {
    const int64_t before = RuntimeAllocationCount();
    auto answer = call();
    calls_.push_back({service, before, RuntimeAllocationCount()});
    return answer;
  }

  static RuntimeContext Make(RuntimeContext real) {
    real_ = real->services;
    calls_.clear();
    table_ = *real_;
    table_.GetWorkingTensors = [](RuntimeContext c, int64_t n) {
      return Note("GetWorkingTensors", [&] { return real_->GetWorkingTensors(c, n); });
    };
    table_.AllocateTensor = [](MTensorCell* cell, int32_t type, int64_t rank, int64_t* extents) {
      return Note("AllocateTensor",
                  [&] { return real_->AllocateTensor(cell, type, rank, extents); });
    };
    table_.ExtractParts = [](MTensorCell* r, MTensor s, int64_t n, const int32_t* k, void** sp) {
      return Note("ExtractParts", [&] { return real_->ExtractParts(r, s, n, k, sp); });
    };
    table_.LookupFunction = [](const char* name) -> NamedFunction {
      const std::string wanted = name;
      if (wanted == "CopyTensor") {
        copy_ = real_->LookupFunction(name);
        return [](RuntimeContext c, int64_t argc, void** args, void* result) {
          return Note("CopyTensor", [&] { return copy_(c, argc, args, result); });
        };
      }
      if (wanted == "Ordering") {
        ordering_ = real_->LookupFunction(name);
        return [](RuntimeContext c, int64_t argc, void** args, void* result) {
          return Note("Ordering", [&] { return ordering_(c, argc, args, result); });
        };
      }
      if (wanted == "MaxRG") {
        max_ = real_->LookupFunction(name);
        return [](RuntimeContext c, int64_t argc, void** args, void* result) {
          return Note("MaxRG", [&] { return max_(c, argc, args, result); });
        };
      }
      return real_->LookupFunction(name);
    };
    record_.services = &table_;
    return &record_;
  }

  // The service that made allocation number `n`, or "" when none did.
  static std::string ServiceOf(int64_t n) {
    for (const ServiceCall& call : calls_) {
      if (call.before < n && n <= call.after) return call.service;
    }
    return "";
  }

 private:
  static inline const CompiledServices* real_ = nullptr;
  static inline CompiledServices table_{};
  static inline RuntimeContextRecord record_{};
  static inline std::vector<ServiceCall> calls_;
  static inline NamedFunction copy_ = nullptr, ordering_ = nullptr, max_ = nullptr;
};

// ---- One initialisation and one solve ----------------------------------------

struct Outcome {
  int32_t init_status;
  int32_t solve_status;
  double result;
  int64_t init_allocations;  // allocations made by Initialize_dorvel
  int64_t allocations;       // by both calls
};

// A fresh initialisation with `init_context` and one solve on `context`,
// with the k-th allocation from the start made to fail (0: none).
Outcome InitializeAndSolve(RuntimeContext init_context, RuntimeContext context, int64_t k) {
  ResetSolverModule();
  Outcome o{};
  const int64_t start = RuntimeAllocationCount();
  RuntimeFailAllocation(k);
  o.init_status = Initialize_dorvel(init_context);
  o.init_allocations = RuntimeAllocationCount() - start;
  o.result = kUntouched;
  o.solve_status = dorvel(context, kTarget, kCircles, kW300, kW100, kW50, &o.result);
  RuntimeFailAllocation(0);
  o.allocations = RuntimeAllocationCount() - start;
  return o;
}

int32_t ExpectedStatus(const std::string& service) {
  return service == "Ordering" ? kStatusOrderingNoMemory : kStatusOutOfMemory;
}

class AllocationFailureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { context_ = CreateRuntimeContext(kRuntimeInterfaceVersion); }
  static inline RuntimeContext context_ = nullptr;
};

TEST_F(AllocationFailureTest, EveryAllocationOfAnInitialisationAndASolve) {
  ASSERT_NE(context_, nullptr);
  const Outcome probe = InitializeAndSolve(RecordingServices::Make(context_), context_, /*k=*/0);
  ASSERT_EQ(probe.init_status, kStatusSuccess);
  ASSERT_EQ(probe.solve_status, kStatusSuccess);
  ASSERT_GT(probe.result, 0.0);
  ASSERT_LT(probe.result, 0.5);
  const uint64_t answer = BitsOf(probe.result);
  const int64_t start = RuntimeAllocationCount() - probe.allocations;

  // The same run on the real table, for the live blocks of a good run.
  const Outcome plain = InitializeAndSolve(context_, context_, 0);
  ASSERT_EQ(BitsOf(plain.result), answer);
  const int64_t live_after_good_run = RuntimeLiveBlocks();

  std::string tried;  // the service of each allocation, in order
  int64_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    const std::string service =
        k <= probe.allocations ? RecordingServices::ServiceOf(start + k) : std::string("none");
    ASSERT_NE(service, "") << "an allocation outside every runtime service";
    if (k <= probe.allocations) tried += " " + service;

    if (service == "GetWorkingTensors") {
      EXPECT_EXIT(
          {
            RuntimeSetOutOfMemoryPause(0);
            InitializeAndSolve(context_, context_, k);
          },
          ::testing::ExitedWithCode(1), "No more memory available\\.");
      continue;
    }

    const Outcome o = InitializeAndSolve(context_, context_, k);
    if (o.allocations < k) {  // nothing left to fail: the run is a good one
      EXPECT_EQ(o.init_status, kStatusSuccess);
      EXPECT_EQ(o.solve_status, kStatusSuccess);
      EXPECT_EQ(BitsOf(o.result), answer);
      EXPECT_EQ(RuntimeLiveBlocks(), live_after_good_run);
      break;
    }
    EXPECT_EQ(BitsOf(o.result), BitsOf(kUntouched)) << service;
    EXPECT_EQ(RuntimeWorkingSetCount(context_), 0) << service;
    if (k <= o.init_allocations) {
      EXPECT_EQ(o.init_status, ExpectedStatus(service)) << service;
      EXPECT_EQ(o.solve_status, kStatusNotInitialized);
    } else {
      EXPECT_EQ(o.init_status, kStatusSuccess);
      EXPECT_EQ(o.solve_status, ExpectedStatus(service)) << service;
    }

    // With allocation working again the same module and context answer as
    // before, and hold exactly what a good run holds.
    double again = kUntouched;
    EXPECT_EQ(Initialize_dorvel(context_), kStatusSuccess);
    EXPECT_EQ(dorvel(context_, kTarget, kCircles, kW300, kW100, kW50, &again), kStatusSuccess);
    EXPECT_EQ(BitsOf(again), answer) << service;
    EXPECT_EQ(RuntimeLiveBlocks(), live_after_good_run) << service;
  }
  EXPECT_EQ(k, probe.allocations + 1);
  std::printf("allocation failure points tried: %lld (%s )\n", static_cast<long long>(k - 1),
              tried.c_str());
  ResetSolverModule();
}

TEST_F(AllocationFailureTest, NoMemoryForAContextEndsTheProcess) {
  EXPECT_EXIT(
      {
        RuntimeSetOutOfMemoryPause(0);
        RuntimeFailAllocation(1);
        CreateRuntimeContext(kRuntimeInterfaceVersion);
      },
      ::testing::ExitedWithCode(1), "No more memory available\\.");
}

}  // namespace
