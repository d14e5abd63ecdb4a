// AllocateTensor: shapes, reuse of a cell's storage, and failures that must
// leave the cell as it was.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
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

int32_t Allocate(MTensorCell* cell, int32_t type, std::vector<int64_t>& extents) {
  return Services().AllocateTensor(cell, type, static_cast<int64_t>(extents.size()),
                                   extents.data());
}

TEST(AllocateTensor, EmptyCellGetsTypeShapeAndCount) {
  struct Case {
    int32_t type;
    std::vector<int64_t> extents;
    int64_t count;
  };
  const Case cases[] = {
      {kTypeReal, {}, 1},        {kTypeInteger, {4}, 4},          {kTypeComplex, {2, 3}, 6},
      {kTypeReal, {2, 0, 5}, 0}, {kTypeInteger, {1, 1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    OwnedCell cell;
    std::vector<int64_t> extents = c.extents;
    ASSERT_EQ(Allocate(&cell.tensor, c.type, extents), kStatusSuccess);
    MTensor t = cell.tensor;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->type, c.type);
    EXPECT_EQ(t->rank, static_cast<int64_t>(c.extents.size()));
    EXPECT_EQ(Extents(t), c.extents);
    EXPECT_EQ(t->count, c.count);
    if (c.count > 0) {
      ASSERT_NE(t->data, nullptr);
      // The storage must hold count elements of the type.
      const std::size_t element = c.type == kTypeComplex ? 16 : 8;
      std::memset(t->data, 0xab, static_cast<std::size_t>(c.count) * element);
    }
  }
}

TEST(AllocateTensor, NegativeExtentsBecomeZeroInTheCallersArray) {
  OwnedCell cell;
  std::vector<int64_t> extents = {3, -2, -7};
  ASSERT_EQ(Allocate(&cell.tensor, kTypeReal, extents), kStatusSuccess);
  EXPECT_EQ(extents, (std::vector<int64_t>{3, 0, 0}));
  EXPECT_EQ(Extents(cell.tensor), (std::vector<int64_t>{3, 0, 0}));
  EXPECT_EQ(cell.tensor->count, 0);

  // Also when the cell holds the empty list that the request comes to.
  ASSERT_TRUE(Fill<double>(&cell.tensor, {0}, {}));
  std::vector<int64_t> negative = {-2};
  ASSERT_EQ(Allocate(&cell.tensor, kTypeReal, negative), kStatusSuccess);
  EXPECT_EQ(negative[0], 0);
  EXPECT_EQ(Extents(cell.tensor), (std::vector<int64_t>{0}));
}

// The count is the product of the extents: a zero extent makes it 0 however
// large the others are, wherever it stands.
TEST(AllocateTensor, AZeroExtentMakesAnEmptyTensor) {
  const int64_t big = INT64_C(1) << 40;
  for (const std::vector<int64_t>& shape : std::vector<std::vector<int64_t>>{
           {big, big, 0}, {0, big, big}, {big, 0, big}, {INT64_MAX, 0}}) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    OwnedCell cell;
    std::vector<int64_t> extents = shape;
    ASSERT_EQ(Allocate(&cell.tensor, kTypeComplex, extents), kStatusSuccess);
    EXPECT_EQ(cell.tensor->count, 0);
    EXPECT_EQ(Extents(cell.tensor), shape);
  }
}

TEST(AllocateTensor, SameTypeAndShapeKeepsHandleAndData) {
  for (const std::vector<int64_t>& shape : std::vector<std::vector<int64_t>>{{2, 2}, {4}}) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    OwnedCell cell;
    ASSERT_TRUE(Fill<double>(&cell.tensor, shape, {1, 2, 3, 4}));
    MTensor before = cell.tensor;
    const int64_t allocations = RuntimeAllocationCount();
    std::vector<int64_t> extents = shape;
    ASSERT_EQ(Allocate(&cell.tensor, kTypeReal, extents), kStatusSuccess);
    EXPECT_EQ(cell.tensor, before);
    EXPECT_EQ(Elements<double>(cell.tensor), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(RuntimeAllocationCount(), allocations);
  }
}

// A caller may copy a record the runtime made and point the copy at storage
// of its own. Given the other 8-byte type, the copy is retyped and its own
// storage zero-filled; the runtime's stays as it was.
TEST(AllocateTensor, ARecordPointedAtTheCallersStorageIsRetypedThere) {
  OwnedCell made;
  ASSERT_TRUE(Fill<double>(&made.tensor, {3}, {1, 2, 3}));
  double storage[3] = {7, 8, 9};
  MTensorRecord copy = *made.tensor;
  copy.data = storage;
  MTensorCell cell = &copy;
  std::vector<int64_t> extents = {3};
  ASSERT_EQ(Allocate(&cell, kTypeInteger, extents), kStatusSuccess);
  EXPECT_EQ(cell, &copy);
  EXPECT_EQ(copy.type, kTypeInteger);
  EXPECT_EQ(std::vector<double>(storage, storage + 3), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(Elements<double>(made.tensor), (std::vector<double>{1, 2, 3}));
}

TEST(AllocateTensor, OtherTypeOrShapeTakesTheNewOne) {
  struct Case {
    int32_t type;
    std::vector<int64_t> extents;
  };
  const Case cases[] = {
      {kTypeInteger, {2, 2}},  // same shape, other type
      {kTypeReal, {4}},        // same count, other shape
      {kTypeReal, {1}},        // smaller
      {kTypeComplex, {3, 5}},  // larger, other type
      {kTypeReal, {}},         // rank 0
  };
  for (const Case& c : cases) {
    OwnedCell cell;
    Fill<double>(&cell.tensor, {2, 2}, {1, 2, 3, 4});
    const int64_t live = LiveBlocks();
    std::vector<int64_t> extents = c.extents;
    ASSERT_EQ(Allocate(&cell.tensor, c.type, extents), kStatusSuccess);
    EXPECT_EQ(cell.tensor->type, c.type);
    EXPECT_EQ(Extents(cell.tensor), c.extents);
    EXPECT_EQ(LiveBlocks(), live) << "the old storage is reused or freed";
  }
}

// Storage that a new type or shape reuses comes zero-filled, whatever its
// size: the same list as integers, shorter lists, a scalar, complex ones.
TEST(AllocateTensor, ReusedStorageComesZeroFilled) {
  struct Case {
    int32_t type;
    std::vector<int64_t> extents;
  };
  const Case cases[] = {
      {kTypeInteger, {1}}, {kTypeInteger, {2}}, {kTypeInteger, {3}}, {kTypeInteger, {4}},
      {kTypeInteger, {5}}, {kTypeReal, {}},     {kTypeComplex, {1}}, {kTypeComplex, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.extents));
    OwnedCell cell;
    Fill<double>(&cell.tensor, {5}, {1, 2, 3, 4, 5});
    const MTensor before = cell.tensor;
    std::vector<int64_t> extents = c.extents;
    ASSERT_EQ(Allocate(&cell.tensor, c.type, extents), kStatusSuccess);
    EXPECT_EQ(cell.tensor, before) << "the storage fits";
    const std::size_t words =
        static_cast<std::size_t>(cell.tensor->count) * (c.type == kTypeComplex ? 2 : 1);
    const auto* data = static_cast<const int64_t*>(cell.tensor->data);
    EXPECT_EQ(std::vector<int64_t>(data, data + words), std::vector<int64_t>(words, 0));
  }
}

// Checks that a failed call left the cell exactly as it was.
void ExpectUntouched(MTensor now, MTensor before, const std::vector<double>& data) {
  EXPECT_EQ(now, before);
  if (before == nullptr) return;
  EXPECT_EQ(now->type, kTypeReal);
  EXPECT_EQ(Extents(now), (std::vector<int64_t>{static_cast<int64_t>(data.size())}));
  EXPECT_EQ(Elements<double>(now), data);
}

TEST(AllocateTensor, CountOverflowFailsWithFiveAndLeavesTheCell) {
  const int64_t big = INT64_C(1) << 32;
  const std::vector<std::vector<int64_t>> overflowing = {
      {big, big},          // count beyond int64
      {INT64_MAX, 2},      // likewise
      {3, INT64_MAX / 2},  // likewise, after a first extent
      {INT64_C(1) << 61},  // count fits, its bytes do not
  };
  for (bool filled : {false, true}) {
    for (const auto& shape : overflowing) {
      OwnedCell cell;
      if (filled) Fill<double>(&cell.tensor, {2}, {5, 6});
      MTensor before = cell.tensor;
      const int64_t live = LiveBlocks();
      std::vector<int64_t> extents = shape;
      EXPECT_EQ(Allocate(&cell.tensor, kTypeComplex, extents), kStatusOutOfMemory);
      ExpectUntouched(cell.tensor, before,
                      filled ? std::vector<double>{5, 6} : std::vector<double>{});
      EXPECT_EQ(LiveBlocks(), live);
    }
  }
}

TEST(AllocateTensor, AllocationFailureFailsWithFiveAndLeavesTheCell) {
  for (bool filled : {false, true}) {
    OwnedCell cell;
    if (filled) Fill<double>(&cell.tensor, {2}, {5, 6});
    MTensor before = cell.tensor;
    const int64_t live = LiveBlocks();
    std::vector<int64_t> extents = {40, 40};  // needs new storage either way
    RuntimeFailAllocation(1);
    const int32_t status = Allocate(&cell.tensor, kTypeReal, extents);
    RuntimeFailAllocation(0);
    EXPECT_EQ(status, kStatusOutOfMemory);
    ExpectUntouched(cell.tensor, before,
                    filled ? std::vector<double>{5, 6} : std::vector<double>{});
    EXPECT_EQ(LiveBlocks(), live);
  }
}

}  // namespace
