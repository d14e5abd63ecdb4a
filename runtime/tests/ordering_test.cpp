// Ordering: the sorting permutation of a tensor's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "test_support.h"

namespace {

using Complex = std::complex<double>;
using Positions = std::vector<int64_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// One context for the whole program; each test clears its scratch.
RuntimeContext Context() {
  return dorvel_internal::testing::SharedContext();
}

using Cell = dorvel_internal::testing::OwnedCell;

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;
using dorvel_internal::testing::SharedContext;

int32_t OrderInto(MTensorCell* source, MTensorCell* result) {
  static const NamedFunction ordering = Services().LookupFunction("Ordering");
  void* args[2] = {source, result};
  return ordering(SharedContext(), 1, args, result);
}

Positions Read(MTensor t) {
  const auto* p = static_cast<const int64_t*>(t->data);
  return Positions(p, p + t->count);
}

bool IsPermutation(Positions p) {
  std::sort(p.begin(), p.end());
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != static_cast<int64_t>(i) + 1) return false;
  }
  return true;
}

class OrderingTest : public ::testing::Test {
 protected:
  void SetUp() override { Context()->services->ReleaseTemporaries(Context(), 0); }
  void TearDown() override {
    RuntimeFailAllocation(0);
    Context()->services->ReleaseTemporaries(Context(), 0);
  }

  int32_t Call(MTensorCell* source, MTensorCell* result, int64_t argc = 1) {
    void* args[3] = {source, source, result};
    args[argc] = result;
    return ordering_(Context(), argc, args, result);
  }

  // Orders `source` into a fresh result and checks it is a rank-1 integer
  // list of the first extent.
  Positions Order(Cell& source) {
    Cell result;
    EXPECT_EQ(Call(&source.tensor, &result.tensor), kStatusSuccess);
    if (result.tensor == nullptr) return {};
    EXPECT_EQ(result.tensor->type, kTypeInteger);
    EXPECT_EQ(result.tensor->rank, 1);
    EXPECT_EQ(result.tensor->dims[0], source.tensor->dims[0]);
    return Read(result.tensor);
  }

  NamedFunction ordering_ = Context()->services->LookupFunction("Ordering");
};

struct Case {
  const char* name;
  int32_t type;
  std::vector<int64_t> extents;
  std::vector<int64_t> integers;  // elements of an integer tensor
  std::vector<double> reals;      // elements of a real or complex tensor
  Positions expected;
};

TEST_F(OrderingTest, SortsRowsStably) {
  const Case cases[] = {
      {"reals", kTypeReal, {3}, {}, {3.0, 1.0, 2.0}, {2, 3, 1}},
      {"ties keep input order", kTypeReal, {4}, {}, {2.0, 1.0, 2.0, 1.0}, {2, 4, 1, 3}},
      {"-0 equals +0", kTypeReal, {3}, {}, {0.0, -0.0, -1.0}, {3, 1, 2}},
      {"integer rows, second element decides",
       kTypeInteger,
       {3, 2},
       {2, 1, 1, 5, 1, 3},
       {},
       {3, 2, 1}},
      {"real rows, equal rows stay", kTypeReal, {3, 2}, {}, {1, 2, 1, 1, 1, 2}, {2, 1, 3}},
      {"integers with duplicates", kTypeInteger, {5}, {5, -3, 5, 0, -3}, {}, {2, 5, 4, 1, 3}},
      {"integer extremes", kTypeInteger, {4}, {kMax, kMin, 0, -1}, {}, {2, 4, 3, 1}},
      {"complex: real part, |imag|, imag",
       kTypeComplex,
       {4},
       {},
       {1, 2, 1, -2, 1, 1, 0, 5},
       {4, 3, 2, 1}},
      {"complex: real part decides first", kTypeComplex, {3}, {}, {2, 0, 1, 9, 1, -9}, {3, 2, 1}},
      {"rank 3: rows of four", kTypeInteger, {2, 2, 2}, {1, 2, 3, 5, 1, 2, 3, 4}, {}, {2, 1}},
      {"one element", kTypeReal, {1}, {}, {7.0}, {1}},
      {"empty", kTypeReal, {0}, {}, {}, {}},
      {"rows without elements", kTypeReal, {3, 0}, {}, {}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cell source;
    if (c.type == kTypeInteger) {
      ASSERT_TRUE(Fill(&source.tensor, c.type, c.extents, c.integers));
    } else {
      ASSERT_TRUE(Fill(&source.tensor, c.type, c.extents, c.reals));
    }
    EXPECT_EQ(Order(source), c.expected);
  }
}

// Long lists go through the context's scratch; compare with a stable sort
// of positions by value.
TEST_F(OrderingTest, LongListsMatchStableSort) {
  for (int64_t n : {64, 65, 1000}) {
    SCOPED_TRACE(n);
    std::vector<std::vector<int64_t>> lists(3, std::vector<int64_t>(n));
    uint64_t state = 12345;
    for (int64_t i = 0; i < n; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      lists[0][i] = static_cast<int64_t>(state >> 58) - 32;  // many duplicates
      lists[1][i] = n - i;                                   // descending
      lists[2][i] = i;                                       // already in order
    }
    for (const auto& values : lists) {
      Positions expected(n);
      std::iota(expected.begin(), expected.end(), 1);
      std::stable_sort(expected.begin(), expected.end(),
                       [&](int64_t a, int64_t b) { return values[a - 1] < values[b - 1]; });
      Cell source;
      ASSERT_TRUE(Fill(&source.tensor, kTypeInteger, {n}, values));
      EXPECT_EQ(Order(source), expected);
    }
  }
}

TEST_F(OrderingTest, NaNsStillGiveAPermutation) {
  for (int64_t n : {2, 3, 5, 64, 65, 200}) {
    for (int64_t every : {1, 2, 3, 7}) {
      SCOPED_TRACE(testing::Message() << "n " << n << ", NaN every " << every);
      std::vector<double> values(n);
      for (int64_t i = 0; i < n; ++i) {
        values[i] = i % every == 0 ? kNaN : static_cast<double>((i * 37) % 11);
      }
      Cell source;
      ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {n}, values));
      EXPECT_TRUE(IsPermutation(Order(source)));
      std::vector<double> complex_parts(2 * n);
      for (int64_t i = 0; i < n; ++i) {
        complex_parts[2 * i] = (i % 3 == 0) ? 1.0 : values[i];
        complex_parts[2 * i + 1] = values[i];
      }
      Cell complex_source;
      ASSERT_TRUE(Fill(&complex_source.tensor, kTypeComplex, {n}, complex_parts));
      EXPECT_TRUE(IsPermutation(Order(complex_source)));
    }
  }
}

TEST_F(OrderingTest, OtherElementTypesLeavePositionsInOrder) {
  int64_t extents[1] = {3};
  int64_t data[3] = {3, 2, 1};
  MTensorRecord odd{};
  odd.dims = extents;
  odd.rank = 1;
  odd.type = 9;
  odd.count = 3;
  odd.data = data;
  MTensorCell source = &odd;
  Cell result;
  ASSERT_EQ(Call(&source, &result.tensor), kStatusSuccess);
  EXPECT_EQ(Read(result.tensor), (Positions{1, 2, 3}));
}

TEST_F(OrderingTest, RejectsBadArguments) {
  Cell source, rank0, result;
  ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {2}, std::vector<double>{2.0, 1.0}));
  ASSERT_TRUE(Fill(&rank0.tensor, kTypeReal, {}, std::vector<double>{1.0}));
  MTensorCell empty = nullptr;
  EXPECT_EQ(Call(&source.tensor, &result.tensor, 2), kStatusBadArguments);
  EXPECT_EQ(Call(&source.tensor, &result.tensor, 0), kStatusBadArguments);
  EXPECT_EQ(Call(&empty, &result.tensor), kStatusBadArguments);
  EXPECT_EQ(Call(&rank0.tensor, &result.tensor), kStatusBadArguments);
  EXPECT_EQ(result.tensor, nullptr);
}

// Three reals into a cell that already holds an integer list of three.
TEST_F(OrderingTest, ReusesAFittingResultWithoutAllocating) {
  Cell source, result;
  ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {3}, std::vector<double>{0.5, 0.25, 0.75}));
  ASSERT_TRUE(Fill(&result.tensor, kTypeInteger, {3}, std::vector<int64_t>{9, 9, 9}));
  const MTensor kept = result.tensor;
  const int64_t allocations = RuntimeAllocationCount();
  ASSERT_EQ(Call(&source.tensor, &result.tensor), kStatusSuccess);
  EXPECT_EQ(RuntimeAllocationCount(), allocations);
  EXPECT_EQ(result.tensor, kept);
  EXPECT_EQ(Read(result.tensor), (Positions{2, 1, 3}));
}

TEST_F(OrderingTest, ReplacesAResultOfAnotherShape) {
  Cell source, result;
  ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {3}, std::vector<double>{3.0, 1.0, 2.0}));
  ASSERT_TRUE(Fill(&result.tensor, kTypeComplex, {1}, std::vector<double>{4.0, 4.0}));
  ASSERT_EQ(Call(&source.tensor, &result.tensor), kStatusSuccess);
  EXPECT_EQ(result.tensor->type, kTypeInteger);
  EXPECT_EQ(result.tensor->rank, 1);
  EXPECT_EQ(Read(result.tensor), (Positions{2, 3, 1}));
}

// Making the result in the argument's own cell must not destroy the data
// before it is sorted.
TEST_F(OrderingTest, ResultInTheArgumentCell) {
  for (int64_t n : {3, 32, 33}) {
    SCOPED_TRACE(n);
    std::vector<double> values(n);
    for (int64_t i = 0; i < n; ++i) values[i] = static_cast<double>(n - i);
    values[0] = 0.5;  // the first comes first, the rest in reverse
    Positions expected{1};
    for (int64_t p = n; p >= 2; --p) expected.push_back(p);
    Cell cell;
    ASSERT_TRUE(Fill(&cell.tensor, kTypeReal, {n}, values));
    ASSERT_EQ(Call(&cell.tensor, &cell.tensor), kStatusSuccess);
    EXPECT_EQ(cell.tensor->type, kTypeInteger);
    EXPECT_EQ(Read(cell.tensor), expected);
  }
}

// Whichever allocation fails, the scratch of a long list or the result
// itself, the answer is 403 and the result cell keeps what it had.
TEST_F(OrderingTest, OutOfMemoryLeavesTheResultCell) {
  struct MemoryCase {
    int64_t n;
    int64_t failing_allocation;
  };
  for (const MemoryCase& c : {MemoryCase{3, 1}, MemoryCase{100, 1}, MemoryCase{100, 2}}) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << ", failing " << c.failing_allocation);
    Context()->services->ReleaseTemporaries(Context(), 0);
    Cell source, result;
    ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {c.n}, std::vector<double>(c.n, 1.0)));
    ASSERT_TRUE(Fill(&result.tensor, kTypeInteger, {2}, std::vector<int64_t>{7, 8}));
    const MTensor kept = result.tensor;
    RuntimeFailAllocation(c.failing_allocation);
    EXPECT_EQ(Call(&source.tensor, &result.tensor), kStatusOrderingNoMemory);
    RuntimeFailAllocation(0);
    EXPECT_EQ(result.tensor, kept);
    EXPECT_EQ(result.tensor->dims[0], 2);
    EXPECT_EQ(Read(result.tensor), (Positions{7, 8}));

    MTensorCell empty = nullptr;
    RuntimeFailAllocation(1);
    Context()->services->ReleaseTemporaries(Context(), 0);
    EXPECT_EQ(Call(&source.tensor, &empty), kStatusOrderingNoMemory);
    RuntimeFailAllocation(0);
    EXPECT_EQ(empty, nullptr);
  }
}

// ---- Results into any cell -------------------------------------------------

// The stable top-down merge sort of positions 1..n: sort both halves, skip
// the merge when the first of the right half does not come before the last
// of the left, else merge taking the left one on ties. With NaNs the
// comparisons are not an order, and the answer depends on exactly these
// steps.
template <typename T>
Positions ReferenceOrder(const std::vector<T>& v) {
  Positions p(v.size());
  std::iota(p.begin(), p.end(), 1);
  auto before = [&](int64_t a, int64_t b) { return v[a - 1] < v[b - 1]; };
  std::function<void(std::size_t, std::size_t)> sort = [&](std::size_t lo, std::size_t hi) {
    if (hi - lo < 2) return;
    const std::size_t mid = lo + (hi - lo) / 2;
    sort(lo, mid);
    sort(mid, hi);
    if (!before(p[mid], p[mid - 1])) return;
    const Positions left(p.begin() + lo, p.begin() + mid);
    std::size_t l = 0, r = mid, out = lo;
    while (l < left.size() && r < hi) p[out++] = before(p[r], left[l]) ? p[r++] : left[l++];
    while (l < left.size()) p[out++] = left[l++];
  };
  sort(0, p.size());
  return p;
}

// Every list of `length` values drawn from `alphabet`.
template <typename T>
std::vector<std::vector<T>> AllLists(const std::vector<T>& alphabet, std::size_t length) {
  std::vector<std::vector<T>> lists = {{}};
  for (std::size_t i = 0; i < length; ++i) {
    std::vector<std::vector<T>> longer;
    for (const auto& list : lists) {
      for (const T& value : alphabet) {
        longer.push_back(list);
        longer.back().push_back(value);
      }
    }
    lists = longer;
  }
  return lists;
}

// Orders `values` four ways: into an empty cell, into a cell holding a real
// and one holding an integer list of the same length, and in the argument's
// own cell.
template <typename T>
void ExpectOrderedAsReference(const std::vector<T>& values) {
  SCOPED_TRACE(::testing::Message() << "values " << ::testing::PrintToString(values));
  const Positions expected = ReferenceOrder(values);
  const int64_t n = static_cast<int64_t>(values.size());

  OwnedCell source, fresh, reals, integers, in_place;
  ASSERT_TRUE(Fill<T>(&source.tensor, {n}, values));
  ASSERT_EQ(OrderInto(&source.tensor, &fresh.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(fresh.tensor), expected);

  for (OwnedCell* held : {&reals, &integers}) {
    if (held == &reals) {
      ASSERT_TRUE(Fill<double>(&held->tensor, {n}, std::vector<double>(values.size(), 9.5)));
    } else {
      ASSERT_TRUE(Fill<int64_t>(&held->tensor, {n}, std::vector<int64_t>(values.size(), 9)));
    }
    const MTensor kept = held->tensor;
    ASSERT_EQ(OrderInto(&source.tensor, &held->tensor), kStatusSuccess);
    EXPECT_EQ(held->tensor, kept);
    EXPECT_EQ(held->tensor->type, kTypeInteger);
    EXPECT_EQ(Elements<int64_t>(held->tensor), expected);
  }

  ASSERT_TRUE(Fill<T>(&in_place.tensor, {n}, values));
  ASSERT_EQ(OrderInto(&in_place.tensor, &in_place.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(in_place.tensor), expected);
}

// Lists up to four long, NaNs included: the answer is the merge sort's
// wherever the result goes.
TEST_F(OrderingTest, ShortListsMatchTheMergeSortIntoAnyResult) {
  for (std::size_t n : {1u, 2u, 3u, 4u}) {
    for (const auto& values : AllLists<double>({1.0, 2.0, kNaN}, n)) {
      ExpectOrderedAsReference(values);
    }
    for (const auto& values : AllLists<int64_t>({-1, 0, 7}, n)) ExpectOrderedAsReference(values);
  }
}

// A caller may copy a record the runtime made and point the copy at storage
// of its own; the positions go there, and nowhere else.
TEST_F(OrderingTest, AResultRecordPointedAtTheCallersStorage) {
  Cell source, made;
  ASSERT_TRUE(Fill(&source.tensor, kTypeReal, {3}, std::vector<double>{3.0, 1.0, 2.0}));
  ASSERT_TRUE(Fill(&made.tensor, kTypeInteger, {3}, std::vector<int64_t>{0, 0, 0}));
  int64_t storage[3] = {9, 9, 9};
  MTensorRecord copy = *made.tensor;
  copy.data = storage;
  MTensorCell result = &copy;
  ASSERT_EQ(Call(&source.tensor, &result), kStatusSuccess);
  EXPECT_EQ(result, &copy);
  EXPECT_EQ(Positions(storage, storage + 3), (Positions{2, 3, 1}));
  EXPECT_EQ(Read(made.tensor), (Positions{0, 0, 0}));
}

}  // namespace
