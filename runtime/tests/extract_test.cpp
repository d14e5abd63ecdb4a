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

// The selectors of one call, with the storage they point at.
class Selection {
 public:
  Selection& List(const std::vector<int64_t>& positions) {
    OwnedCell& cell = lists_.emplace_back();
    Fill<int64_t>(&cell.tensor, {static_cast<int64_t>(positions.size())}, positions);
    return Raw(1, &cell.tensor);
  }
  Selection& Single(int64_t position) {
    singles_.push_back(position);
    return Raw(0, &singles_.back());
  }
  Selection& Raw(int32_t kind, void* selector) {
    kinds_.push_back(kind);
    selectors_.push_back(selector);
    return *this;
  }
  int32_t Into(MTensorCell* result, MTensor source) const {
    return IntoWithCount(result, source, static_cast<int64_t>(kinds_.size()));
  }
  int32_t IntoWithCount(MTensorCell* result, MTensor source, int64_t n) const {
    return Services().ExtractParts(result, source, n, kinds_.data(),
                                   const_cast<void**>(selectors_.data()));
  }

 private:
  std::deque<OwnedCell> lists_;
  std::deque<int64_t> singles_;
  std::vector<int32_t> kinds_;
  std::vector<void*> selectors_;
};

// Integer elements that spell their own 1-based index: in a 2 x 3 tensor
// the element at (2, 1) is 21.
std::vector<int64_t> IndexDigits(const std::vector<int64_t>& dims) {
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

struct Case {
  const char* name;
  std::vector<int64_t> source_dims;
  std::function<void(Selection&)> select;
  std::vector<int64_t> dims;
  std::vector<int64_t> values;
};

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
         s.List({1, 2}).List({-1, 1, 2});
       },
       {2, 3},
       {13, 11, 12, 23, 21, 22}},
      {"element", {2, 3}, [](Selection& s) { s.Single(2).Single(-1); }, {}, {23}},
      {"empty columns", {2, 3}, [](Selection& s) { s.List({2}).List({}); }, {1, 0}, {}},
      {"inner levels whole",
       {2, 3, 2},
       [](Selection& s) {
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
         s.List({2, 1});
       },
       {2, 0},
       {}},
      {"many levels",
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
       [](Selection& s) {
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
      if (filled) Fill<double>(&result.tensor, {2, 2}, {0, 0, 0, 0});
      ASSERT_EQ(selection.Into(&result.tensor, source.tensor), kStatusSuccess);
      EXPECT_EQ(result.tensor->type, kTypeInteger);
      EXPECT_EQ(Extents(result.tensor), c.dims);
      EXPECT_EQ(Elements<int64_t>(result.tensor), c.values);
    }
    EXPECT_EQ(Elements<int64_t>(source.tensor), IndexDigits(c.source_dims));
  }
}

TEST(ExtractParts, RealsWithoutAllocatingWhenTheResultFits) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {3}, {0.25, -1.5, 8.0});
  Fill<double>(&result.tensor, {3}, {0, 0, 0});
  MTensor kept = result.tensor;
  Selection selection;
  selection.List({2, 3, 1});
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
  selection.List({-1, 1}).List({2});
  ASSERT_EQ(selection.Into(&result.tensor, source.tensor), kStatusSuccess);
  EXPECT_EQ(result.tensor->type, kTypeComplex);
  EXPECT_EQ(Extents(result.tensor), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(Elements<C>(result.tensor), (std::vector<C>{C(4, -4), C(2, -2)}));

  Selection row;
  row.Single(2);
  ASSERT_EQ(row.Into(&result.tensor, source.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<C>(result.tensor), (std::vector<C>{C(3, -3), C(4, -4)}));
}

TEST(ExtractParts, RejectedSelectorsLeaveTheResultAsItWas) {
  OwnedCell real_list, matrix_list, scalar_list, empty_cell;
  Fill<double>(&real_list.tensor, {1}, {1.0});
  Fill<int64_t>(&matrix_list.tensor, {1, 1}, {1});
  Fill<int64_t>(&scalar_list.tensor, {}, {1});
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
         s.List({2, -3});
       }},
      {"zero single", [](Selection& s) { s.Single(0); }},
      {"single past the end", [](Selection& s) { s.Single(3); }},
      {"single before the start", [](Selection& s) { s.Single(-3); }},
      {"second level",
       [](Selection& s) {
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
    c.select(selection);
    OwnedCell empty, filled;
    Fill<int64_t>(&filled.tensor, {3}, {7, 8, 9});
    MTensor kept = filled.tensor;
    EXPECT_EQ(selection.Into(&empty.tensor, source.tensor), kStatusPositionOutOfRange);
    EXPECT_EQ(empty.tensor, nullptr);
    EXPECT_EQ(selection.Into(&filled.tensor, source.tensor), kStatusPositionOutOfRange);
    EXPECT_EQ(filled.tensor, kept);
    EXPECT_EQ(Extents(kept), (std::vector<int64_t>{3}));
    EXPECT_EQ(Elements<int64_t>(kept), (std::vector<int64_t>{7, 8, 9}));
  }

  Selection none;
  OwnedCell result;
  EXPECT_EQ(none.IntoWithCount(&result.tensor, source.tensor, -1), kStatusPositionOutOfRange);
  EXPECT_EQ(result.tensor, nullptr);
}

TEST(ExtractParts, ResultCellHoldingTheSource) {
  OwnedCell cell;
  Fill<double>(&cell.tensor, {3}, {10, 20, 30});
  Selection reverse;
  reverse.List({3, 2, 1});  // same shape: written in place it would read its own output
  const int64_t live = LiveBlocks();
  ASSERT_EQ(reverse.Into(&cell.tensor, cell.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<double>(cell.tensor), (std::vector<double>{30, 20, 10}));
  EXPECT_EQ(LiveBlocks(), live);

  Fill<int64_t>(&cell.tensor, {2, 3}, IndexDigits({2, 3}));
  Selection row;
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
    MTensorCell* result = aliased ? &source.tensor : &own.tensor;
    MTensor kept = *result;
    const int64_t live = LiveBlocks();
    RuntimeFailAllocation(1);
    const int32_t status = selection.Into(result, source.tensor);
    RuntimeFailAllocation(0);
    EXPECT_EQ(status, kStatusOutOfMemory);
    EXPECT_EQ(*result, kept);
    EXPECT_EQ(LiveBlocks(), live);
  }
  EXPECT_EQ(Elements<double>(source.tensor), (std::vector<double>{1, 2, 3}));
}

}  // namespace
