// SPDX-License-Identifier: MIT
// Whole pages of memory for the guarded buffers, one implementation a
// platform (platform_posix.cpp, platform_windows.cpp).
#pragma once

#include <cstddef>

namespace orvtest {

size_t PageSize();
// `size` bytes of readable, writable pages, or null.
void *PagesMap(size_t size);
// Makes the pages at `address` unreadable: a read there faults.
bool PagesGuard(void *address, size_t size);
void PagesUnmap(void *address, size_t size);

}  // namespace orvtest
