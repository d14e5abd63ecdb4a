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

#include "internal.h"

namespace dorvel_internal::runtime {
namespace {

// Up to this many scratch positions live on the stack, so that short lists,
// such as the solver's ranking of three values, need no allocation at all.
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

template <typename Rows>
class RowSorter {
 public:
  using Element = typename Rows::Element;

  RowSorter(const void* data, int64_t row_length, int64_t* scratch)
      : data_(static_cast<const Element*>(data)), row_length_(row_length), scratch_(scratch) {}

  // Sorts positions[0..n), which hold 1..n, by their rows.
  void Sort(int64_t* positions, int64_t n) {
    if (n == 3) {
      SortThree(positions);
    } else {
      SortRange(positions, 0, n);
    }
  }

 private:
  // Whether the row at position a comes strictly before the row at b.
  bool Before(int64_t a, int64_t b) const {
    const Element* ra = data_ + (a - 1) * row_length_;
    const Element* rb = data_ + (b - 1) * row_length_;
    for (int64_t k = 0; k < row_length_; ++k) {
      if (!Rows::Same(ra[k], rb[k])) return Rows::Less(ra[k], rb[k]);
    }
    return false;
  }

  // The merge sort of 1, 2, 3 written out: the last two are put in order,
  // then the first is merged into them. Its comparisons are those of
  // SortRange, so NaNs land in the same places. Working on values rather
  // than re-reading the just-written positions keeps it short.
  void SortThree(int64_t* p) const {
    int64_t first = 1, second = 2, third = 3;
    if (Before(third, second)) std::swap(second, third);
    if (Before(second, first)) {
      std::swap(first, second);  // second is now the old first
      if (Before(third, second)) std::swap(second, third);
    }
    p[0] = first;
    p[1] = second;
    p[2] = third;
  }

  void SortRange(int64_t* p, int64_t lo, int64_t hi) {
    if (hi - lo < 2) return;
    if (hi - lo == 2) {
      // Two positions: the merge of two single ones is a swap or nothing.
      if (Before(p[lo + 1], p[lo])) std::swap(p[lo], p[lo + 1]);
      return;
    }
    const int64_t mid = lo + (hi - lo) / 2;
    SortRange(p, lo, mid);
    SortRange(p, mid, hi);
    if (!Before(p[mid], p[mid - 1])) return;  // the halves are already in order
    Merge(p, lo, mid, hi);
  }

  // Merges p[lo..mid) and p[mid..hi) through the scratch array; on a tie the
  // left one goes first, which keeps the sort stable.
  void Merge(int64_t* p, int64_t lo, int64_t mid, int64_t hi) {
    const int64_t left_length = mid - lo;
    // Halves are mostly short; a plain loop beats a library call there.
    for (int64_t i = 0; i < left_length; ++i) scratch_[i] = p[lo + i];
    int64_t left = 0;
    int64_t right = mid;
    int64_t out = lo;
    while (left < left_length && right < hi) {
      if (Before(p[right], scratch_[left])) {
        p[out++] = p[right++];
      } else {
        p[out++] = scratch_[left++];
      }
    }
    // Rest of the left half; the rest of the right half is already in place.
    while (left < left_length) p[out++] = scratch_[left++];
  }

  const Element* data_;
  int64_t row_length_;
  int64_t* scratch_;
};

bool IsSortable(int32_t type) {
  return type == kTypeInteger || type == kTypeReal || type == kTypeComplex;
}

void SortPositions(const MTensorRecord& source, int64_t* positions, int64_t n, int64_t* scratch) {
  // A rank-1 tensor has one element per row; spare the division there.
  const int64_t row_length = source.rank == 1 ? 1 : source.count / n;
  switch (source.type) {
    case kTypeInteger:
      RowSorter<IntegerRows>(source.data, row_length, scratch).Sort(positions, n);
      break;
    case kTypeReal:
      RowSorter<RealRows>(source.data, row_length, scratch).Sort(positions, n);
      break;
    default:
      RowSorter<ComplexRows>(source.data, row_length, scratch).Sort(positions, n);
      break;
  }
}

// The positions of three reals in ascending order: SortThree's comparisons
// (a < b, so NaNs land where the merge sort puts them), made on the values
// themselves.
inline void OrderThreeReals(const double* values, int64_t* positions) {
  int64_t first = 1, second = 2, third = 3;
  const double a = values[0];
  double b = values[1], c = values[2];
  if (c < b) {
    std::swap(second, third);
    std::swap(b, c);
  }
  if (b < a) {
    std::swap(first, second);
    b = a;  // the value at the new second position
    if (c < b) std::swap(second, third);
  }
  positions[0] = first;
  positions[1] = second;
  positions[2] = third;
}

void WritePositions(int64_t* positions, int64_t n) {
  for (int64_t i = 0; i < n; ++i) positions[i] = i + 1;
}

}  // namespace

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
namespace {

// The solver's first ranking, into a cell that holds nothing yet. Out of
// line, so that the short path of Ordering, which the later rankings take,
// needs no stack frame.
[[gnu::noinline]] int32_t OrderThreeRealsIntoEmptyCell(MTensor source, MTensorCell* result_cell) {
  const int32_t status = NewShortList(result_cell, kTypeInteger, 3, kStatusOrderingNoMemory);
  if (status == kStatusSuccess) {
    OrderThreeReals(reinterpret_cast<const double*>(ListElements(*source)),
                    static_cast<int64_t*>((*result_cell)->data));
  }
  return status;
}

// Any ordering; out of line, so that the short path of Ordering does not
// pay for this one's stack scratch.
[[gnu::noinline]] int32_t OrderRows(RuntimeContext context, int64_t argc, void** args,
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
  const bool sorts = n > 1 && source->count > 0 && IsSortable(source->type);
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
    WritePositions(sorted, n);
    SortPositions(*source, sorted, n, scratch);
    const int32_t status = EnsureTensor(result_cell, kTypeInteger, 1, &n, kStatusOrderingNoMemory);
    if (status != kStatusSuccess) return status;
    std::memcpy((*result_cell)->data, sorted, static_cast<std::size_t>(n) * sizeof(int64_t));
    return kStatusSuccess;
  }

  const int32_t status = EnsureTensor(result_cell, kTypeInteger, 1, &n, kStatusOrderingNoMemory);
  if (status != kStatusSuccess) return status;
  auto* positions = static_cast<int64_t*>((*result_cell)->data);
  WritePositions(positions, n);
  if (sorts) SortPositions(*source, positions, n, scratch);
  return kStatusSuccess;
}

// Two or three reals or integers into a cell of its own, as a solver ranks
// its points: sorted without scratch, straight into the result. Any other
// call goes on to OrderRows. Out of line, so that the short path of
// Ordering needs no stack frame.
[[gnu::noinline]] int32_t OrderShortOrAny(RuntimeContext context, int64_t argc, void** args,
                                          void* result) {
  if (argc == 1 && args != nullptr && args[0] != nullptr && result != nullptr) {
    auto* result_cell = static_cast<MTensorCell*>(result);
    const MTensor source = *static_cast<MTensorCell*>(args[0]);
    if (source != nullptr && source->rank == 1 && source->dims != nullptr &&
        (source->type == kTypeReal || source->type == kTypeInteger) && *result_cell != source) {
      const int64_t n = source->dims[0];
      if ((n == 2 || n == 3) && source->count == n && source->data != nullptr) {
        const int32_t status =
            EnsureTensor(result_cell, kTypeInteger, 1, &n, kStatusOrderingNoMemory);
        if (status != kStatusSuccess) return status;
        auto* positions = static_cast<int64_t*>((*result_cell)->data);
        if (n == 3 && source->type == kTypeReal) {
          OrderThreeReals(static_cast<const double*>(source->data), positions);
        } else {
          WritePositions(positions, n);
          SortPositions(*source, positions, n, nullptr);
        }
        return kStatusSuccess;
      }
    }
  }
  return OrderRows(context, argc, args, result);
}

}  // namespace

int32_t Ordering(RuntimeContext context, int64_t argc, void** args, void* result) {
  // The solver's own case, once per step: three reals, and a result cell
  // apart from them that holds a list of three from the step before
  // (positions or values), or nothing yet. A held list's storage takes the
  // positions as it is; every element is written, so it is not zeroed
  // first.
  if (argc == 1 && args != nullptr && args[0] != nullptr && result != nullptr) {
    auto* result_cell = static_cast<MTensorCell*>(result);
    const MTensor source = *static_cast<MTensorCell*>(args[0]);
    const MTensor held = *result_cell;
    if (source != nullptr && held != source && KeyOf(*source) == kRealListOfThree) {
      if (held != nullptr) {
        if (IsEightByteListOfThree(KeyOf(*held))) {
          SetKey(*held, kTypeInteger, ListStamp(kTypeInteger, 3));
          OrderThreeReals(reinterpret_cast<const double*>(ListElements(*source)),
                          reinterpret_cast<int64_t*>(ListElements(*held)));
          return kStatusSuccess;
        }
      } else {
        return OrderThreeRealsIntoEmptyCell(source, result_cell);
      }
    }
  }
  return OrderShortOrAny(context, argc, args, result);
}

}  // namespace dorvel_internal::runtime
