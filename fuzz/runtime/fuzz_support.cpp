/*
 * Turns fuzzer bytes into argument values and tensors, and copies tensors so that a check can
 * compare their state before and after a service call. MakeTensor allocates through the service
 * table, then fills the elements in storage order from PickInteger and PickReal. Once the input
 * runs out, both pickers fall to the first entry of their pools, so the remaining elements are
 * zero.
 */
#include "fuzz_support.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace fuzz {

// Chooses evenly between the pool, a small value and any 64-bit value. The pool brackets the
// square root of 2^63: 3037000499 squared still fits in int64_t, 3037000500 squared does not.
int64_t PickInteger(FuzzedDataProvider& data) {
  static constexpr int64_t kPool[] = {0,
                                      1,
                                      -1,
                                      2,
                                      -2,
                                      3,
                                      10,
                                      3037000499,
                                      -3037000499,
                                      3037000500,
                                      std::numeric_limits<int64_t>::max(),
                                      std::numeric_limits<int64_t>::min()};
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
      return kPool[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPool) - 1)];
    case 1:
      return data.ConsumeIntegralInRange<int64_t>(-4, 4);
    default:
      return data.ConsumeIntegral<int64_t>();
  }
}

double PickReal(FuzzedDataProvider& data) {
  static const double kPool[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 2.0,
                                 0.5,
                                 1e-300,
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::lowest(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  switch (data.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return kPool[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPool) - 1)];
    case 1:
      return static_cast<double>(data.ConsumeIntegralInRange<int>(-3, 3));
    case 2: {
      // A value a few units in the last place away from 1, where tolerances
      // in bits decide.
      const int bit = data.ConsumeIntegralInRange<int>(1, 53);
      const double sign = data.ConsumeBool() ? 1.0 : -1.0;
      // Bit 1 gives 1.5 and bit 52 the next double above 1; with bit 53 the sum is a tie that
      // rounds back to exactly 1.
      return sign * (1.0 + std::ldexp(1.0, -bit));
    }
    default: {
      // Any bit pattern can come out, including subnormals and NaNs with unusual payloads.
      const uint64_t bits = data.ConsumeIntegral<uint64_t>();
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
  }
}

// Equality covers the handle and data pointer too, so an equal tensor at another address counts as
// a change. Elements compare as bytes: a NaN matches itself, and -0 differs from +0.
TensorImage TensorImage::Of(MTensor tensor) {
  TensorImage image;
  image.handle = tensor;
  // An empty cell gives the default image, whose null handle no real tensor shares.
  if (tensor == nullptr) return image;
  image.type = tensor->type;
  image.dims.assign(tensor->dims, tensor->dims + tensor->rank);
  image.count = tensor->count;
  image.data = tensor->data;
  const auto* bytes = static_cast<const unsigned char*>(tensor->data);
  image.bytes.assign(bytes, bytes + tensor->count * ElementBytes(tensor->type));
  return image;
}

std::size_t ElementBytes(int32_t type) {
  return type == kTypeComplex ? 16 : 8;
}

bool MakeTensor(FuzzedDataProvider& data, RuntimeContext context, MTensorCell* cell, int32_t type,
                const std::vector<int64_t>& extents) {
  std::vector<int64_t> shape = extents;
  if (context->services->AllocateTensor(cell, type, static_cast<int64_t>(shape.size()),
                                        shape.data()) != kStatusSuccess) {
    return false;
  }
  MTensor t = *cell;
  for (int64_t i = 0; i < t->count; ++i) {
    if (type == kTypeInteger) {
      static_cast<int64_t*>(t->data)[i] = PickInteger(data);
    } else if (type == kTypeReal) {
      static_cast<double*>(t->data)[i] = PickReal(data);
    } else {
      // Complex element i fills doubles 2i and 2i + 1, real part first: element 3 is at 6 and 7.
      static_cast<double*>(t->data)[2 * i] = PickReal(data);
      static_cast<double*>(t->data)[2 * i + 1] = PickReal(data);
    }
  }
  return true;
}

}  // namespace fuzz
