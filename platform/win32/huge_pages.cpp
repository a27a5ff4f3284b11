// Windows has no hint for transparent huge pages (large pages need a
// privilege that ordinary users lack), so the advice is dropped.
#include "platform/huge_pages.h"

namespace platform {

void adviseHugePages(void* /*start*/, size_t /*bytes*/) {}

}  // namespace platform
