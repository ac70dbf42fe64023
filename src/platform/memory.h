// The library's one way to allocate: zero-filled memory that is null when
// none can be had. Every allocation goes through here, so that test builds
// can make the k-th one fail and show that each path survives it.
#pragma once

#include <cstddef>

namespace orv {

// Zero-filled block of `size` bytes, or null.
void *MemAlloc(size_t size);

// Frees a block from MemAlloc; null is ignored.
void MemFree(void *block);

}  // namespace orv
