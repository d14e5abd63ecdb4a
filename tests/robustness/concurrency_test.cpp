// Two threads solving at the same time, each on a context of its own,
// after one initialisation on the main thread: both must give the answers
// that one thread alone gives. Built with ThreadSanitizer, this also finds
// any unguarded write to shared state during a solve (the comparison's
// factor memo, the module state).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/solver.h"
#include "test_support.h"

namespace {

constexpr int kSolvesPerThread = 10000;

// Contexts are never released; kept here they stay reachable to the end.
RuntimeContext contexts[3];

struct Request {
  double target, circles, w300, w100, w50;
};

using dorvel_internal::testing::BitsOf;

// The bits of the answer, or a status in the high word when the solve fails.
uint64_t Solve(RuntimeContext context, const Request& r) {
  double x = 0.0;
  const int32_t status = dorvel(context, r.target, r.circles, r.w300, r.w100, r.w50, &x);
  return status == kStatusSuccess ? BitsOf(x) : (uint64_t{0xDEAD} << 48) | uint32_t(status);
}

// Solves the requests in turn, kSolvesPerThread times in all, and counts the
// answers that differ from `expected`. With `other_tolerance`, it also runs
// a comparison at a tolerance other than the solver's between solves: were
// the factor memo shared, the solver on the other thread could pick up this
// tolerance's factor, and this comparison the solver's.
int CountMismatches(RuntimeContext& context, const std::vector<Request>& requests,
                    const std::vector<uint64_t>& expected, bool other_tolerance) {
  context = CreateRuntimeContext(kRuntimeInterfaceVersion);
  if (context == nullptr) return kSolvesPerThread;
  // 1 and 1 + 2^-40 are equal within 20 bits, not within the solver's 7.
  const double close[2] = {1.0, 1.0 + std::ldexp(1.0, -40)};
  int mismatches = 0;
  for (int i = 0; i < kSolvesPerThread; ++i) {
    const size_t j = static_cast<size_t>(i) % requests.size();
    if (Solve(context, requests[j]) != expected[j]) ++mismatches;
    if (other_tolerance && context->services->CompareReals(1, 20.0, 2, close) != 1) ++mismatches;
  }
  return mismatches;
}

TEST(ConcurrencyTest, TwoThreadsAnswerAsOneThreadAlone) {
  RuntimeContext main_context = contexts[0] = CreateRuntimeContext(kRuntimeInterfaceVersion);
  ASSERT_NE(main_context, nullptr);
  ASSERT_EQ(Initialize_dorvel(main_context), kStatusSuccess);

  const std::vector<Request> first = {
      {0.95, 1000, 30, 80, 130}, {0.9, 500, 16, 50, 90}, {0.99, 2000, 20, 60, 100}};
  const std::vector<Request> second = {
      {0.8, 300, 25.5, 70, 120}, {0.97, 1500, 10, 40, 80}, {0.6, 50, 50, 100, 150}};
  std::vector<uint64_t> first_alone, second_alone;
  for (const Request& r : first) first_alone.push_back(Solve(main_context, r));
  for (const Request& r : second) second_alone.push_back(Solve(main_context, r));
  // The two threads must have different work, and every request a real answer.
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_NE(first_alone[i] >> 48, 0xDEADu) << i;
    ASSERT_NE(second_alone[i] >> 48, 0xDEADu) << i;
    ASSERT_NE(first_alone[i], second_alone[i]) << i;
  }

  int first_mismatches = -1, second_mismatches = -1;
  std::thread a(
      [&] { first_mismatches = CountMismatches(contexts[1], first, first_alone, false); });
  std::thread b(
      [&] { second_mismatches = CountMismatches(contexts[2], second, second_alone, true); });
  a.join();
  b.join();
  EXPECT_EQ(first_mismatches, 0);
  EXPECT_EQ(second_mismatches, 0);

  // And the main thread still answers as before.
  for (size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(Solve(main_context, first[i]), first_alone[i]);
  Uninitialize_dorvel(main_context);
}

}  // namespace
