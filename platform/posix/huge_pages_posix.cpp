// POSIX backend of platform/huge_pages.h: transparent huge pages through
// madvise (the kernel default is often "madvise", which uses them only
// where asked).
#include <sys/mman.h>

#include "platform/huge_pages.h"

namespace platform {

void adviseHugePages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  (void)::madvise(block, bytes, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

}  // namespace platform
