// Placeholder until the batch lands.
#include "dorvel/dorvel.h"

extern "C" DORVEL_API size_t dorvel_batch_run(const dorvel_batch* batch) {
  return batch == nullptr ? 0 : batch->rows;
}
