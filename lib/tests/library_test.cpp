// The library's API on the cases of the console program's end-to-end table
// and on random requests, against the module called as the console program
// calls it; the array solve; the model; the status texts and the version.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "dorvel/dorvel.h"
#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "dorvel/solver.h"
#include "module_state.h"
#include "requests.h"
#include "search.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define LIBRARY_TEST_SSE 1
#endif

namespace library_test {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kUntouched = -12345.5;

// The module's answer on a context of the runtime's own, as the console
// program gets it: the status, and the answer's bits on success.
struct Answer {
  int32_t status;
  uint64_t bits;
  bool operator==(const Answer&) const = default;
};

// The library initialises the module on its first call; this context then
// shares the module with it.
RuntimeContext ModuleContext() {
  double x;
  (void)dorvel_solve(0.95, 1000, 30, 80, 130, &x);
  return CreateRuntimeContext(kRuntimeInterfaceVersion);
}

// The library answers as the module, except for the module's 10.0 of a
// search without a secant step, which is no measurement: a status there.
Answer ModuleAnswer(const Request& r) {
  static const RuntimeContext context = ModuleContext();
  double x = kUntouched;
  const int32_t status = dorvel(context, r.accuracy, r.circles, r.w300, r.w100, r.w50, &x);
  double searched = kUntouched;
  bool secant_ran = false;
  EXPECT_EQ(dorvel_internal::solver::Search(context, r.accuracy, r.circles, r.w300, r.w100, r.w50,
                                            &searched, &secant_ran),
            status);
  if (status != DORVEL_OK) return {status, 0};
  EXPECT_EQ(BitsOf(searched), BitsOf(x));
  if (!secant_ran) {
    EXPECT_EQ(x, 10.0);
    return {DORVEL_STATUS_EVERY_DEVIATION, 0};
  }
  return {status, BitsOf(x)};
}

// What the library answers: the module's answer, but for windows out of
// order (not 0 <= w300 <= w100 <= w50), which the console program answers
// with a warning and the library refuses.
Answer ExpectedAnswer(const Request& r) {
  const bool out_of_order = r.w300 < 0 || r.w100 < r.w300 || r.w50 < r.w100;
  return out_of_order ? Answer{DORVEL_STATUS_WINDOWS_OUT_OF_ORDER, 0} : ModuleAnswer(r);
}

Answer LibraryAnswer(const Request& r) {
  double x = kUntouched;
  const int32_t status = dorvel_solve(r.accuracy, r.circles, r.w300, r.w100, r.w50, &x);
  if (status != DORVEL_OK) {
    EXPECT_EQ(BitsOf(x), BitsOf(kUntouched)) << "x written on failure";
  }
  return {status, status == DORVEL_OK ? BitsOf(x) : 0};
}

std::string SixDecimals(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", x);
  return text;
}

struct Case {
  const char* name;
  Request request;
  int32_t status;
  const char* printed;  // what the console program prints as "a:" on success
};

// The inputs of the console program's end-to-end table, and one case for
// each failure that inputs can reach. Where the console prints its fixed
// 10 (a target of 0, a circle count near 0), the library has no number.
const Case kCases[] = {
    {"Typical", {0.95, 1000, 30, 80, 130}, DORVEL_OK, "0.055840"},
    {"Hexadecimal", {0x1.e666666666666p-1, 0x3e8, 0x1ep0, 0x50, 0x82p0}, DORVEL_OK, "0.055840"},
    {"ZeroTarget", {0, 1000, 30, 80, 130}, DORVEL_STATUS_EVERY_DEVIATION, nullptr},
    {"NearlyNoCircles", {0.95, 1e-300, 30, 80, 130}, DORVEL_STATUS_EVERY_DEVIATION, nullptr},
    {"InfiniteCount", {0.95, kInf, 30, 80, 130}, DORVEL_OK, "0.060019"},
    {"NegativeTarget", {-0.5, 1000, 30, 80, 130}, DORVEL_STATUS_HALVING_NO_END, nullptr},
    {"OutOfReach", {1.5, 1000, 10, 20, 30}, DORVEL_STATUS_SECANT_NO_PROGRESS, nullptr},
    {"NanWindow", {0.95, 1000, 30, 80, kNan}, DORVEL_STATUS_NO_NUMBER, nullptr},
    {"NanTarget", {kNan, 1000, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER, nullptr},
    {"ZeroCircles", {0.95, 0, 30, 80, 130}, DORVEL_STATUS_NO_NUMBER, nullptr},
};

TEST(LibraryApi, CasesOfTheConsoleProgram) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Answer library = LibraryAnswer(c.request);
    EXPECT_EQ(library.status, c.status);
    EXPECT_EQ(library, ModuleAnswer(c.request));
    if (c.printed != nullptr) {
      double x = 0;
      ASSERT_EQ(dorvel_solve(c.request.accuracy, c.request.circles, c.request.w300, c.request.w100,
                             c.request.w50, &x),
                DORVEL_OK);
      EXPECT_EQ(SixDecimals(x), c.printed);
    }
  }
}

TEST(LibraryApi, RandomRequestsAnswerAsTheModule) {
  for (const Request& r : RandomRequests(3000, 12)) {
    ASSERT_EQ(LibraryAnswer(r), ExpectedAnswer(r))
        << r.accuracy << " " << r.circles << " " << r.w300 << " " << r.w100 << " " << r.w50;
  }
}

// Windows out of order are refused by every call that takes windows, and
// nothing is written; windows that touch (a band of zero width) are not.
TEST(LibraryApi, WindowsOutOfOrderAreRefused) {
  const Request out_of_order[] = {
      {0.95, 1000, 130, 80, 30},   {0.95, 1000, 30, 130, 80}, {0.95, 1000, 80, 30, 130},
      {0.95, 1000, -1, 80, 130},   {0.95, 1000, 30, 80, 79},  {0.95, 1000, -kInf, 80, 130},
      {0.95, 1000, kInf, 80, 130}, {0, 1000, 130, 80, 30},
  };
  for (const Request& r : out_of_order) {
    SCOPED_TRACE(testing::Message() << r.w300 << "/" << r.w100 << "/" << r.w50);
    double x = kUntouched, deviation = kUntouched, accuracy = kUntouched;
    EXPECT_EQ(dorvel_solve(r.accuracy, r.circles, r.w300, r.w100, r.w50, &x),
              DORVEL_STATUS_WINDOWS_OUT_OF_ORDER);
    EXPECT_EQ(dorvel_bound(r.accuracy, r.circles, r.w300, r.w100, r.w50, &deviation),
              DORVEL_STATUS_WINDOWS_OUT_OF_ORDER);
    EXPECT_EQ(dorvel_accuracy(0.05, r.circles, r.w300, r.w100, r.w50, &accuracy),
              DORVEL_STATUS_WINDOWS_OUT_OF_ORDER);
    int32_t status = -1;
    EXPECT_EQ(dorvel_solve_array(1, &r.accuracy, &r.circles, &r.w300, &r.w100, &r.w50, &x, &status),
              1u);
    EXPECT_EQ(status, DORVEL_STATUS_WINDOWS_OUT_OF_ORDER);
    EXPECT_EQ(x, kUntouched);
    EXPECT_EQ(deviation, kUntouched);
    EXPECT_EQ(accuracy, kUntouched);
  }
  const Request touching[] = {
      {0.95, 1000, 30, 30, 130}, {0.95, 1000, 30, 80, 80}, {0.95, 1000, 0, 80, 130}};
  for (const Request& r : touching) {
    EXPECT_EQ(LibraryAnswer(r), ModuleAnswer(r)) << r.w300 << "/" << r.w100 << "/" << r.w50;
  }
}

TEST(LibraryApi, NullResultsAreRejected) {
  EXPECT_EQ(dorvel_solve(0.95, 1000, 30, 80, 130, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
  EXPECT_EQ(dorvel_accuracy(0.05, 1000, 30, 80, 130, nullptr), DORVEL_STATUS_BAD_ARGUMENTS);
  const double one = 1;
  double x = kUntouched;
  int32_t status = -1;
  EXPECT_EQ(dorvel_solve_array(1, &one, &one, &one, &one, &one, &x, nullptr), 1u);
  EXPECT_EQ(dorvel_solve_array(1, nullptr, &one, &one, &one, &one, &x, &status), 1u);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(BitsOf(x), BitsOf(kUntouched));
  EXPECT_EQ(dorvel_solve_array(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            0u);
}

// Rows are solved as dorvel_solve solves them, x is written only where the
// row succeeded, and a thread that has solved before allocates nothing for
// any number of rows.
TEST(LibraryApi, ArraySolvesEveryRowWithoutAllocating) {
  std::vector<Request> requests = RandomRequests(500, 7);
  for (const Case& c : kCases) requests.push_back(c.request);
  const size_t n = requests.size();
  std::vector<double> accuracy(n), circles(n), w300(n), w100(n), w50(n), x(n, kUntouched);
  std::vector<int32_t> status(n, -1);
  for (size_t i = 0; i < n; ++i) {
    accuracy[i] = requests[i].accuracy;
    circles[i] = requests[i].circles;
    w300[i] = requests[i].w300;
    w100[i] = requests[i].w100;
    w50[i] = requests[i].w50;
  }
  double warm_up;
  ASSERT_EQ(dorvel_solve(0.95, 1000, 30, 80, 130, &warm_up), DORVEL_OK);

  const int64_t allocations = RuntimeAllocationCount();
  const size_t failed = dorvel_solve_array(n, accuracy.data(), circles.data(), w300.data(),
                                           w100.data(), w50.data(), x.data(), status.data());
  EXPECT_EQ(RuntimeAllocationCount(), allocations);

  size_t expected_failed = 0;
  for (size_t i = 0; i < n; ++i) {
    const Answer expected = ExpectedAnswer(requests[i]);
    if (expected.status != DORVEL_OK) ++expected_failed;
    EXPECT_EQ(status[i], expected.status) << i;
    EXPECT_EQ(BitsOf(x[i]), expected.status == DORVEL_OK ? expected.bits : BitsOf(kUntouched)) << i;
  }
  EXPECT_EQ(failed, expected_failed);
  EXPECT_GT(failed, 0u);
  EXPECT_LT(failed, n);
}

// The model is the one inside the solve: same bits at any x, and at the
// answer it is close to the target (the answer is the last of the three
// points of the final secant step, not the best one).
TEST(LibraryApi, AccuracyIsTheSolversModel) {
  const double xs[] = {0.5, 0.05583960591663185, 1e-3, 0.0, -0.25, kInf, kNan};
  for (double at : xs) {
    double library = kUntouched, module = kUntouched;
    ASSERT_EQ(dorvel_accuracy(at, 1000, 30, 80, 130, &library), DORVEL_OK);
    dorvel_internal::solver::AccuracyModel(nullptr, at, 1000, 30, 80, 130, &module);
    EXPECT_EQ(BitsOf(library), BitsOf(module)) << at;
  }
  double x, accuracy;
  ASSERT_EQ(dorvel_solve(0.95, 1000, 30, 80, 130, &x), DORVEL_OK);
  ASSERT_EQ(dorvel_accuracy(x, 1000, 30, 80, 130, &accuracy), DORVEL_OK);
  EXPECT_NEAR(accuracy, 0.95, 1e-5);
}

// A caller that rounds otherwise or flushes subnormals to zero gets the
// answers all the same, and its own mode back.
TEST(LibraryApi, TheCallersFloatingPointModeChangesNoAnswer) {
#ifdef LIBRARY_TEST_SSE
  std::vector<Request> requests = RandomRequests(200, 99);
  for (const Case& c : kCases) requests.push_back(c.request);
  std::vector<Answer> expected;
  for (const Request& r : requests) expected.push_back(LibraryAnswer(r));

  const unsigned int normal = _mm_getcsr();
  const struct {
    const char* name;
    unsigned int bits;
  } modes[] = {
      {"down", 0x2000}, {"up", 0x4000}, {"toward zero", 0x6000}, {"flush to zero", 0x8040}};
  for (const auto& mode : modes) {
    for (size_t i = 0; i < requests.size(); ++i) {
      const Request& r = requests[i];
      double x = kUntouched, accuracy = kUntouched;
      _mm_setcsr(normal | mode.bits);
      const int32_t status = dorvel_solve(r.accuracy, r.circles, r.w300, r.w100, r.w50, &x);
      dorvel_accuracy(0.05, r.circles, r.w300, r.w100, r.w50, &accuracy);
      const unsigned int after = _mm_getcsr();
      _mm_setcsr(normal);
      ASSERT_EQ(after & ~0x3Fu, (normal | mode.bits) & ~0x3Fu) << mode.name;
      const Answer answer = {status, status == DORVEL_OK ? BitsOf(x) : 0};
      ASSERT_EQ(answer, expected[i]) << mode.name << ", request " << i;
      double normal_accuracy = kUntouched;
      dorvel_accuracy(0.05, r.circles, r.w300, r.w100, r.w50, &normal_accuracy);
      ASSERT_EQ(BitsOf(accuracy), BitsOf(normal_accuracy)) << mode.name << ", request " << i;
    }
  }
#else
  GTEST_SKIP() << "no SSE control word on this processor";
#endif
}

TEST(LibraryApi, StatusTextsAndVersion) {
  const int32_t statuses[] = {4, 5, 6, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 403};
  EXPECT_STREQ(dorvel_status_text(DORVEL_STATUS_EVERY_DEVIATION),
               "every deviation meets this target");
  for (int32_t status : statuses) {
    EXPECT_STRNE(dorvel_status_text(status), "unknown status") << status;
  }
  EXPECT_STREQ(dorvel_status_text(DORVEL_OK), "success");
  EXPECT_STREQ(dorvel_status_text(7), "unknown status");
  EXPECT_STREQ(dorvel_status_text(-1), "unknown status");

  EXPECT_STREQ(dorvel_version(), DORVEL_VERSION_STRING);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%d.%d.%d", DORVEL_VERSION_MAJOR, DORVEL_VERSION_MINOR,
                DORVEL_VERSION_PATCH);
  EXPECT_STREQ(dorvel_version(), expected);
}

}  // namespace
}  // namespace library_test
