// ExtractParts: selections level by level, element types, rejected selectors
// that must leave the result alone, and results that alias their inputs.
#include <gtest/gtest.h>

#include <complex>
#include <deque>
#include <functional>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Extents;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::LiveBlocks;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;
using Complex = std::complex<double>;
using Positions = std::vector<int64_t>;

// The selectors of one call, with the storage they point at.
class Selection {
 public:
  // Adds a level of kind 1. The selector is the address of the cell, not of the tensor in it, and
  // the cell stays in lists_ for as long as the Selection lives.
  Selection& List(const std::vector<int64_t>& positions) {
    OwnedCell& cell = lists_.emplace_back();
    Fill<int64_t>(&cell.tensor, {static_cast<int64_t>(positions.size())}, positions);
    return Raw(1, &cell.tensor);
  }
  // Adds a level of kind 0, whose selector is the address of the position itself.
  Selection& Single(int64_t position) {
    singles_.push_back(position);
    return Raw(0, &singles_.back());
  }
  // Stores the pair unchecked, so tests can also build kinds and pointers that have to be
  // rejected. What the selector points at must outlive the calls. Returning the object lets levels
  // be chained from the outermost inwards.
  Selection& Raw(int32_t kind, void* selector) {
    kinds_.push_back(kind);
    selectors_.push_back(selector);
    return *this;
  }
  // The number of levels is the number of selectors added, so with none the whole source is taken.
  int32_t Into(MTensorCell* result, MTensor source) const {
    return IntoWithCount(result, source, static_cast<int64_t>(kinds_.size()));
  }
  // The count is separate so that a test can pass one that does not match the selectors, such as
  // -1. The method is const, and one Selection can be run repeatedly on different results.
  int32_t IntoWithCount(MTensorCell* result, MTensor source, int64_t n) const {
    return Services().ExtractParts(result, source, n, kinds_.data(),
                                   const_cast<void**>(selectors_.data()));
  }

 private:
  // A deque leaves its elements in place when it grows at the end. In a vector they could move,
  // and the addresses already in selectors_ would dangle.
  std::deque<OwnedCell> lists_;
  std::deque<int64_t> singles_;
  // Parallel to selectors_: entry i of both describes level i. Raw is the only place that adds to
  // them, which keeps their lengths equal.
  std::vector<int32_t> kinds_;
  std::vector<void*> selectors_;
};

// Integer elements that spell their own 1-based index: in a 2 x 3 tensor
// the element at (2, 1) is 21.
std::vector<int64_t> IndexDigits(const std::vector<int64_t>& dims) {
  // Each extent turns every prefix into that many longer ones, with the last index running
  // fastest. For 2 x 3 the list goes from 0 to 1, 2 and then to 11, 12, 13, 21, 22, 23. An extent
  // of 0 leaves no values. Extents above 9 would carry into the next digit and blur the indices.
  std::vector<int64_t> values = {0};
  for (int64_t extent : dims) {
    std::vector<int64_t> next;
    for (int64_t prefix : values) {
      for (int64_t i = 1; i <= extent; ++i) next.push_back(prefix * 10 + i);
    }
    values = next;
  }
  return values;
}

// Since source elements spell their own index, the expected values can be read as the positions
// they came from. In dims, a list contributes its length, a single position contributes nothing,
// and a level without a selector keeps its extent.
struct Case {
  const char* name;
  std::vector<int64_t> source_dims;
  std::function<void(Selection&)> select;
  std::vector<int64_t> dims;
  std::vector<int64_t> values;
};

// Each selection runs twice, into an empty cell and over a tensor of another type.
TEST(ExtractParts, SelectsLevelByLevel) {
  const Case cases[] = {
      {"list",
       {3},
       [](Selection& s) {
         s.List({3, 1, 2});
       },
       {3},
       {3, 1, 2}},
      {"negative list",
       {3},
       [](Selection& s) {
         // Negative positions count from the end: with extent 3, -1 is element 3 and -3 is element
         // 1.
         s.List({-1, -3});
       },
       {2},
       {3, 1}},
      {"repeated",
       {3},
       [](Selection& s) {
         s.List({2, 2, 2, 2});
       },
       {4},
       {2, 2, 2, 2}},
      {"empty list", {3}, [](Selection& s) { s.List({}); }, {0}, {}},
      {"single", {3}, [](Selection& s) { s.Single(2); }, {}, {2}},
      {"negative single", {3}, [](Selection& s) { s.Single(-3); }, {}, {1}},
      {"nothing selected", {2, 3}, [](Selection&) {}, {2, 3}, {11, 12, 13, 21, 22, 23}},
      {"row", {2, 3}, [](Selection& s) { s.Single(2); }, {3}, {21, 22, 23}},
      {"last row", {2, 3}, [](Selection& s) { s.Single(-2); }, {3}, {11, 12, 13}},
      {"rows",
       {2, 3},
       [](Selection& s) {
         s.List({2, 1});
       },
       {2, 3},
       {21, 22, 23, 11, 12, 13}},
      {"column",
       {2, 3},
       [](Selection& s) {
         // The single position drops its level, so two rows at column 3 give the list 23, 13 and
         // not a 2 x 1 matrix.
         s.List({2, 1}).Single(3);
       },
       {2},
       {23, 13}},
      {"row part",
       {2, 3},
       [](Selection& s) {
         s.Single(1).List({3, 1});
       },
       {2},
       {13, 11}},
      {"block",
       {2, 3},
       [](Selection& s) {
         // The last level runs fastest, and -1 is column 3, so row 1 gives 13, 11, 12 before row 2
         // starts.
         s.List({1, 2}).List({-1, 1, 2});
       },
       {2, 3},
       {13, 11, 12, 23, 21, 22}},
      {"element", {2, 3}, [](Selection& s) { s.Single(2).Single(-1); }, {}, {23}},
      {"empty columns", {2, 3}, [](Selection& s) { s.List({2}).List({}); }, {1, 0}, {}},
      {"inner levels whole",
       {2, 3, 2},
       [](Selection& s) {
         // Two selectors on three levels take the last level whole: 231, 232 and then 211, 212.
         // The one-element list keeps its level, hence the leading extent of 1.
         s.List({2}).List({3, 1});
       },
       {1, 2, 2},
       {231, 232, 211, 212}},
      {"matrix of a cube",
       {2, 3, 2},
       [](Selection& s) { s.Single(1); },
       {3, 2},
       {111, 112, 121, 122, 131, 132}},
      {"empty source kept whole",
       {2, 0},
       [](Selection& s) {
         // Positions 2 and 1 are in range for the first extent, so the call succeeds although
         // there is nothing to copy.
         s.List({2, 1});
       },
       {2, 0},
       {}},
      {"many levels",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
       [](Selection& s) {
         // Nine levels of extent 1 are each fixed by -1, and only the tenth, of extent 2, is left
         // for the list.
         for (int i = 0; i < 9; ++i) s.Single(-1);
         s.List({2, 1, 2});
       },
       {3},
       {1111111112, 1111111111, 1111111112}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedCell source;
    Fill<int64_t>(&source.tensor, c.source_dims, IndexDigits(c.source_dims));
    Selection selection;
    c.select(selection);
    for (bool filled : {false, true}) {
      OwnedCell result;
      // A 2 x 2 real tensor cannot hold an integer result, so this round has to replace the type
      // as well as the contents.
      if (filled) Fill<double>(&result.tensor, {2, 2}, {0, 0, 0, 0});
      ASSERT_EQ(selection.Into(&result.tensor, source.tensor), kStatusSuccess);
      EXPECT_EQ(result.tensor->type, kTypeInteger);
      EXPECT_EQ(Extents(result.tensor), c.dims);
      EXPECT_EQ(Elements<int64_t>(result.tensor), c.values);
    }
    // Neither round may write to the source.
    EXPECT_EQ(Elements<int64_t>(source.tensor), IndexDigits(c.source_dims));
  }
}

TEST(ExtractParts, RealsWithoutAllocatingWhenTheResultFits) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {3}, {0.25, -1.5, 8.0});
  // Type and shape already match the result, so the tensor can be overwritten where it is.
  Fill<double>(&result.tensor, {3}, {0, 0, 0});
  MTensor kept = result.tensor;
  Selection selection;
  selection.List({2, 3, 1});
  // Read after the selectors are built, because List fills a tensor of its own.
  const int64_t allocations = RuntimeAllocationCount();
  ASSERT_EQ(selection.Into(&result.tensor, source.tensor), kStatusSuccess);
  EXPECT_EQ(RuntimeAllocationCount(), allocations);
  EXPECT_EQ(result.tensor, kept);
  EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{-1.5, 8.0, 0.25}));
}

TEST(ExtractParts, ComplexElements) {
  using C = std::complex<double>;
  OwnedCell source, result;
  Fill<C>(&source.tensor, {2, 2}, {C(1, -1), C(2, -2), C(3, -3), C(4, -4)});
  Selection selection;
  // Row -1 of 2 is row 2, so the picks are (2,2) and (1,2). Column 2 comes from a list, so it
  // keeps a level of extent 1.
  selection.List({-1, 1}).List({2});
  ASSERT_EQ(selection.Into(&result.tensor, source.tensor), kStatusSuccess);
  EXPECT_EQ(result.tensor->type, kTypeComplex);
  EXPECT_EQ(Extents(result.tensor), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(Elements<C>(result.tensor), (std::vector<C>{C(4, -4), C(2, -2)}));

  // The result now holds a 2 x 1 tensor. This row also has two elements but rank 1, so an equal
  // element count does not make the shapes equal.
  Selection row;
  row.Single(2);
  ASSERT_EQ(row.Into(&result.tensor, source.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<C>(result.tensor), (std::vector<C>{C(3, -3), C(4, -4)}));
}

TEST(ExtractParts, RejectedSelectorsLeaveTheResultAsItWas) {
  // The three filled tensors hold position 1, which is in range for the source. Only the element
  // type or the rank can be the ground for rejecting them.
  OwnedCell real_list, matrix_list, scalar_list, empty_cell;
  Fill<double>(&real_list.tensor, {1}, {1.0});
  Fill<int64_t>(&matrix_list.tensor, {1, 1}, {1});
  Fill<int64_t>(&scalar_list.tensor, {}, {1});
  // A valid position, so that the cases with kind 2 and kind -1 fail because of the kind alone.
  int64_t one = 1;
  struct Bad {
    const char* name;
    std::function<void(Selection&)> select;
  };
  // The source is 2 x 3. Several cases start with a valid level, so that a
  // result written level by level would show it.
  const Bad cases[] = {
      {"zero in list",
       [](Selection& s) {
         s.List({1, 0});
       }},
      {"past the end",
       [](Selection& s) {
         s.List({1, 2, 3});
       }},
      {"before the start",
       [](Selection& s) {
         // With extent 2, -3 lies one before the start: 2 - 3 + 1 = 0, which is no position.
         s.List({2, -3});
       }},
      {"zero single", [](Selection& s) { s.Single(0); }},
      {"single past the end", [](Selection& s) { s.Single(3); }},
      {"single before the start", [](Selection& s) { s.Single(-3); }},
      {"second level",
       [](Selection& s) {
         // The first level and column 3 are valid. Only column 4 of 3 is out of range, so every
         // level has to be checked before anything is stored.
         s.List({1, 2}).List({3, 4});
       }},
      {"second level single",
       [](Selection& s) {
         s.List({2, 1}).Single(-4);
       }},
      {"more selectors than levels", [](Selection& s) { s.Single(1).Single(1).Single(1); }},
      {"kind 2", [&](Selection& s) { s.Raw(2, &one); }},
      {"kind -1", [&](Selection& s) { s.Raw(-1, &one); }},
      {"null selector", [](Selection& s) { s.List({1}).Raw(0, nullptr); }},
      {"real positions", [&](Selection& s) { s.Raw(1, &real_list.tensor); }},
      {"rank-2 positions", [&](Selection& s) { s.Raw(1, &matrix_list.tensor); }},
      {"rank-0 positions", [&](Selection& s) { s.Raw(1, &scalar_list.tensor); }},
      {"empty positions cell", [&](Selection& s) { s.Raw(1, &empty_cell.tensor); }},
  };
  OwnedCell source;
  Fill<int64_t>(&source.tensor, {2, 3}, IndexDigits({2, 3}));
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    Selection selection;
    // The selectors are built once and tried on both results, an empty cell and a filled one.
    c.select(selection);
    OwnedCell empty, filled;
    Fill<int64_t>(&filled.tensor, {3}, {7, 8, 9});
    MTensor kept = filled.tensor;
    EXPECT_EQ(selection.Into(&empty.tensor, source.tensor), kStatusPositionOutOfRange);
    EXPECT_EQ(empty.tensor, nullptr);
    EXPECT_EQ(selection.Into(&filled.tensor, source.tensor), kStatusPositionOutOfRange);
    // The pointer, the extents and the elements are all checked, since a tensor could be kept and
    // still be overwritten.
    EXPECT_EQ(filled.tensor, kept);
    EXPECT_EQ(Extents(kept), (std::vector<int64_t>{3}));
    EXPECT_EQ(Elements<int64_t>(kept), (std::vector<int64_t>{7, 8, 9}));
  }

  // With no selectors a count of 0 would be valid, so the rejection is due to the negative count.
  Selection none;
  OwnedCell result;
  EXPECT_EQ(none.IntoWithCount(&result.tensor, source.tensor, -1), kStatusPositionOutOfRange);
  EXPECT_EQ(result.tensor, nullptr);
}

TEST(ExtractParts, ResultCellHoldingTheSource) {
  OwnedCell cell;
  Fill<double>(&cell.tensor, {3}, {10, 20, 30});
  // Written forward in place, 10, 20, 30 would become 30, 20, 30, because the last step reads the
  // slot that the first one has overwritten.
  Selection reverse;
  reverse.List({3, 2, 1});  // same shape: written in place it would read its own output
  // The cell holds one tensor before and after each call, so an equal count means that the
  // replaced source was released.
  const int64_t live = LiveBlocks();
  ASSERT_EQ(reverse.Into(&cell.tensor, cell.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(cell.tensor), (std::vector<double>{30, 20, 10}));
  EXPECT_EQ(LiveBlocks(), live);

  Fill<int64_t>(&cell.tensor, {2, 3}, IndexDigits({2, 3}));
  Selection row;
  // A single position makes no tensor, so row adds nothing to the count that is compared below.
  row.Single(2);
  ASSERT_EQ(row.Into(&cell.tensor, cell.tensor), kStatusSuccess);
  EXPECT_EQ(Extents(cell.tensor), (std::vector<int64_t>{3}));
  EXPECT_EQ(Elements<int64_t>(cell.tensor), (std::vector<int64_t>{21, 22, 23}));
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(ExtractParts, ResultCellHoldingThePositions) {
  OwnedCell source, positions;
  Fill<int64_t>(&source.tensor, {3, 3}, IndexDigits({3, 3}));
  Fill<int64_t>(&positions.tensor, {2}, {3, 1});
  // The same positions on both levels, and the result written over them.
  int32_t kinds[] = {1, 1};
  // Both levels read the tensor that the result replaces, so it has to stay intact until the last
  // position has been used. Rows 3, 1 and columns 3, 1 give 33, 31, 13, 11.
  void* selectors[] = {&positions.tensor, &positions.tensor};
  const int64_t live = LiveBlocks();
  ASSERT_EQ(Services().ExtractParts(&positions.tensor, source.tensor, 2, kinds, selectors),
            kStatusSuccess);
  EXPECT_EQ(Extents(positions.tensor), (std::vector<int64_t>{2, 2}));
  EXPECT_EQ(Elements<int64_t>(positions.tensor), (std::vector<int64_t>{33, 31, 13, 11}));
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(ExtractParts, SinglePositionStoredInTheResult) {
  OwnedCell source, result, columns;
  Fill<int64_t>(&source.tensor, {3, 3}, IndexDigits({3, 3}));
  // Three integers are just what the result needs, so this tensor is a fit for reuse while its
  // first element is also the row selector. Once 23 is written there, the row can no longer be
  // read as 2.
  Fill<int64_t>(&result.tensor, {3}, {2, 9, 9});
  Fill<int64_t>(&columns.tensor, {3}, {3, 2, 1});
  int32_t kinds[] = {0, 1};
  void* selectors[] = {result.tensor->data,
                       &columns.tensor};  // the row is the result's first element
  ASSERT_EQ(Services().ExtractParts(&result.tensor, source.tensor, 2, kinds, selectors),
            kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(result.tensor), (std::vector<int64_t>{23, 22, 21}));
}

TEST(ExtractParts, OutOfMemoryLeavesTheResultAsItWas) {
  OwnedCell source;
  Fill<double>(&source.tensor, {3}, {1, 2, 3});
  Selection selection;
  selection.List({1, 2});
  for (bool aliased : {false, true}) {
    OwnedCell own;
    // In the aliased round the source is also the result. Three elements do not match the two
    // selected, and the other cell is empty, so both rounds need an allocation.
    MTensorCell* result = aliased ? &source.tensor : &own.tensor;
    MTensor kept = *result;
    const int64_t live = LiveBlocks();
    // Armed only now, because building the list of positions allocates too.
    RuntimeFailAllocation(1);
    const int32_t status = selection.Into(result, source.tensor);
    RuntimeFailAllocation(0);
    EXPECT_EQ(status, kStatusOutOfMemory);
    EXPECT_EQ(*result, kept);
    EXPECT_EQ(LiveBlocks(), live);
  }
  // Checked after both rounds, so it covers the one in which the source's own cell was the result.
  EXPECT_EQ(Elements<double>(source.tensor), (std::vector<double>{1, 2, 3}));
}

// ---- Positions picked from a list -------------------------------------------

int32_t Extract(MTensorCell* result, MTensor source, MTensorCell* positions) {
  // One level of kind 1 takes the path for a list picked by a list, without the storage that a
  // Selection brings along.
  const int32_t kinds[1] = {1};
  void* selectors[1] = {positions};
  return Services().ExtractParts(result, source, 1, kinds, selectors);
}

// The elements of `source` at the 1-based (negative: from the end)
// positions.
template <typename T>
std::vector<T> Pick(const std::vector<T>& source, const Positions& positions) {
  // Computes the expected elements independently of the runtime. In a list of three, position 2 is
  // index 1 and -1 is index 3 - 1 = 2. Positions are not checked here, so they must lie within 1
  // to n or -n to -1.
  std::vector<T> picked;
  const auto n = static_cast<int64_t>(source.size());
  for (int64_t p : positions) picked.push_back(source[p > 0 ? p - 1 : n + p]);
  return picked;
}

// Picks each list of positions into an empty cell, into a 2 x 2 integer tensor and into a tensor
// that already fits. An assertion that fails in here ends this function, not the test that called
// it.
template <typename T>
void ExpectPicked(const std::vector<T>& source_values) {
  // No position goes beyond 3 in size, so source_values needs at least three elements. The lists
  // cover a result shorter than, equal to and longer than such a source, and an empty one.
  const std::vector<Positions> lists = {{2, 3, 1}, {-1, 2, -3}, {-1, -3}, {1, 1, 1, 1, 1}, {3}, {}};
  OwnedCell source;
  ASSERT_TRUE(Fill<T>(&source.tensor, {static_cast<int64_t>(source_values.size())}, source_values));
  for (const Positions& list : lists) {
    SCOPED_TRACE(::testing::Message() << "positions " << ::testing::PrintToString(list));
    OwnedCell positions, empty, other_type, fitting;
    ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {static_cast<int64_t>(list.size())}, list));
    const std::vector<T> expected = Pick(source_values, list);

    ASSERT_EQ(Extract(&empty.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(Elements<T>(empty.tensor), expected);
    EXPECT_EQ(empty.tensor->rank, 1);

    // For an integer source the type already agrees, and the 2 x 2 shape alone makes this tensor
    // unfit.
    ASSERT_TRUE(Fill<int64_t>(&other_type.tensor, {2, 2}, {5, 6, 7, 8}));
    ASSERT_EQ(Extract(&other_type.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(other_type.tensor->type, source.tensor->type);
    EXPECT_EQ(Elements<T>(other_type.tensor), expected);

    ASSERT_TRUE(
        Fill<T>(&fitting.tensor, {static_cast<int64_t>(list.size())}, std::vector<T>(list.size())));
    // The pointer and the allocation count are both needed: the first shows that the tensor
    // stayed, the second that no temporary storage was used.
    const MTensor kept = fitting.tensor;
    const int64_t allocations = RuntimeAllocationCount();
    ASSERT_EQ(Extract(&fitting.tensor, source.tensor, &positions.tensor), kStatusSuccess);
    EXPECT_EQ(RuntimeAllocationCount(), allocations);
    EXPECT_EQ(fitting.tensor, kept);
    EXPECT_EQ(Elements<T>(fitting.tensor), expected);
  }
}

TEST(ExtractParts, PositionsPickedFromAListIntoAnyResult) {
  ExpectPicked<int64_t>({10, 20, 30});
  ExpectPicked<double>({0.5, -0.0, -2.0, 8.0});
  ExpectPicked<Complex>({Complex(1, -1), Complex(2, -2), Complex(3, -3)});
}

TEST(ExtractParts, PositionsOutsideAListLeaveTheResult) {
  OwnedCell source;
  ASSERT_TRUE(Fill<double>(&source.tensor, {3}, {1.0, 2.0, 3.0}));
  // The bad position stands first, in the middle or last. With 1, 2, 5 a write before the check
  // would leave 1, 2, 9 in the result.
  for (const Positions& list :
       std::vector<Positions>{{0}, {4}, {-4}, {1, 2, 5}, {2, -9}, {0, 1, 2}, {1, -4, 2}}) {
    SCOPED_TRACE(::testing::Message() << "positions " << ::testing::PrintToString(list));
    OwnedCell positions, result;
    ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {static_cast<int64_t>(list.size())}, list));
    // Three reals fit the lists of three, so those cases could be written in place and depend on
    // the check coming first.
    ASSERT_TRUE(Fill<double>(&result.tensor, {3}, {7.0, 8.0, 9.0}));
    const MTensor kept = result.tensor;
    EXPECT_EQ(Extract(&result.tensor, source.tensor, &positions.tensor), kStatusPositionOutOfRange);
    EXPECT_EQ(result.tensor, kept);
    EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{7.0, 8.0, 9.0}));
  }
}

// A list record whose extent is negative has no position in range.
TEST(ExtractParts, AListRecordWithANegativeExtentHasNoPositions) {
  // Count and data describe three elements, and only the extent disagrees. A range check against
  // the count would accept 1, 2 and 3.
  int64_t dims[1] = {-3};
  double data[3] = {1.0, 2.0, 3.0};
  MTensorRecord source{};
  source.dims = dims;
  source.rank = 1;
  source.type = kTypeReal;
  source.count = 3;
  source.data = data;
  OwnedCell positions, result;
  ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {3}, {1, 2, 3}));
  ASSERT_TRUE(Fill<double>(&result.tensor, {3}, {7.0, 8.0, 9.0}));
  EXPECT_EQ(Extract(&result.tensor, &source, &positions.tensor), kStatusPositionOutOfRange);
  EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{7.0, 8.0, 9.0}));
}

// The result may be the cell of the list it picks from or of its
// positions.
TEST(ExtractParts, AListPickedIntoTheCellOfItsSourceOrItsPositions) {
  OwnedCell source, positions;
  ASSERT_TRUE(Fill<double>(&source.tensor, {3}, {1.0, 2.0, 3.0}));
  ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {3}, {3, 1, 2}));
  // Picking forward in place would give 3, 3, 3, since each later step would read a slot already
  // overwritten. The right answer is 3, 1, 2.
  ASSERT_EQ(Extract(&source.tensor, source.tensor, &positions.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(source.tensor), (std::vector<double>{3.0, 1.0, 2.0}));

  OwnedCell integers;
  ASSERT_TRUE(Fill<int64_t>(&integers.tensor, {3}, {10, 20, 30}));
  // The positions are unchanged by the first call, and as three integers they also fit the result
  // that replaces them.
  ASSERT_EQ(Extract(&positions.tensor, integers.tensor, &positions.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(positions.tensor), (std::vector<int64_t>{30, 10, 20}));
}

// A caller may copy records the runtime made and point the copies at
// storage of its own: the elements are read and written there only.
TEST(ExtractParts, RecordsPointedAtTheCallersStorage) {
  OwnedCell source, positions, result;
  // The runtime's own tensors hold values that would give 0, 0, 0, so any read from them shows in
  // the result.
  ASSERT_TRUE(Fill<double>(&source.tensor, {3}, {0.0, 0.0, 0.0}));
  ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {3}, {1, 1, 1}));
  ASSERT_TRUE(Fill<double>(&result.tensor, {3}, {0.0, 0.0, 0.0}));
  double values[3] = {1.5, 2.5, 3.5};
  int64_t order[3] = {3, 1, 2};
  double picked[3] = {-1.0, -1.0, -1.0};
  // The copies share the extents of the originals, which therefore have to stay alive and
  // unchanged during the call.
  MTensorRecord source_copy = *source.tensor, positions_copy = *positions.tensor,
                result_copy = *result.tensor;
  source_copy.data = values;
  positions_copy.data = order;
  // Type and length fit, so the result is written where this pointer leads and the record stays in
  // its cell.
  result_copy.data = picked;
  MTensorCell positions_cell = &positions_copy, result_cell = &result_copy;
  ASSERT_EQ(Extract(&result_cell, &source_copy, &positions_cell), kStatusSuccess);
  EXPECT_EQ(std::vector<double>(picked, picked + 3), (std::vector<double>{3.5, 1.5, 2.5}));
  // The original result still has its own storage, and nothing may have been written there.
  EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{0.0, 0.0, 0.0}));
}

}  // namespace
