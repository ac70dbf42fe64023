// SPDX-License-Identifier: MIT
// The library's one way to allocate: memory that is null when none can be
// had. Every allocation goes through here, so that test builds
// can make the k-th one fail and show that each path survives it.
#pragma once

#include <cstddef>

namespace orv {

// Zero-filled block of `size` bytes, or null.
void *MemAlloc(size_t size);

// A block of `size` bytes whose contents are undefined, or null: for the
// 12288-byte read windows, whose bytes are only ever delivered after a read
// stored them (zeroing them cost a third of a small file's identification).
void *MemAllocBuffer(size_t size);

// Frees a block from MemAlloc or MemAllocBuffer; null is ignored.
void MemFree(void *block);

}  // namespace orv
