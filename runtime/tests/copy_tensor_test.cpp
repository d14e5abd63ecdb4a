// CopyTensor: a copy of a tensor into another cell.
#include <gtest/gtest.h>

#include <complex>
#include <vector>

#include "dorvel/runtime.h"
#include "dorvel/runtime_testing.h"
#include "services.h"
#include "test_support.h"

namespace {

using dorvel_internal::testing::Elements;
using dorvel_internal::testing::Extents;
using dorvel_internal::testing::Fill;
using dorvel_internal::testing::LiveBlocks;
using dorvel_internal::testing::OwnedCell;
using dorvel_internal::testing::Services;
using dorvel_internal::testing::SharedContext;
using Complex = std::complex<double>;

// Calls CopyTensor as compiled code does: the argument pointers, then the
// result pointer, in one array.
int32_t Copy(int64_t argc, MTensorCell* source, MTensorCell* result) {
  // argc counts the arguments without the result, so a valid call passes 1 with two entries here.
  // The array keeps those two entries whatever argc says, so a call with 2 or 3 has to be turned
  // down before args[2] is read.
  void* args[] = {source, result};
  // The function is found by name on each call, so a test needs no setup before using this helper.
  NamedFunction copy = Services().LookupFunction("CopyTensor");
  return copy(dorvel_internal::testing::SharedContext(), argc, args, result);
}

// Each of the four sources is copied three times, once for each starting state of the result cell.
TEST(CopyTensor, CopiesTypeShapeAndData) {
  using C = std::complex<double>;
  // The element type differs from row to row, so filling and checking are closures that hide it,
  // and one loop can serve all rows.
  struct Source {
    const char* name;
    std::function<void(MTensorCell*)> fill;
    std::function<void(MTensor)> check;
  };
  const Source sources[] = {
      {"rank-0 real", [](MTensorCell* c) { Fill<double>(c, {}, {2.5}); },
       [](MTensor t) { EXPECT_EQ(Elements<double>(t), (std::vector<double>{2.5})); }},
      {"integers",
       [](MTensorCell* c) {
         // INT64_MAX shows that elements are not passed through a double, which would round
         // 9223372036854775807 up to 9223372036854775808.
         Fill<int64_t>(c, {4}, {-1, 0, 7, INT64_MAX});
       },
       [](MTensor t) {
         EXPECT_EQ(Elements<int64_t>(t), (std::vector<int64_t>{-1, 0, 7, INT64_MAX}));
       }},
      {"complex matrix",
       [](MTensorCell* c) {
         // The real and imaginary parts are all different numbers, so swapped or dropped halves
         // would show.
         Fill<C>(c, {2, 2}, {C(1, 2), C(3, 4), C(5, 6), C(7, 8)});
       },
       [](MTensor t) {
         EXPECT_EQ(Elements<C>(t), (std::vector<C>{C(1, 2), C(3, 4), C(5, 6), C(7, 8)}));
       }},
      {"no elements",
       [](MTensorCell* c) {
         // A 3 x 0 tensor has a count of 0, yet its extents still have to arrive as 3 and 0, not
         // as a plain empty list.
         Fill<double>(c, {3, 0}, {});
       },
       [](MTensor t) { EXPECT_EQ(t->count, 0); }},
  };
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    // One source serves all three rounds, so the check after the loop also shows that no round
    // changed it.
    OwnedCell source;
    s.fill(&source.tensor);
    // The result cell starts empty, with another type and shape, or with a
    // tensor of the source's own type and shape.
    for (int start = 0; start < 3; ++start) {
      OwnedCell result;
      if (start == 1) Fill<int64_t>(&result.tensor, {1}, {99});
      // These values equal the source's, so what this round adds is the pointer comparison. New
      // values written into a reused tensor are the subject of the test on short lists.
      if (start == 2) s.fill(&result.tensor);
      // This is null in the first round. It is compared only in the last one, where the tensor has
      // to stay the same.
      MTensor before = result.tensor;
      // The assertions end the test on failure because the lines below dereference the result.
      ASSERT_EQ(Copy(1, &source.tensor, &result.tensor), kStatusSuccess);
      ASSERT_NE(result.tensor, nullptr);
      // If the copy merely shared the source's tensor, every comparison below would hold
      // trivially.
      EXPECT_NE(result.tensor, source.tensor);
      EXPECT_EQ(result.tensor->type, source.tensor->type);
      EXPECT_EQ(Extents(result.tensor), Extents(source.tensor));
      EXPECT_EQ(result.tensor->count, source.tensor->count);
      s.check(result.tensor);
      if (start == 2) {
        EXPECT_EQ(result.tensor, before) << "storage of the same shape is reused";
      }
    }
    s.check(source.tensor);
  }
}

TEST(CopyTensor, CopyIsIndependentOfTheSource) {
  OwnedCell source, result;
  Fill<double>(&source.tensor, {2}, {1, 2});
  ASSERT_EQ(Copy(1, &source.tensor, &result.tensor), kStatusSuccess);
  // The write goes straight into the source's elements. With shared storage the copy would now
  // read 42, 2 instead of 1, 2.
  static_cast<double*>(source.tensor->data)[0] = 42;
  EXPECT_EQ(Elements<double>(result.tensor), (std::vector<double>{1, 2}));
}

// Two kinds of aliasing are tried: one cell as both source and result, and two cells that hold the
// same tensor.
TEST(CopyTensor, OntoItselfChangesNothing) {
  OwnedCell cell;
  Fill<double>(&cell.tensor, {3}, {1, 2, 3});
  MTensor kept = cell.tensor;
  EXPECT_EQ(Copy(1, &cell.tensor, &cell.tensor), kStatusSuccess);
  // This is a bare pointer and not an OwnedCell, so cell remains the one owner of the tensor.
  MTensorCell other = cell.tensor;  // a second cell holding the same tensor
  // The cell addresses differ here, so comparing them is not enough to notice that both sides are
  // one tensor.
  EXPECT_EQ(Copy(1, &cell.tensor, &other), kStatusSuccess);
  EXPECT_EQ(cell.tensor, kept);
  EXPECT_EQ(other, kept);
  EXPECT_EQ(Elements<double>(kept), (std::vector<double>{1, 2, 3}));
}

TEST(CopyTensor, RejectsWrongArgumentsWithTwelve) {
  OwnedCell source, empty, result;
  Fill<double>(&source.tensor, {1}, {1.0});
  // A record that is not a tensor of the runtime's element types.
  int64_t dims[1] = {1};
  double data[1] = {1.0};
  // The braces zero every field that is not set below. Rank, extent, count and data agree with one
  // another, which leaves the type as the only ground for rejection.
  MTensorRecord odd{};
  odd.dims = dims;
  odd.rank = 1;
  odd.type = 7;
  odd.count = 1;
  odd.data = data;
  MTensorCell odd_cell = &odd;

  // All the rejected calls share one empty result cell, so a single check further down shows that
  // none of them stored anything.
  for (int64_t argc : {0, 2, 3, -1}) {
    EXPECT_EQ(Copy(argc, &source.tensor, &result.tensor), kStatusBadArguments) << argc;
  }
  // Three different absences follow: a cell that holds no tensor, a record of a foreign type, and
  // no cell at all.
  EXPECT_EQ(Copy(1, &empty.tensor, &result.tensor), kStatusBadArguments);
  EXPECT_EQ(Copy(1, &odd_cell, &result.tensor), kStatusBadArguments);
  EXPECT_EQ(Copy(1, nullptr, &result.tensor), kStatusBadArguments);
  EXPECT_EQ(result.tensor, nullptr);
  // The helper always passes an array, so a null array needs a direct call.
  NamedFunction copy = Services().LookupFunction("CopyTensor");
  EXPECT_EQ(copy(dorvel_internal::testing::SharedContext(), 1, nullptr, &result.tensor),
            kStatusBadArguments);
  // The result pointer travels twice, as the last array entry and as a parameter of its own. Here
  // both are null.
  void* args[] = {&source.tensor, nullptr};
  EXPECT_EQ(copy(dorvel_internal::testing::SharedContext(), 1, args, nullptr), kStatusBadArguments);
}

// A record with a negative extent has no element count: like a count that
// overflows, it gives 5, and no storage is made for it.
TEST(CopyTensor, NegativeExtentFailsWithFiveAndLeavesTheResult) {
  // Only the extent is unusable: rank and type are valid, so the call gets as far as working out
  // the element count.
  int64_t dims[1] = {-2};
  MTensorRecord negative{};
  negative.dims = dims;
  negative.rank = 1;
  negative.type = kTypeReal;
  MTensorCell negative_cell = &negative;
  OwnedCell result;
  // Taken after the setup, so any difference at the end comes from the copy alone.
  const int64_t live = LiveBlocks();
  EXPECT_EQ(Copy(1, &negative_cell, &result.tensor), kStatusOutOfMemory);
  EXPECT_EQ(result.tensor, nullptr);
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(CopyTensor, OutOfMemoryLeavesTheResultAsItWas) {
  OwnedCell source;
  // Fifty reals fit neither starting state, an empty cell or one integer, so both rounds have to
  // allocate.
  Fill<double>(&source.tensor, {50}, std::vector<double>(50, 1.0));
  for (bool filled : {false, true}) {
    OwnedCell result;
    if (filled) Fill<int64_t>(&result.tensor, {1}, {99});
    MTensor before = result.tensor;
    const int64_t live = LiveBlocks();
    // The failure is armed just before the call and cleared just after it, so that it cannot hit
    // the setup or the checks. The status is kept in a variable for the same reason.
    RuntimeFailAllocation(1);
    const int32_t status = Copy(1, &source.tensor, &result.tensor);
    RuntimeFailAllocation(0);
    EXPECT_EQ(status, kStatusOutOfMemory);
    EXPECT_EQ(result.tensor, before);
    if (filled) {
      EXPECT_EQ(result.tensor->type, kTypeInteger);
      EXPECT_EQ(Extents(result.tensor), (std::vector<int64_t>{1}));
      EXPECT_EQ(Elements<int64_t>(result.tensor), (std::vector<int64_t>{99}));
    }
    // An equal count means that nothing was left behind and that the old result was not released.
    EXPECT_EQ(LiveBlocks(), live);
  }
}

// Lists of every length up to six, into an empty cell and then again, with
// new values, into the list that the first copy left there.
TEST(CopyTensor, ListsOfEveryShortLengthIntoAnEmptyCellAndAgainIntoTheCopy) {
  static const NamedFunction copy = Services().LookupFunction("CopyTensor");
  for (int64_t n = 0; n <= 6; ++n) {
    SCOPED_TRACE(::testing::Message() << "length " << n);
    std::vector<double> reals(static_cast<std::size_t>(n));
    std::vector<Complex> complexes(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
      // For n = 3 the reals are 1.5, 3, 4.5 and the complexes (0,-1), (1,-1), (2,-1). No element
      // is zero, which the negation below relies on.
      reals[static_cast<std::size_t>(i)] = 1.5 * static_cast<double>(i + 1);
      complexes[static_cast<std::size_t>(i)] = Complex(static_cast<double>(i), -1.0);
    }
    // Declared inside the loop, so each length begins with empty copies.
    OwnedCell real_source, real_copy, complex_source, complex_copy;
    ASSERT_TRUE(Fill<double>(&real_source.tensor, {n}, reals));
    ASSERT_TRUE(Fill<Complex>(&complex_source.tensor, {n}, complexes));
    // The arrays hold the addresses of the cells, not of the tensors, so they stay valid for the
    // second round after the sources are filled again.
    void* real_args[2] = {&real_source.tensor, &real_copy.tensor};
    void* complex_args[2] = {&complex_source.tensor, &complex_copy.tensor};
    ASSERT_EQ(copy(SharedContext(), 1, real_args, &real_copy.tensor), kStatusSuccess);
    ASSERT_EQ(copy(SharedContext(), 1, complex_args, &complex_copy.tensor), kStatusSuccess);
    EXPECT_EQ(Elements<double>(real_copy.tensor), reals);
    EXPECT_EQ(Elements<Complex>(complex_copy.tensor), complexes);

    // Negating changes every element, so a value left over from the first copy cannot pass for a
    // new one.
    for (double& r : reals) r = -r;
    for (Complex& c : complexes) c = -c;
    ASSERT_TRUE(Fill<double>(&real_source.tensor, {n}, reals));
    ASSERT_TRUE(Fill<Complex>(&complex_source.tensor, {n}, complexes));
    // Type and length are unchanged in the second round, so the tensors from the first have to be
    // kept and overwritten.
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

// A caller may copy a record the runtime made and point the copy at storage
// of its own: the elements are read from there only.
TEST(CopyTensor, ASourceRecordPointedAtTheCallersStorage) {
  OwnedCell made, copied;
  // Three sets of values tell the outcomes apart: 0 means the runtime's own storage was read, 9
  // that nothing was written, and 4, 5, 6 that the caller's storage was used.
  ASSERT_TRUE(Fill<int64_t>(&made.tensor, {3}, {0, 0, 0}));
  ASSERT_TRUE(Fill<int64_t>(&copied.tensor, {3}, {9, 9, 9}));
  int64_t storage[3] = {4, 5, 6};
  // This copies the fields only, so source still uses the extents of made, which has to outlive
  // it.
  MTensorRecord source = *made.tensor;
  source.data = storage;
  MTensorCell source_cell = &source;
  ASSERT_EQ(Copy(1, &source_cell, &copied.tensor), kStatusSuccess);
  EXPECT_EQ(Elements<int64_t>(copied.tensor), (std::vector<int64_t>{4, 5, 6}));
}

}  // namespace
