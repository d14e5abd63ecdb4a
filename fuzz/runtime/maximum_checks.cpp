// MaxRG over mixed lists of integers, reals and integer or real tensors.
//
// The answer is the running maximum from the most negative finite double,
// which only moves to a strictly larger candidate: so NaNs never win and of
// equal values the first stays (-0 before +0 leaves -0). An integer tensor
// takes part with its largest element found among the integers, from
// -2^63. An unknown kind, or a kind without its value, gives 12 and leaves
// the result as it was.
#include <algorithm>
#include <limits>

#include "fuzz_support.h"

namespace fuzz {

void CheckMaxRG(FuzzedDataProvider& data, RuntimeContext context) {
  const int pairs = data.ConsumeIntegralInRange<int>(0, 6);
  std::vector<int64_t> kinds(static_cast<std::size_t>(pairs));
  std::vector<int64_t> integers(static_cast<std::size_t>(pairs));
  std::vector<double> reals(static_cast<std::size_t>(pairs));
  std::vector<OwnedCell> tensors(static_cast<std::size_t>(pairs));
  std::vector<void*> args;

  double expected = std::numeric_limits<double>::lowest();
  bool valid = true;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const int choice = data.ConsumeIntegralInRange<int>(0, 30);
    kinds[i] = choice < 10 ? 0 : choice < 20 ? 2 : choice < 30 ? 3 : PickInteger(data);
    double candidate = 0.0;
    args.push_back(&kinds[i]);
    if (kinds[i] == 2) {
      integers[i] = PickInteger(data);
      candidate = static_cast<double>(integers[i]);
      args.push_back(&integers[i]);
    } else if (kinds[i] == 3) {
      reals[i] = PickReal(data);
      candidate = reals[i];
      args.push_back(&reals[i]);
    } else {
      const int32_t type = data.ConsumeBool() ? kTypeInteger : kTypeReal;
      const int64_t length = data.ConsumeIntegralInRange<int64_t>(0, 6);
      if (!MakeTensor(data, context, &tensors[i].tensor, type, {length})) return;
      const MTensor t = tensors[i].tensor;
      if (type == kTypeInteger) {
        int64_t largest = std::numeric_limits<int64_t>::min();
        for (int64_t k = 0; k < length; ++k) {
          largest = std::max(largest, static_cast<const int64_t*>(t->data)[k]);
        }
        candidate = static_cast<double>(largest);
      } else {
        candidate = std::numeric_limits<double>::lowest();
        for (int64_t k = 0; k < length; ++k) {
          const double v = static_cast<const double*>(t->data)[k];
          if (v > candidate) candidate = v;
        }
      }
      args.push_back(&tensors[i].tensor);
      if (kinds[i] != 0) valid = false;  // an unknown kind with a tensor as its value
    }
    if (valid && candidate > expected) expected = candidate;
  }
  // Now and then one entry too few: the last kind has no value.
  int64_t argc = static_cast<int64_t>(args.size());
  if (argc > 0 && data.ConsumeIntegralInRange<int>(0, 15) == 0) {
    --argc;
    valid = false;
  }

  const double untouched = PickReal(data);
  double result = untouched;
  args.push_back(&result);
  const NamedFunction max_rg = context->services->LookupFunction("MaxRG");
  const int32_t status = max_rg(context, argc, args.data(), &result);
  if (!valid) {
    FUZZ_CHECK(status == kStatusBadArguments);
    FUZZ_CHECK(BitsOf(result) == BitsOf(untouched));
    return;
  }
  FUZZ_CHECK(status == kStatusSuccess);
  FUZZ_CHECK(BitsOf(result) == BitsOf(expected));
}

}  // namespace fuzz
