// libdorvel.so loaded and unloaded again and again with dlopen, as a
// binding or a plug-in host does: each cycle's new threads answer bit for
// bit as the archive linked into this program, from their first call on.
//
// After a few cycles (or at once, with the static TLS reserve at 0) the
// library's thread-local state no longer fits the static TLS area and is
// reached through the loader's dynamic path; each new thread's first call
// is the one that sets that state up, so it is the call checked first.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <thread>
#include <vector>

#include "dorvel/dorvel.h"
#include "requests.h"

namespace library_test {
namespace {

struct LoadedLibrary {
  void* handle = nullptr;
  decltype(&dorvel_solve) solve = nullptr;
  decltype(&dorvel_solve_array) solve_array = nullptr;
  decltype(&dorvel_accuracy) accuracy = nullptr;
};

LoadedLibrary Load() {
  LoadedLibrary library;
  library.handle = dlopen(DORVEL_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library.handle == nullptr) {
    ADD_FAILURE() << dlerror();
    return library;
  }
  library.solve = reinterpret_cast<decltype(&dorvel_solve)>(dlsym(library.handle, "dorvel_solve"));
  library.solve_array =
      reinterpret_cast<decltype(&dorvel_solve_array)>(dlsym(library.handle, "dorvel_solve_array"));
  library.accuracy =
      reinterpret_cast<decltype(&dorvel_accuracy)>(dlsym(library.handle, "dorvel_accuracy"));
  EXPECT_NE(library.solve, nullptr);
  EXPECT_NE(library.solve_array, nullptr);
  EXPECT_NE(library.accuracy, nullptr);
  return library;
}

// What a call gave: its status, and the bits of its number when it has one.
struct Answer {
  int32_t status;
  uint64_t bits;
  bool operator==(const Answer&) const = default;
  friend void PrintTo(const Answer& a, std::ostream* out) {
    *out << "status " << a.status << ", bits 0x" << std::hex << a.bits << std::dec;
  }
};

Answer Solved(decltype(&dorvel_solve) solve, const Request& r) {
  double x = -1;
  const int32_t status = solve(r.accuracy, r.circles, r.w300, r.w100, r.w50, &x);
  return {status, status == DORVEL_OK ? BitsOf(x) : 0};
}

Answer ModelAt(decltype(&dorvel_accuracy) accuracy, double x, const Request& r) {
  double value = -1;
  const int32_t status = accuracy(x, r.circles, r.w300, r.w100, r.w50, &value);
  return {status, status == DORVEL_OK ? BitsOf(value) : 0};
}

constexpr Request kTypical = {0.95, 1000, 30, 80, 130};
constexpr uint64_t kTypicalBits = 0x3FAC970242778851;  // 0.05583960591663185

class RepeatedDlopen : public testing::Test {
 protected:
  void SetUp() override {
    requests_ = RandomRequests(300, 20);
    for (const Request& r : requests_) expected_.push_back(Solved(dorvel_solve, r));
    typical_model_ = ModelAt(dorvel_accuracy, 0.0625, kTypical);
    ASSERT_EQ(Solved(dorvel_solve, kTypical), (Answer{DORVEL_OK, kTypicalBits}));
  }

  // Every request through the loaded library's single and array solves.
  void ExpectAllAnswers(const LoadedLibrary& library, int cycle) {
    for (size_t i = 0; i < requests_.size(); ++i) {
      ASSERT_EQ(Solved(library.solve, requests_[i]), expected_[i]) << cycle << " row " << i;
    }
    const size_t n = requests_.size();
    std::vector<double> columns[5], x(n, -1);
    std::vector<int32_t> status(n, -1);
    for (const Request& r : requests_) {
      const double fields[5] = {r.accuracy, r.circles, r.w300, r.w100, r.w50};
      for (int c = 0; c < 5; ++c) columns[c].push_back(fields[c]);
    }
    library.solve_array(n, columns[0].data(), columns[1].data(), columns[2].data(),
                        columns[3].data(), columns[4].data(), x.data(), status.data());
    for (size_t i = 0; i < n; ++i) {
      const Answer got = {status[i], status[i] == DORVEL_OK ? BitsOf(x[i]) : 0};
      ASSERT_EQ(got, expected_[i]) << cycle << " array row " << i;
    }
  }

  std::vector<Request> requests_;
  std::vector<Answer> expected_;
  Answer typical_model_{};
};

TEST_F(RepeatedDlopen, EachNewThreadAnswersAsTheArchiveFromItsFirstCall) {
  for (int cycle = 0; cycle < 8; ++cycle) {
    const LoadedLibrary library = Load();
    ASSERT_NE(library.handle, nullptr);
    // Three threads, each with a different first call.
    std::thread by_solve([&] {
      EXPECT_EQ(Solved(library.solve, kTypical), (Answer{DORVEL_OK, kTypicalBits})) << cycle;
      ExpectAllAnswers(library, cycle);
    });
    by_solve.join();
    std::thread by_model([&] {
      EXPECT_EQ(ModelAt(library.accuracy, 0.0625, kTypical), typical_model_) << cycle;
      ExpectAllAnswers(library, cycle);
    });
    by_model.join();
    std::thread by_array([&] {
      const double a = kTypical.accuracy, n = kTypical.circles, w3 = kTypical.w300,
                   w1 = kTypical.w100, w5 = kTypical.w50;
      double x = -1;
      int32_t status = -1;
      EXPECT_EQ(library.solve_array(1, &a, &n, &w3, &w1, &w5, &x, &status), 0u) << cycle;
      EXPECT_EQ((Answer{status, BitsOf(x)}), (Answer{DORVEL_OK, kTypicalBits})) << cycle;
    });
    by_array.join();
    EXPECT_EQ(dlclose(library.handle), 0) << dlerror();
  }
}

}  // namespace
}  // namespace library_test
