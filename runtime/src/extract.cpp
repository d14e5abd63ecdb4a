// Placeholder until ExtractParts lands.
#include "internal.h"
namespace dorvel::runtime {
int32_t ExtractParts(MTensorCell*, MTensor, int64_t, const int32_t*, void**) {
  return kStatusPositionOutOfRange;
}
}  // namespace dorvel::runtime
