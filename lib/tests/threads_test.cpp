// Eight threads solving random requests at once, from the very first call
// of the process (they race to initialise the module), must answer bit for
// bit as one thread alone. Built with ThreadSanitizer (make test-tsan), this
// also finds any unguarded write to shared state.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "dorvel/dorvel.h"
#include "requests.h"

namespace library_test {
namespace {

struct Result {
  int32_t status = -1;
  uint64_t bits = 0;
  bool operator==(const Result&) const = default;
};

// Solves every request from `first` on, round the list; the odd threads
// go through the array solve, the even ones solve row by row and look up
// the model at each answer.
std::vector<Result> SolveAll(const std::vector<Request>& requests, size_t first, bool as_array) {
  const size_t n = requests.size();
  std::vector<Result> results(n);
  if (as_array) {
    std::vector<double> a(n), c(n), w3(n), w1(n), w5(n), x(n, 0.0);
    std::vector<int32_t> status(n);
    for (size_t j = 0; j < n; ++j) {
      const Request& r = requests[(first + j) % n];
      a[j] = r.accuracy, c[j] = r.circles, w3[j] = r.w300, w1[j] = r.w100, w5[j] = r.w50;
    }
    dorvel_solve_array(n, a.data(), c.data(), w3.data(), w1.data(), w5.data(), x.data(),
                       status.data());
    for (size_t j = 0; j < n; ++j) {
      results[(first + j) % n] = {status[j], status[j] == DORVEL_OK ? BitsOf(x[j]) : 0};
    }
    return results;
  }
  for (size_t j = 0; j < n; ++j) {
    const size_t i = (first + j) % n;
    const Request& r = requests[i];
    double x = 0, model = 0;
    const int32_t status = dorvel_solve(r.accuracy, r.circles, r.w300, r.w100, r.w50, &x);
    if (status == DORVEL_OK) dorvel_accuracy(x, r.circles, r.w300, r.w100, r.w50, &model);
    results[i] = {status, status == DORVEL_OK ? BitsOf(x) ^ BitsOf(model) : 0};
  }
  return results;
}

TEST(LibraryThreads, EightThreadsAnswerAsOneThreadAlone) {
  constexpr int kThreads = 8;
  const std::vector<Request> requests = RandomRequests(2000, 2024);
  std::vector<std::vector<Result>> results(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      results[t] = SolveAll(requests, static_cast<size_t>(t) * 250, t % 2 == 1);
    });
  }
  for (std::thread& thread : threads) thread.join();

  // One thread alone, after the others: first row by row, then as an array.
  const std::vector<Result> alone = SolveAll(requests, 0, false);
  const std::vector<Result> alone_array = SolveAll(requests, 0, true);
  int successes = 0;
  for (size_t i = 0; i < requests.size(); ++i) {
    if (alone[i].status == DORVEL_OK) ++successes;
    ASSERT_EQ(alone_array[i].status, alone[i].status) << i;
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(results[t][i], t % 2 == 1 ? alone_array[i] : alone[i])
          << "thread " << t << " row " << i;
    }
  }
  EXPECT_GT(successes, 1000);
}

// The limit from four threads at once: each of its ways to the tail (the
// exact sum, the series, the sum over rare judgements' counts) bit for bit
// as from one thread alone.
TEST(LibraryThreads, FourThreadsFindTheLimitsOfOneThread) {
  struct Question {
    double accuracy, circles, w300, w100, w50;
  };
  std::vector<Question> questions;
  for (const double circles : {10.0, 300.0, 1000.0, 4000.0, 30000.0, 1e6}) {
    for (const double accuracy : {0.5, 0.8, 0.95, 0.99}) {
      questions.push_back({accuracy, circles, 30, 80, 130});
      questions.push_back({accuracy, circles, 14, 52, 90});
    }
  }
  auto solve_all = [&](size_t first) {
    std::vector<Result> results(questions.size());
    for (size_t j = 0; j < questions.size(); ++j) {
      const size_t i = (first + j) % questions.size();
      const Question& q = questions[i];
      double deviation = 0;
      const int32_t status = dorvel_limit(q.accuracy, q.circles, q.w300, q.w100, q.w50, &deviation);
      results[i] = {status, status == DORVEL_OK ? BitsOf(deviation) : 0};
    }
    return results;
  };
  constexpr int kThreads = 4;
  std::vector<std::vector<Result>> results(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      results[t] = solve_all(static_cast<size_t>(t) * 11);
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<Result> alone = solve_all(0);
  for (size_t i = 0; i < questions.size(); ++i) {
    ASSERT_EQ(alone[i].status, DORVEL_OK) << i;
    for (int t = 0; t < kThreads; ++t) ASSERT_EQ(results[t][i], alone[i]) << t << " " << i;
  }
}

}  // namespace
}  // namespace library_test
