// The one runtime context that every benchmark works in, created and the
// module initialised by main() before any benchmark runs.
#pragma once

#include "dorvel/runtime.h"

namespace bench {

RuntimeContext Context();
void SetContext(RuntimeContext context);

}  // namespace bench
