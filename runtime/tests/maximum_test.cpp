// MaxRG: the largest of a mixed list of integers, reals and tensors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dorvel/runtime.h"
#include "test_support.h"

namespace {

// The lowest finite double. It is also what MaxRG gives when no value exceeds it, so minus
// infinity does not show in a result.
constexpr double kLowest = -1.7976931348623157e308;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

RuntimeContext Context() {
  return dorvel_internal::testing::SharedContext();
}

using Cell = dorvel_internal::testing::OwnedCell;

// The arguments of one call: pairs of a kind word and a value, each held
// here so that their addresses stay valid.
class Arguments {
 public:
  // The kind words are 2 for an integer, 3 for a real and 0 for a tensor.
  Arguments& Integer(int64_t v) { return Add(2, {.integer = v}); }
  Arguments& Real(double v) { return Add(3, {.real = v}); }
  // Takes the pointer that the cell holds at this moment, so the cell has to be filled first and
  // must outlive the call. An empty cell gives a null tensor.
  Arguments& Tensor(const Cell& cell) { return Add(0, {.cell = cell.tensor}); }
  // Adds a pair with any kind word and a zero value, for kinds that have to be rejected.
  Arguments& Kind(int64_t kind) { return Add(kind, {.integer = 0}); }

  // A marker and not a count: Run replaces it with twice the number of pairs.
  static constexpr int64_t kAllPairs = std::numeric_limits<int64_t>::max();

  // Runs MaxRG with twice the number of pairs as the count, unless given.
  int32_t Run(double* result, int64_t argc = kAllPairs) {
    // The addresses are gathered on each run, not while adding. Adding can move the vectors'
    // storage, and the tables below copy whole Arguments objects, so stored addresses would go
    // stale.
    std::vector<void*> args;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      args.push_back(&kinds_[i]);
      args.push_back(&values_[i]);
    }
    args.push_back(result);
    // The result pointer at the end is not counted: two pairs give argc 4 and an array of five.
    if (argc == kAllPairs) argc = static_cast<int64_t>(2 * kinds_.size());
    return max_(Context(), argc, args.data(), result);
  }

 private:
  // All members start at the same address, so one pointer serves whichever kind the pair has.
  union Value {
    int64_t integer;
    double real;
    MTensorCell cell;
  };
  Arguments& Add(int64_t kind, Value value) {
    kinds_.push_back(kind);
    values_.push_back(value);
    return *this;
  }
  std::vector<int64_t> kinds_;
  std::vector<Value> values_;
  NamedFunction max_ = Context()->services->LookupFunction("MaxRG");
};

// The result and, for a double, whether its sign bit is set.
void ExpectMaximum(Arguments& args, double expected) {
  // No case expects this number, so a result that was not written shows.
  double result = 12345.0;
  ASSERT_EQ(args.Run(&result), kStatusSuccess);
  EXPECT_EQ(result, expected);
  // -0.0 and 0.0 compare equal, so only the sign bit tells which of the two was kept.
  EXPECT_EQ(std::signbit(result), std::signbit(expected));
}

// The expected values fit a maximum that starts at kLowest and changes only when a value compares
// greater. NaN is greater than nothing, and zeros of either sign are equal, so the first one
// stays.
TEST(MaxRG, ScalarsInOrder) {
  struct Case {
    const char* name;
    Arguments args;
    double expected;
  };
  Case cases[] = {
      {"no arguments", Arguments(), kLowest},
      {"the solver's clamp at zero", Arguments().Integer(0).Real(-0.5), 0.0},
      {"a positive real beats zero", Arguments().Integer(0).Real(0.25), 0.25},
      {"NaN alone", Arguments().Real(kNaN), kLowest},
      {"NaN never wins", Arguments().Real(1.0).Real(kNaN).Real(-3.0), 1.0},
      {"-0 then +0 keeps -0", Arguments().Real(-0.0).Real(0.0), -0.0},
      {"+0 then -0 keeps +0", Arguments().Real(0.0).Real(-0.0), 0.0},
      {"integer converted", Arguments().Integer(-7).Real(-7.5), -7.0},
      {"the lowest integer", Arguments().Integer(kMin), -9223372036854775808.0},
      {"minus infinity stays below the start", Arguments().Real(-INFINITY), kLowest},
      {"infinity", Arguments().Real(3.0).Real(INFINITY), INFINITY},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMaximum(c.args, c.expected);
  }
}

TEST(MaxRG, Tensors) {
  Cell empty_integers, empty_reals, integers, reals, reals_with_nan;
  using dorvel_internal::testing::Fill;
  ASSERT_TRUE(Fill(&empty_integers.tensor, {0}, std::vector<int64_t>{}));
  ASSERT_TRUE(Fill(&empty_reals.tensor, {0}, std::vector<double>{}));
  // The largest integer has no exact double and is rounded up to 9223372036854775808.0, the value
  // expected below.
  ASSERT_TRUE(Fill(&integers.tensor, {4},
                   std::vector<int64_t>{-5, std::numeric_limits<int64_t>::max(), kMin, 3}));
  ASSERT_TRUE(Fill(&reals.tensor, {3}, std::vector<double>{-2.0, 8.5, 3.0}));
  // NaN stands first and last, so it may neither become the starting value nor replace -1.5.
  ASSERT_TRUE(Fill(&reals_with_nan.tensor, {3}, std::vector<double>{kNaN, -1.5, kNaN}));

  struct Case {
    const char* name;
    Arguments args;
    double expected;
  };
  // An empty integer tensor counts as the lowest integer, about -9.2e18, which is far above the
  // kLowest of an empty real one.
  Case cases[] = {
      {"empty integer tensor", Arguments().Tensor(empty_integers), -9223372036854775808.0},
      {"empty real tensor", Arguments().Tensor(empty_reals), kLowest},
      {"integer tensor", Arguments().Tensor(integers), 9223372036854775808.0},
      {"real tensor", Arguments().Tensor(reals), 8.5},
      {"NaNs in a tensor are skipped", Arguments().Tensor(reals_with_nan), -1.5},
      {"mixed with scalars", Arguments().Real(9.0).Tensor(reals).Integer(4), 9.0},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectMaximum(c.args, c.expected);
  }
}

// Every rejected call leaves the result as it was, even after pairs that
// were fine.
TEST(MaxRG, RejectsAndLeavesTheResult) {
  Cell complex_values;
  // The type is given explicitly, and the two doubles are the halves of one complex element.
  ASSERT_TRUE(dorvel_internal::testing::Fill(&complex_values.tensor, kTypeComplex, {1},
                                             std::vector<double>{0.0, 0.0}));
  Cell empty_cell;

  struct Case {
    const char* name;
    Arguments args;
    int64_t argc;
  };
  // Several rows begin with a valid 5.0, which must not reach the result when a later pair or the
  // count is rejected. A count of 3 would split the second pair.
  Case cases[] = {
      {"kind 1", Arguments().Real(5.0).Kind(1), Arguments::kAllPairs},
      {"kind 4", Arguments().Kind(4), Arguments::kAllPairs},
      {"negative kind", Arguments().Kind(-1), Arguments::kAllPairs},
      {"complex tensor", Arguments().Tensor(complex_values), Arguments::kAllPairs},
      {"empty cell", Arguments().Tensor(empty_cell), Arguments::kAllPairs},
      {"odd argument count", Arguments().Real(5.0).Real(6.0), 3},
      {"negative argument count", Arguments().Real(5.0), -2},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set afresh for each case, so an earlier case cannot hide a write.
    double result = 12345.0;
    EXPECT_EQ(c.args.Run(&result, c.argc), kStatusBadArguments);
    EXPECT_EQ(result, 12345.0);
  }
}

}  // namespace
