// A hint that a large block of memory is looked up at random, so it should
// sit on huge pages (fewer misses of the address translation cache).
// Any thread.
#pragma once

#include <cstddef>

namespace platform {

// The alignment a block needs for the hint to take (2 MB).
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Asks for huge pages under [block, block + bytes); block is aligned to
// kHugePageSize. Only a hint: where the system offers nothing of the kind
// it does nothing, and a failure is harmless.
void adviseHugePages(void* block, std::size_t bytes);

}  // namespace platform
