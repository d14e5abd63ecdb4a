// dorvel-cli's commands are written over the table engine, the system's
// files and the number texts: their names read here as the commands' own.
#pragma once

namespace dorvel_internal::table {}
namespace dorvel_internal::platform {}
namespace dorvel_internal::text {}

namespace dorvel_internal::cli {
using namespace dorvel_internal::table;
using namespace dorvel_internal::platform;
using namespace dorvel_internal::text;
}  // namespace dorvel_internal::cli
