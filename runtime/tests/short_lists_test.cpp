// The services on the short rank-1 lists of a solver's inner loop, which take
// shortcuts of their own: Ordering of two or three values, ExtractParts of a
// list of positions from a vector, AllocateTensor and CopyTensor on cells that
// already fit, CompareReals on two values. Each must answer exactly as the
// general path does; the expected answers come from the documented
// algorithms, written out here independently.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numeric>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Extents;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;
using dorvel_internal::testing::SharedContext;
using dorvel_internal::testing::TypeOf;
using Complex = std::complex<double>;
using Positions = std::vector<int64_t>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

int32_t Order(MTensorCell* source, MTensorCell* result) {
  static const NamedFunction ordering = Services().LookupFunction("Ordering");
  void* args[2] = {source, result};
  return ordering(SharedContext(), 1, args, result);
}

// Orders `values` three ways: into an empty cell, into a cell holding a
// real list of the same length (so the integer result replaces it), and in
// the argument's own cell (the general path).
template <typename T>
void ExpectOrderedAsReference(const std::vector<T>& values) {
  SCOPED_TRACE(::testing::Message() << "values " << ::testing::PrintToString(values));
  const Positions expected = ReferenceOrder(values);
  const int64_t n = static_cast<int64_t>(values.size());

  OwnedCell source, fresh, reused, in_place;
  Fill<T>(&source.tensor, {n}, values);
  ASSERT_EQ(Order(&source.tensor, &fresh.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(fresh.tensor), expected);

  Fill<double>(&reused.tensor, {n}, std::vector<double>(values.size(), 9.5));
  ASSERT_EQ(Order(&source.tensor, &reused.tensor), kStatusSuccess);
  EXPECT_EQ(reused.tensor->type, kTypeInteger);
  EXPECT_EQ(Elements<int64_t>(reused.tensor), expected);

  Fill<T>(&in_place.tensor, {n}, values);
  ASSERT_EQ(Order(&in_place.tensor, &in_place.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(in_place.tensor), expected);
}

TEST(ShortLists, OrderingOfTwoAndThreeRealsMatchesTheMergeSort) {
  for (std::size_t n : {2u, 3u}) {
    for (const auto& values : AllLists<double>({1.0, 2.0, kNaN}, n)) {
      ExpectOrderedAsReference(values);
    }
  }
}

TEST(ShortLists, OrderingOfTwoAndThreeIntegersMatchesTheMergeSort) {
  for (std::size_t n : {2u, 3u}) {
    for (const auto& values : AllLists<int64_t>({-1, 0, 7}, n)) ExpectOrderedAsReference(values);
  }
}

TEST(ShortLists, OrderingOfThreeReusesAFittingResult) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {3}, {3.0, 1.0, 2.0});
  Fill<int64_t>(&result.tensor, {3}, {0, 0, 0});
  const MTensor kept = result.tensor;
  const int64_t allocations = RuntimeAllocationCount();
  ASSERT_EQ(Order(&source.tensor, &result.tensor), kStatusSuccess);
  EXPECT_EQ(RuntimeAllocationCount(), allocations);
  EXPECT_EQ(result.tensor, kept);
  EXPECT_EQ(Elements<int64_t>(result.tensor), (Positions{2, 3, 1}));
}

TEST(ShortLists, OrderingOfThreeWithoutMemoryLeavesTheResultCell) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {3}, {3.0, 1.0, 2.0});
  RuntimeFailAllocation(1);
  EXPECT_EQ(Order(&source.tensor, &result.tensor), kStatusOrderingNoMemory);
  RuntimeFailAllocation(0);
  EXPECT_EQ(result.tensor, nullptr);
}

// The elements of `source` at the 1-based (negative: from the end)
// positions.
template <typename T>
std::vector<T> Pick(const std::vector<T>& source, const Positions& positions) {
  std::vector<T> picked;
  const auto n = static_cast<int64_t>(source.size());
  for (int64_t p : positions) picked.push_back(source[p > 0 ? p - 1 : n + p]);
  return picked;
}

int32_t Extract(MTensorCell* result, MTensor source, MTensorCell* positions) {
  const int32_t kinds[1] = {1};
  void* selectors[1] = {positions};
  return Services().ExtractParts(result, source, 1, kinds, selectors);
}

template <typename T>
void ExpectPicked(const std::vector<T>& source_values) {
  const std::vector<Positions> lists = {{2, 3, 1}, {-1, 2, -3}, {-1, -3}, {1, 1, 1, 1, 1}, {3}, {}};
  OwnedCell source;
  Fill<T>(&source.tensor, {static_cast<int64_t>(source_values.size())}, source_values);
  for (const Positions& list : lists) {
    SCOPED_TRACE(::testing::Message() << "positions " << ::testing::PrintToString(list));
    OwnedCell positions, empty, other_type, fitting;
    Fill<int64_t>(&positions.tensor, {static_cast<int64_t>(list.size())}, list);
    const std::vector<T> expected = Pick(source_values, list);

    ASSERT_EQ(Extract(&empty.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(Elements<T>(empty.tensor), expected);
    EXPECT_EQ(empty.tensor->rank, 1);

    Fill<int64_t>(&other_type.tensor, {2, 2}, {5, 6, 7, 8});
    ASSERT_EQ(Extract(&other_type.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(other_type.tensor->type, source.tensor->type);
    EXPECT_EQ(Elements<T>(other_type.tensor), expected);

    Fill<T>(&fitting.tensor, {static_cast<int64_t>(list.size())}, std::vector<T>(list.size()));
    const MTensor kept = fitting.tensor;
    const int64_t allocations = RuntimeAllocationCount();
    ASSERT_EQ(Extract(&fitting.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(RuntimeAllocationCount(), allocations);
    EXPECT_EQ(fitting.tensor, kept);
    EXPECT_EQ(Elements<T>(fitting.tensor), expected);
  }
}

TEST(ShortLists, ExtractPartsPicksPositionsOfAVector) {
  ExpectPicked<int64_t>({10, 20, 30});
  ExpectPicked<double>({0.5, -0.0, -2.0, 8.0});
  ExpectPicked<Complex>({Complex(1, -1), Complex(2, -2), Complex(3, -3)});
}

TEST(ShortLists, ExtractPartsRejectsPositionsOutsideAVector) {
  OwnedCell source;
  Fill<double>(&source.tensor, {3}, {1.0, 2.0, 3.0});
  for (const Positions& list :
       std::vector<Positions>{{0}, {4}, {-4}, {1, 2, 5}, {2, -9}, {0, 1, 2}, {1, -4, 2}}) {
    SCOPED_TRACE(::testing::Message() << "positions " << ::testing::PrintToString(list));
    OwnedCell positions, result;
    Fill<int64_t>(&positions.tensor, {static_cast<int64_t>(list.size())}, list);
    Fill<double>(&result.tensor, {3}, {7.0, 8.0, 9.0});
    const MTensor kept = result.tensor;
    EXPECT_EQ(Extract(&result.tensor, source.tensor, &positions.tensor), kStatusPositionOutOfRange);
    EXPECT_EQ(result.tensor, kept);
    EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{7.0, 8.0, 9.0}));
  }
}

// A vector record whose extent is negative has no position in range.
TEST(ShortLists, ExtractPartsFromAVectorWithANegativeExtent) {
  int64_t dims[1] = {-3};
  double data[3] = {1.0, 2.0, 3.0};
  MTensorRecord source{};
  source.dims = dims;
  source.rank = 1;
  source.type = kTypeReal;
  source.count = 3;
  source.data = data;
  OwnedCell positions, result;
  Fill<int64_t>(&positions.tensor, {3}, {1, 2, 3});
  Fill<double>(&result.tensor, {3}, {7.0, 8.0, 9.0});
  EXPECT_EQ(Extract(&result.tensor, &source, &positions.tensor), kStatusPositionOutOfRange);
  EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{7.0, 8.0, 9.0}));
}

TEST(ShortLists, ExtractPartsIntoTheSourcesOwnCell) {
  OwnedCell source, positions;
  Fill<double>(&source.tensor, {3}, {1.0, 2.0, 3.0});
  Fill<int64_t>(&positions.tensor, {3}, {3, 1, 2});
  ASSERT_EQ(Extract(&source.tensor, source.tensor, &positions.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(source.tensor), (std::vector<double>{3.0, 1.0, 2.0}));
}

TEST(ShortLists, AllocateTensorOnAFittingListKeepsIt) {
  OwnedCell cell;
  Fill<double>(&cell.tensor, {3}, {1.0, 2.0, 3.0});
  const MTensor kept = cell.tensor;
  int64_t extents[1] = {3};
  ASSERT_EQ(Services().AllocateTensor(&cell.tensor, kTypeReal, 1, extents), kStatusSuccess);
  EXPECT_EQ(cell.tensor, kept);
  EXPECT_EQ(Elements<double>(cell.tensor), (std::vector<double>{1.0, 2.0, 3.0}));

  // A negative extent still becomes 0 in the caller's array, even when the
  // cell holds an empty list already.
  Fill<double>(&cell.tensor, {0}, {});
  int64_t negative[1] = {-2};
  ASSERT_EQ(Services().AllocateTensor(&cell.tensor, kTypeReal, 1, negative), kStatusSuccess);
  EXPECT_EQ(negative[0], 0);
  EXPECT_EQ(cell.tensor->dims[0], 0);
}

TEST(ShortLists, ATensorOfAnotherTypeAndTheSameSizeComesZeroFilled) {
  OwnedCell cell;
  Fill<double>(&cell.tensor, {3}, {1.0, 2.0, 3.0});
  int64_t extents[1] = {3};
  ASSERT_EQ(Services().AllocateTensor(&cell.tensor, kTypeInteger, 1, extents), kStatusSuccess);
  EXPECT_EQ(cell.tensor->type, kTypeInteger);
  EXPECT_EQ(Elements<int64_t>(cell.tensor), (Positions{0, 0, 0}));
}

// Lengths on both sides of the word-by-word copy (up to 32 bytes), into an
// empty cell and then again, with new values, into the list that the first
// copy left there.
TEST(ShortLists, CopyTensorOfShortAndLongerLists) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  for (int64_t n = 0; n <= 6; ++n) {
    SCOPED_TRACE(::testing::Message() << "length " << n);
    std::vector<double> reals(static_cast<std::size_t>(n));
    std::vector<Complex> complexes(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      reals[static_cast<std::size_t>(i)] = 1.5 * static_cast<double>(i + 1);
      complexes[static_cast<std::size_t>(i)] = Complex(static_cast<double>(i), -1.0);
    }
    OwnedCell real_source, real_copy, complex_source, complex_copy;
    Fill<double>(&real_source.tensor, {n}, reals);
    Fill<Complex>(&complex_source.tensor, {n}, complexes);
    void* real_args[2] = {&real_source.tensor, &real_copy.tensor};
    void* complex_args[2] = {&complex_source.tensor, &complex_copy.tensor};
    ASSERT_EQ(copy(SharedContext(), 1, real_args, &real_copy.tensor), kStatusSuccess);
    ASSERT_EQ(copy(SharedContext(), 1, complex_args, &complex_copy.tensor), kStatusSuccess);
    EXPECT_EQ(Elements<double>(real_copy.tensor), reals);
    EXPECT_EQ(Elements<Complex>(complex_copy.tensor), complexes);

    for (double& r : reals) r = -r;
    for (Complex& c : complexes) c = -c;
    Fill<double>(&real_source.tensor, {n}, reals);
    Fill<Complex>(&complex_source.tensor, {n}, complexes);
    const MTensor real_kept = real_copy.tensor;
    const MTensor complex_kept = complex_copy.tensor;
    ASSERT_EQ(copy(SharedContext(), 1, real_args, &real_copy.tensor), kStatusSuccess);
    ASSERT_EQ(copy(SharedContext(), 1, complex_args, &complex_copy.tensor), kStatusSuccess);
    EXPECT_EQ(real_copy.tensor, real_kept);
    EXPECT_EQ(complex_copy.tensor, complex_kept);
    EXPECT_EQ(Elements<double>(real_copy.tensor), reals);
    EXPECT_EQ(Elements<Complex>(complex_copy.tensor), complexes);
  }
}

// The short paths know a list of three from what the runtime recorded when
// it last shaped the tensor. A list remade into another shape (two
// integers, one complex value or a single real in its own storage, the same
// three values as a row or a column) must be taken for that shape, whether
// it is the result cell or the source of CopyTensor, Ordering and
// ExtractParts.
TEST(ShortLists, AListRemadeInItsOwnStorageIsTakenForItsNewShape) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  struct Shape {
    int32_t type;
    std::vector<int64_t> dims;
  };
  const Shape shapes[] = {{kTypeInteger, {2}},
                          {kTypeComplex, {1}},
                          {kTypeReal, {}},
                          {kTypeReal, {1, 3}},
                          {kTypeReal, {3, 1}}};
  auto remake = [](MTensorCell* cell, const Shape& shape) {
    const MTensor storage = *cell;
    std::vector<int64_t> dims = shape.dims;
    ASSERT_EQ(
        Services().AllocateTensor(cell, shape.type, static_cast<int64_t>(dims.size()), dims.data()),
        kStatusSuccess);
    // Extents beyond the first need a block of their own.
    if (shape.dims.size() <= 1) {
      ASSERT_EQ(*cell, storage);
    }
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(::testing::Message()
                 << "type " << shape.type << ", extents " << ::testing::PrintToString(shape.dims));
    OwnedCell source, positions, copied, ordered, picked;
    Fill<double>(&source.tensor, {3}, {3.0, 1.0, 2.0});
    Fill<int64_t>(&positions.tensor, {3}, {2, 3, 1});
    for (OwnedCell* result : {&copied, &ordered, &picked}) {
      Fill<double>(&result->tensor, {3}, {0.0, 0.0, 0.0});
      remake(&result->tensor, shape);
    }
    void* copy_args[2] = {&source.tensor, &copied.tensor};
    ASSERT_EQ(copy(SharedContext(), 1, copy_args, &copied.tensor), kStatusSuccess);
    EXPECT_EQ(copied.tensor->type, kTypeReal);
    EXPECT_EQ(Extents(copied.tensor), (std::vector<int64_t>{3}));
    EXPECT_EQ(Elements<double>(copied.tensor), (std::vector<double>{3.0, 1.0, 2.0}));
    ASSERT_EQ(Order(&source.tensor, &ordered.tensor), kStatusSuccess);
    EXPECT_EQ(Extents(ordered.tensor), (std::vector<int64_t>{3}));
    EXPECT_EQ(Elements<int64_t>(ordered.tensor), (Positions{2, 3, 1}));
    ASSERT_EQ(Extract(&picked.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(picked.tensor->type, kTypeReal);
    EXPECT_EQ(Extents(picked.tensor), (std::vector<int64_t>{3}));
    EXPECT_EQ(Elements<double>(picked.tensor), (std::vector<double>{1.0, 2.0, 3.0}));

    // Now the source is remade, and the results hold lists of three again.
    OwnedCell remade;
    Fill<double>(&remade.tensor, {3}, {3.0, 1.0, 2.0});
    remake(&remade.tensor, shape);
    const std::vector<int64_t> extents = Extents(remade.tensor);
    void* remade_args[2] = {&remade.tensor, &copied.tensor};
    ASSERT_EQ(copy(SharedContext(), 1, remade_args, &copied.tensor), kStatusSuccess);
    EXPECT_EQ(copied.tensor->type, shape.type);
    EXPECT_EQ(Extents(copied.tensor), extents);
    Fill<double>(&ordered.tensor, {3}, {0.0, 0.0, 0.0});
    if (shape.dims.empty()) {
      EXPECT_EQ(Order(&remade.tensor, &ordered.tensor), kStatusBadArguments);
    } else {
      ASSERT_EQ(Order(&remade.tensor, &ordered.tensor), kStatusSuccess);
      EXPECT_EQ(ordered.tensor->count, shape.dims[0]);
    }
    // Positions 2 and 3 lie beyond the first level of every remade shape
    // but the column.
    const int32_t expected =
        shape.dims == std::vector<int64_t>{3, 1} ? kStatusSuccess : kStatusPositionOutOfRange;
    Fill<double>(&picked.tensor, {3}, {0.0, 0.0, 0.0});
    EXPECT_EQ(Extract(&picked.tensor, remade.tensor, &positions.tensor), expected);
  }
}

// A list of three whose type word was changed from outside the runtime (to
// a type it does not have) is no list of three for the short paths: each
// service answers as for any record of that type.
TEST(ShortLists, AListWhoseTypeWasChangedFromOutsideTakesTheCheckedPaths) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  OwnedCell odd, positions, copied, ordered, picked, refilled;
  Fill<double>(&odd.tensor, {3}, {3.0, 1.0, 2.0});
  odd.tensor->type = 9;
  Fill<int64_t>(&positions.tensor, {3}, {2, 3, 1});
  Fill<int64_t>(&copied.tensor, {3}, {0, 0, 0});
  Fill<double>(&ordered.tensor, {3}, {0.0, 0.0, 0.0});
  Fill<double>(&picked.tensor, {3}, {0.0, 0.0, 0.0});

  void* copy_args[2] = {&odd.tensor, &copied.tensor};
  EXPECT_EQ(copy(SharedContext(), 1, copy_args, &copied.tensor), kStatusBadArguments);
  // Rows of a type without an order stay where they are.
  ASSERT_EQ(Order(&odd.tensor, &ordered.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(ordered.tensor), (Positions{1, 2, 3}));
  EXPECT_EQ(Extract(&picked.tensor, odd.tensor, &positions.tensor), kStatusPositionOutOfRange);
  EXPECT_EQ(Elements<double>(picked.tensor), (std::vector<double>{0.0, 0.0, 0.0}));

  // Asked for a real list of three, the cell gets one back.
  int64_t extents[1] = {3};
  ASSERT_EQ(Services().AllocateTensor(&odd.tensor, kTypeReal, 1, extents), kStatusSuccess);
  EXPECT_EQ(odd.tensor->type, kTypeReal);
  EXPECT_EQ(Extents(odd.tensor), (std::vector<int64_t>{3}));
}

// A list of three made in the storage of a 1 x 3 row keeps its elements
// where the row had them, one extent further from the record than in a
// block made for a list. Each short path must read and write them there, as
// source, positions and result.
TEST(ShortLists, AListInTheStorageOfARowHasItsElementsWhereTheRowHadThem) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  auto list_in_row = []<typename T>(OwnedCell* cell, const std::vector<T>& values) {
    Fill<T>(&cell->tensor, {1, 3}, {T{}, T{}, T{}});
    const MTensor row = cell->tensor;
    int64_t extents[1] = {3};
    ASSERT_EQ(Services().AllocateTensor(&cell->tensor, TypeOf<T>(), 1, extents), kStatusSuccess);
    ASSERT_EQ(cell->tensor, row);
    std::memcpy(cell->tensor->data, values.data(), 3 * sizeof(T));
  };
  OwnedCell source, positions, copied, ordered, picked;
  list_in_row(&source, std::vector<double>{3.0, 1.0, 2.0});
  list_in_row(&positions, std::vector<int64_t>{2, 3, 1});
  for (OwnedCell* result : {&copied, &ordered, &picked}) {
    list_in_row(result, std::vector<double>{0.0, 0.0, 0.0});
  }

  void* copy_args[2] = {&source.tensor, &copied.tensor};
  ASSERT_EQ(copy(SharedContext(), 1, copy_args, &copied.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(copied.tensor), (std::vector<double>{3.0, 1.0, 2.0}));
  ASSERT_EQ(Order(&source.tensor, &ordered.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(ordered.tensor), (Positions{2, 3, 1}));
  ASSERT_EQ(Extract(&picked.tensor, source.tensor, &positions.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(picked.tensor), (std::vector<double>{1.0, 2.0, 3.0}));
  // Turned into integers, the list is zero-filled where its elements lie.
  int64_t extents[1] = {3};
  ASSERT_EQ(Services().AllocateTensor(&picked.tensor, kTypeInteger, 1, extents), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(picked.tensor), (Positions{0, 0, 0}));
}

// ExtractParts may put its result into the cell of its own positions.
TEST(ShortLists, ExtractPartsIntoThePositionsOwnCell) {
  OwnedCell source, positions;
  Fill<int64_t>(&source.tensor, {3}, {10, 20, 30});
  Fill<int64_t>(&positions.tensor, {3}, {3, 1, 2});
  ASSERT_EQ(Extract(&positions.tensor, source.tensor, &positions.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(positions.tensor), (Positions{30, 10, 20}));
}

// With two values every relation examines the one pair: the answer follows
// from the three-way comparison under the tolerance alone.
TEST(ShortLists, CompareRealsOfTwoValues) {
  struct Pair {
    double x, y;
    int order;  // -1, 0 or 1 under 7 bits
  };
  const Pair pairs[] = {
      {1.0, 1.0, 0},
      {1.0, 2.0, -1},
      {2.0, 1.0, 1},
      {1.0, 1.0 + 0x1p-46, 0},
      {1.0, 1.0 + 0x1p-45, -1},
      {kNaN, 5.0, -1},
      {0x1p-52, 0x1p-52 * (1.0 + 0x1p-47), 0},
  };
  for (const Pair& pair : pairs) {
    const double values[2] = {pair.x, pair.y};
    const int r = pair.order;
    const bool expected[9] = {false,  r == 0,  r != 0, r == -1, r != 1,
                              r == 0, r != -1, r == 1, r != 0};
    for (int32_t code = 0; code <= 8; ++code) {
      SCOPED_TRACE(::testing::Message() << pair.x << " vs " << pair.y << ", code " << code);
      EXPECT_EQ(Services().CompareReals(code, 7.0, 2, values), expected[code] ? 1 : 0);
    }
  }
}

}  // namespace
