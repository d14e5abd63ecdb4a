// MaxRG(kind, value, kind, value, ...) -> double: the largest of a mixed
// list of integers, reals and tensors of either, as a real.
//
// The arguments come in pairs: a pointer to a kind word (int64), then a
// pointer to the value. Kind 0 is a cell holding an integer or real tensor,
// kind 2 an int64, kind 3 a double. The running maximum only moves when a
// candidate is strictly larger, so a NaN never becomes the maximum and of
// two equal values the earlier one stays (-0 then +0 leaves -0).
#include <limits>

#include "services.h"

namespace dorvel_internal::runtime {
namespace {

enum : int64_t { kKindTensor = 0, kKindInteger = 2, kKindReal = 3 };

constexpr double kLowestReal = std::numeric_limits<double>::lowest();

// The largest element of an integer or real tensor, or false for a tensor
// of any other type. Integers are compared as integers and converted once,
// so that large neighbours do not collapse into one double first.
bool TensorMaximum(const MTensorRecord& tensor, double* maximum) {
  if (tensor.count > 0 && tensor.data == nullptr) return false;
  if (tensor.type == kTypeInteger) {
    const auto* values = static_cast<const int64_t*>(tensor.data);
    int64_t largest = std::numeric_limits<int64_t>::min();
    for (int64_t i = 0; i < tensor.count; ++i) {
      if (values[i] > largest) largest = values[i];
    }
    *maximum = static_cast<double>(largest);
    return true;
  }
  if (tensor.type == kTypeReal) {
    const auto* values = static_cast<const double*>(tensor.data);
    double largest = kLowestReal;
    for (int64_t i = 0; i < tensor.count; ++i) {
      if (values[i] > largest) largest = values[i];
    }
    *maximum = largest;
    return true;
  }
  return false;
}

}  // namespace

// An odd argument count leaves a kind without its value, and a complex
// tensor has no order: both give 12, like an unknown kind, and the result
// is then left as it was.
int32_t MaxRG(RuntimeContext, int64_t argc, void** args, void* result) {
  if (argc < 0 || argc % 2 != 0 || (argc > 0 && args == nullptr) || result == nullptr) {
    return kStatusBadArguments;
  }
  double maximum = kLowestReal;
  for (int64_t i = 0; i < argc; i += 2) {
    if (args[i] == nullptr || args[i + 1] == nullptr) return kStatusBadArguments;
    const int64_t kind = *static_cast<const int64_t*>(args[i]);
    double candidate;
    switch (kind) {
      case kKindInteger:
        candidate = static_cast<double>(*static_cast<const int64_t*>(args[i + 1]));
        break;
      case kKindReal:
        candidate = *static_cast<const double*>(args[i + 1]);
        break;
      case kKindTensor: {
        const MTensor tensor = *static_cast<const MTensorCell*>(args[i + 1]);
        if (tensor == nullptr || !TensorMaximum(*tensor, &candidate)) return kStatusBadArguments;
        break;
      }
      default:
        return kStatusBadArguments;
    }
    if (candidate > maximum) maximum = candidate;
  }
  *static_cast<double*>(result) = maximum;
  return kStatusSuccess;
}

}  // namespace dorvel_internal::runtime
