// Tensors that change shape or type in their own storage: every service
// takes a tensor for the type and shape it has now.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dorvel/runtime.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Extents;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;
using dorvel_internal::testing::SharedContext;
using dorvel_internal::testing::TypeOf;
using Positions = std::vector<int64_t>;

int32_t Order(MTensorCell* source, MTensorCell* result) {
  static const NamedFunction ordering = Services().LookupFunction("Ordering");
  void* args[2] = {source, result};
  return ordering(SharedContext(), 1, args, result);
}

int32_t Extract(MTensorCell* result, MTensor source, MTensorCell* positions) {
  const int32_t kinds[1] = {1};
  void* selectors[1] = {positions};
  return Services().ExtractParts(result, source, 1, kinds, selectors);
}

// A list of three remade into another shape in its own storage (two
// integers, one complex value, a single real, the same three values as a
// row or a column) is taken for that shape, whether it is the result or the
// source of CopyTensor, Ordering and ExtractParts.
TEST(ReshapedTensors, EachServiceTakesAListRemadeForItsNewShape) {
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
    ASSERT_TRUE(Fill<double>(&source.tensor, {3}, {3.0, 1.0, 2.0}));
    ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {3}, {2, 3, 1}));
    for (OwnedCell* result : {&copied, &ordered, &picked}) {
      ASSERT_TRUE(Fill<double>(&result->tensor, {3}, {0.0, 0.0, 0.0}));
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
    ASSERT_TRUE(Fill<double>(&remade.tensor, {3}, {3.0, 1.0, 2.0}));
    remake(&remade.tensor, shape);
    const std::vector<int64_t> extents = Extents(remade.tensor);
    void* remade_args[2] = {&remade.tensor, &copied.tensor};
    ASSERT_EQ(copy(SharedContext(), 1, remade_args, &copied.tensor), kStatusSuccess);
    EXPECT_EQ(copied.tensor->type, shape.type);
    EXPECT_EQ(Extents(copied.tensor), extents);
    ASSERT_TRUE(Fill<double>(&ordered.tensor, {3}, {0.0, 0.0, 0.0}));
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
    ASSERT_TRUE(Fill<double>(&picked.tensor, {3}, {0.0, 0.0, 0.0}));
    EXPECT_EQ(Extract(&picked.tensor, remade.tensor, &positions.tensor), expected);
  }
}

// A list of three whose type word was changed from outside the runtime, to
// a type it does not have, is taken for a record of that type by every
// service.
TEST(ReshapedTensors, ATypeWrittenOverFromOutsideIsTakenAsWritten) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  OwnedCell odd, positions, copied, ordered, picked, refilled;
  ASSERT_TRUE(Fill<double>(&odd.tensor, {3}, {3.0, 1.0, 2.0}));
  odd.tensor->type = 9;
  ASSERT_TRUE(Fill<int64_t>(&positions.tensor, {3}, {2, 3, 1}));
  ASSERT_TRUE(Fill<int64_t>(&copied.tensor, {3}, {0, 0, 0}));
  ASSERT_TRUE(Fill<double>(&ordered.tensor, {3}, {0.0, 0.0, 0.0}));
  ASSERT_TRUE(Fill<double>(&picked.tensor, {3}, {0.0, 0.0, 0.0}));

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

// A 1 x 3 row remade into a list of three keeps its storage. Every service
// reads and writes the list's elements where its record says they are, as
// source, positions and result.
TEST(ReshapedTensors, AListMadeInTheStorageOfARow) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  auto list_in_row = []<typename T>(OwnedCell* cell, const std::vector<T>& values) {
    ASSERT_TRUE(Fill<T>(&cell->tensor, {1, 3}, {T{}, T{}, T{}}));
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

}  // namespace
