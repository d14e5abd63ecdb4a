// What the library makes for a thread is freed when the thread ends, also
// when memory ran out on the thread's first call, and running out is a
// status, never the end of the process.
//
// The runtime counts live blocks per thread, so each thread measures its
// own: a probe made before the thread's first call records the count then,
// and again when the thread ends. Thread-local objects are destroyed in the
// reverse order of their making, so the probe's second look comes after
// the library has freed the thread's context.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "dorvel/dorvel.h"
#include "dorvel/runtime_testing.h"
#include "module_state.h"
#include "requests.h"

namespace library_test {
namespace {

std::atomic<int64_t> blocks_left_behind{0};
std::atomic<int> threads_measured{0};

struct ThreadProbe {
  int64_t at_start = RuntimeLiveBlocks();
  ~ThreadProbe() {
    blocks_left_behind += RuntimeLiveBlocks() - at_start;
    ++threads_measured;
  }
};

// Runs `work` on a new thread between the two looks of a probe.
template <typename Work>
void OnNewThread(Work work) {
  std::thread thread([&] {
    thread_local ThreadProbe probe;
    (void)probe;
    work();
  });
  thread.join();
}

constexpr Request kTypical = {0.95, 1000, 30, 80, 130};

uint64_t TypicalBits() {
  double x = 0;
  EXPECT_EQ(dorvel_solve(kTypical.accuracy, kTypical.circles, kTypical.w300, kTypical.w100,
                         kTypical.w50, &x),
            DORVEL_OK);
  return BitsOf(x);
}

class ThreadExit : public testing::Test {
 protected:
  // The module is initialised here, on the main thread: its one tensor is
  // kept for the process and is no thread's to free.
  void SetUp() override {
    expected_ = TypicalBits();
    blocks_left_behind = 0;
    threads_measured = 0;
  }
  uint64_t expected_ = 0;
};

TEST_F(ThreadExit, AThousandThreadsLeaveNothingBehind) {
  constexpr int kThreads = 1000, kAtOnce = 50;
  std::atomic<int> wrong{0};
  for (int started = 0; started < kThreads; started += kAtOnce) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kAtOnce; ++i) {
      threads.emplace_back([&] {
        thread_local ThreadProbe probe;
        (void)probe;
        if (TypicalBits() != expected_) ++wrong;
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(threads_measured, kThreads);
  EXPECT_EQ(blocks_left_behind, 0);
  EXPECT_EQ(wrong, 0);
}

// An object whose destructor solves, made before the thread's first call:
// it is destroyed after the library has freed the thread's context, and
// its solves still answer, and leave nothing behind.
struct SolvesWhenDestroyed {
  uint64_t* answer;
  int32_t* array_status;
  ~SolvesWhenDestroyed() {
    *answer = TypicalBits();
    const double a = kTypical.accuracy, n = kTypical.circles, w3 = kTypical.w300,
                 w1 = kTypical.w100, w5 = kTypical.w50;
    double x;
    dorvel_solve_array(1, &a, &n, &w3, &w1, &w5, &x, array_status);
  }
};

TEST_F(ThreadExit, SolvesFromALaterThreadLocalDestructorLeaveNothingBehind) {
  constexpr int kThreads = 20;
  std::vector<uint64_t> answers(kThreads);
  std::vector<int32_t> array_statuses(kThreads, -1);
  for (int i = 0; i < kThreads; ++i) {
    OnNewThread([&] {
      thread_local SolvesWhenDestroyed later{&answers[i], &array_statuses[i]};
      (void)later;
      // The thread's first call: after the object, so freed before it.
      (void)TypicalBits();
    });
  }
  EXPECT_EQ(threads_measured, kThreads);
  EXPECT_EQ(blocks_left_behind, 0);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(answers[i], expected_) << i;
    EXPECT_EQ(array_statuses[i], DORVEL_OK) << i;
  }
}

// Each allocation of a new thread's first call, made to fail in turn.
TEST_F(ThreadExit, EveryFailedAllocationOfAFirstCallGivesOutOfMemory) {
  int64_t k = 1;
  for (;; ++k) {
    ASSERT_LT(k, 100) << "a first call that never stops allocating";
    int32_t first = -1;
    uint64_t next = 0;
    OnNewThread([&] {
      double x = -1;
      RuntimeFailAllocation(k);
      first = dorvel_solve(kTypical.accuracy, kTypical.circles, kTypical.w300, kTypical.w100,
                           kTypical.w50, &x);
      RuntimeFailAllocation(0);
      if (first != DORVEL_OK) {
        EXPECT_EQ(x, -1) << k;
      }
      next = TypicalBits();
    });
    EXPECT_EQ(next, expected_) << k;
    if (first == DORVEL_OK) break;
    EXPECT_EQ(first, DORVEL_STATUS_OUT_OF_MEMORY) << k;
  }
  EXPECT_GT(k, 1) << "no allocation was made to fail";
  EXPECT_EQ(threads_measured, k);
  EXPECT_EQ(blocks_left_behind, 0);

  // The array solve's first call: every row fails alike.
  OnNewThread([&] {
    const double a[2] = {0.95, 0.9}, n[2] = {1000, 500}, w3[2] = {30, 16}, w1[2] = {80, 50},
                 w5[2] = {130, 90};
    double x[2] = {-1, -1};
    int32_t status[2] = {-1, -1};
    RuntimeFailAllocation(1);
    EXPECT_EQ(dorvel_solve_array(2, a, n, w3, w1, w5, x, status), 2u);
    RuntimeFailAllocation(0);
    EXPECT_EQ(status[0], DORVEL_STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(status[1], DORVEL_STATUS_OUT_OF_MEMORY);
    EXPECT_EQ(x[0], -1);
    EXPECT_EQ(dorvel_solve_array(2, a, n, w3, w1, w5, x, status), 0u);
  });
  EXPECT_EQ(blocks_left_behind, 0);
}

// The process's very first call, which also initialises the module: a
// failure there is a status too, and the next call initialises it.
TEST(FirstCallOfTheProcess, FailedAllocationsGiveOutOfMemory) {
  if (dorvel_internal::solver::module.initialized != 0) {
    GTEST_SKIP() << "the module is initialised already: run this test in a process of its own "
                    "(as ctest does)";
  }
  int64_t k = 1;
  int32_t status;
  double x;
  do {
    ASSERT_LT(k, 100);
    x = -1;
    RuntimeFailAllocation(k++);
    status = dorvel_solve(0.95, 1000, 30, 80, 130, &x);
    RuntimeFailAllocation(0);
    if (status != DORVEL_OK) {
      EXPECT_EQ(status, DORVEL_STATUS_OUT_OF_MEMORY) << k - 1;
      EXPECT_EQ(x, -1);
    }
  } while (status != DORVEL_OK);
  EXPECT_GT(k, 2);
  EXPECT_EQ(dorvel_internal::solver::module.initialized, 1);
  EXPECT_EQ(x, 0.05583960591663185);
}

}  // namespace
}  // namespace library_test
