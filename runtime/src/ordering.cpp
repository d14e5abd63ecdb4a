// Ordering(tensor cell) -> result cell: the positions 1..n of the tensor's
// rows (its first-level parts) in ascending order, as an integer list.
//
// The positions are sorted, never the data, by a stable merge sort that
// skips every merge whose halves are already in order: a list already in
// order costs n - 1 comparisons and no moves, any other O(n log n)
// comparisons. Every step only moves positions between the list being
// sorted and the scratch array, so the answer is a permutation of 1..n
// whatever the comparisons say, NaNs included.
#include <cstring>
#include <utility>

#include "context.h"
#include "services.h"
#include "tensor.h"
#include "tensor_block.h"

namespace dorvel_internal::runtime {
namespace {

// Up to this many scratch positions live on the stack, so that short lists
// need no allocation at all.
constexpr int64_t kStackPositions = 64;

// Rows compare element by element from the first; the first position at
// which they differ decides. Each Less returns whether `a` comes before `b`
// at such a position, and Same whether the two elements do not differ.
struct IntegerRows {
  using Element = int64_t;
  static bool Same(const Element& a, const Element& b) { return a == b; }
  static bool Less(const Element& a, const Element& b) { return a < b; }
};

// A NaN differs from everything and comes before nothing.
struct RealRows {
  using Element = double;
  static bool Same(const Element& a, const Element& b) { return a == b; }
  static bool Less(const Element& a, const Element& b) { return a < b; }
};

// Real part first, then the size of the imaginary part, then its sign, so
// that 1 - 2i comes before 1 + 2i.
struct ComplexRows {
  struct Element {
    double re;
    double im;
  };
  static double Magnitude(double v) { return v < 0 ? -v : v; }
  static bool Same(const Element& a, const Element& b) { return a.re == b.re && a.im == b.im; }
  static bool Less(const Element& a, const Element& b) {
    if (!(a.re == b.re)) return a.re < b.re;
    const double ma = Magnitude(a.im);
    const double mb = Magnitude(b.im);
    if (!(ma == mb)) return ma < mb;
    return a.im < b.im;
  }
};

// Whether the row at position a comes strictly before the row at b: rows of
// any length, and rows of one element (a rank-1 tensor), which need no loop.
template <typename Rows>
struct RowsBefore {
  const typename Rows::Element* data;
  int64_t row_length;
  bool operator()(int64_t a, int64_t b) const {
    const auto* ra = data + (a - 1) * row_length;
    const auto* rb = data + (b - 1) * row_length;
    for (int64_t k = 0; k < row_length; ++k) {
      if (!Rows::Same(ra[k], rb[k])) return Rows::Less(ra[k], rb[k]);
    }
    return false;
  }
};

template <typename Rows>
struct ElementsBefore {
  const typename Rows::Element* data;
  bool operator()(int64_t a, int64_t b) const { return Rows::Less(data[a - 1], data[b - 1]); }
};

template <typename Before>
class PositionSorter {
 public:
  PositionSorter(Before before, int64_t* scratch) : before_(before), scratch_(scratch) {}

  // Writes the positions 1..n, sorted by their rows, to positions[0..n).
  void Sort(int64_t* positions, int64_t n) {
    if (n <= 3) {
      SortUpToThree(positions, n);
      return;
    }
    for (int64_t i = 0; i < n; ++i) positions[i] = i + 1;
    SortRange(positions, 0, n);
  }

  // The merge sort of up to three positions written out, needing no
  // scratch: for three, the last two are put in order, then the first is
  // merged into them. Its comparisons are those of SortRange, so NaNs land
  // in the same places.
  void SortUpToThree(int64_t* p, int64_t n) const {
    if (n < 3) {
      if (n >= 1) p[0] = 1;
      if (n == 2) {
        const bool swap = before_(2, 1);
        p[0] = swap ? 2 : 1;
        p[1] = swap ? 1 : 2;
      }
      return;
    }
    int64_t first = 1, second = 2, third = 3;
    if (before_(third, second)) std::swap(second, third);
    if (before_(second, first)) {
      std::swap(first, second);  // second is now the old first
      if (before_(third, second)) std::swap(second, third);
    }
    p[0] = first;
    p[1] = second;
    p[2] = third;
  }

 private:
  void SortRange(int64_t* p, int64_t lo, int64_t hi) {
    if (hi - lo < 2) return;
    if (hi - lo == 2) {
      // Two positions: the merge of two single ones is a swap or nothing.
      if (before_(p[lo + 1], p[lo])) std::swap(p[lo], p[lo + 1]);
      return;
    }
    const int64_t mid = lo + (hi - lo) / 2;
    SortRange(p, lo, mid);
    SortRange(p, mid, hi);
    if (!before_(p[mid], p[mid - 1])) return;  // the halves are already in order
    Merge(p, lo, mid, hi);
  }

  // Merges p[lo..mid) and p[mid..hi) through the scratch array; on a tie the
  // left one goes first, which keeps the sort stable.
  void Merge(int64_t* p, int64_t lo, int64_t mid, int64_t hi) {
    const int64_t left_length = mid - lo;
    for (int64_t i = 0; i < left_length; ++i) scratch_[i] = p[lo + i];
    int64_t left = 0;
    int64_t right = mid;
    int64_t out = lo;
    while (left < left_length && right < hi) {
      if (before_(p[right], scratch_[left])) {
        p[out++] = p[right++];
      } else {
        p[out++] = scratch_[left++];
      }
    }
    // Rest of the left half; the rest of the right half is already in place.
    while (left < left_length) p[out++] = scratch_[left++];
  }

  Before before_;
  int64_t* scratch_;
};

template <typename Before>
void SortBy(Before before, int64_t* positions, int64_t n, int64_t* scratch) {
  PositionSorter<Before>(before, scratch).Sort(positions, n);
}

template <typename Rows>
void SortRowsOf(const void* data, int64_t row_length, int64_t* positions, int64_t n,
                int64_t* scratch) {
  const auto* elements = static_cast<const typename Rows::Element*>(data);
  if (row_length == 1) {
    SortBy(ElementsBefore<Rows>{elements}, positions, n, scratch);
  } else {
    SortBy(RowsBefore<Rows>{elements, row_length}, positions, n, scratch);
  }
}

// Writes the positions of the source's rows, in order, to positions[0..n).
void SortRows(const MTensorRecord& source, int64_t* positions, int64_t n, int64_t* scratch) {
  // A rank-1 tensor has one element per row; spare the division there.
  const int64_t row_length = source.rank == 1 ? 1 : source.count / n;
  const void* data = source.data;
  switch (source.type) {
    case kTypeInteger:
      SortRowsOf<IntegerRows>(data, row_length, positions, n, scratch);
      break;
    case kTypeReal:
      SortRowsOf<RealRows>(data, row_length, positions, n, scratch);
      break;
    default:
      SortRowsOf<ComplexRows>(data, row_length, positions, n, scratch);
      break;
  }
}

// A list of up to three integers or reals ranked into a cell apart from it
// that holds a list of integers or reals of the same length, as a loop ranks
// into the cell its last step filled: the positions go straight into that
// storage, retyped if need be. Every position is written, so nothing is
// zero-filled, and so few positions need no scratch to merge through.
int32_t OrderIntoFittingList(int64_t argc, void** args, void* result) {
  if (argc != 1 || args == nullptr || args[0] == nullptr || result == nullptr) return kNotShort;
  const MTensor source = *static_cast<MTensorCell*>(args[0]);
  const MTensor held = *static_cast<MTensorCell*>(result);
  if (source == nullptr || held == nullptr || held == source) return kNotShort;
  const int64_t n = source->count;
  if (n > 3 || !IsEightByteListKey(KeyOf(*source)) || !IsEightByteListKey(KeyOf(*held)) ||
      held->count != n) {
    return kNotShort;
  }
  if (held->type != kTypeInteger) SetTypeAndStamp(*held, kTypeInteger);
  auto* positions = static_cast<int64_t*>(held->data);
  if (source->type == kTypeReal) {
    SortBy(ElementsBefore<RealRows>{static_cast<const double*>(source->data)}, positions, n,
           nullptr);
  } else {
    SortBy(ElementsBefore<IntegerRows>{static_cast<const int64_t*>(source->data)}, positions, n,
           nullptr);
  }
  return kStatusSuccess;
}

// The argument must be a cell holding a tensor of rank 1 or more: an empty
// cell or a rank-0 tensor has no rows to order and gives 12, as does a
// wrong argument count.
//
// Memory comes before any change to the result cell: when the scratch array
// or the result tensor cannot be had, the answer is 403 and the cell keeps
// what it had. Lists longer than the stack buffer take their scratch from
// the context, so without a context they cannot be sorted (403 too).
//
// The result may be the argument's own cell. The positions are then sorted
// in scratch first (twice n positions) and copied in once the result tensor
// exists, since making the result would otherwise overwrite the data being
// sorted.
//
// Rows without elements (a later extent 0) are all equal, so they give
// 1..n like any list already in order.
[[gnu::noinline]] int32_t OrderAnyRows(RuntimeContext context, int64_t argc, void** args,
                                       void* result) {
  if (argc != 1 || args == nullptr || args[0] == nullptr || result == nullptr) {
    return kStatusBadArguments;
  }
  auto* result_cell = static_cast<MTensorCell*>(result);
  const MTensor source = *static_cast<MTensorCell*>(args[0]);
  if (source == nullptr || source->rank < 1 || source->dims == nullptr || source->dims[0] < 0 ||
      source->count < 0 || (source->count > 0 && source->data == nullptr)) {
    return kStatusBadArguments;
  }
  const int64_t n = source->dims[0];
  const bool sorts = n > 1 && source->count > 0 && IsElementType(source->type);
  const bool in_place = *result_cell == source;

  // Scratch: n positions to merge through, and n more for the sorted
  // positions themselves when the result cannot hold them yet.
  int64_t stack[kStackPositions];
  int64_t* scratch = nullptr;
  if (sorts) {
    const int64_t needed = in_place ? 2 * n : n;
    if (needed <= kStackPositions) {
      scratch = stack;
    } else if (context == nullptr || static_cast<uint64_t>(needed) > SIZE_MAX / sizeof(int64_t) ||
               (scratch = static_cast<int64_t*>(ContextScratch(
                    context, static_cast<std::size_t>(needed) * sizeof(int64_t)))) == nullptr) {
      return kStatusOrderingNoMemory;
    }
  }

  if (sorts && in_place) {
    int64_t* sorted = scratch + n;
    SortRows(*source, sorted, n, scratch);
    const int32_t status = EnsureTensor(result_cell, kTypeInteger, 1, &n, kStatusOrderingNoMemory);
    if (status != kStatusSuccess) return status;
    std::memcpy((*result_cell)->data, sorted, static_cast<std::size_t>(n) * sizeof(int64_t));
    return kStatusSuccess;
  }

  const int32_t status = EnsureTensor(result_cell, kTypeInteger, 1, &n, kStatusOrderingNoMemory);
  if (status != kStatusSuccess) return status;
  auto* positions = static_cast<int64_t*>((*result_cell)->data);
  if (sorts) {
    SortRows(*source, positions, n, scratch);
  } else {
    for (int64_t i = 0; i < n; ++i) positions[i] = i + 1;
  }
  return kStatusSuccess;
}

}  // namespace

int32_t Ordering(RuntimeContext context, int64_t argc, void** args, void* result) {
  int32_t status = kShortPaths ? OrderIntoFittingList(argc, args, result) : kNotShort;
  if (status == kNotShort) status = OrderAnyRows(context, argc, args, result);
  return StampChecked(result, "Ordering", status);
}

}  // namespace dorvel_internal::runtime
