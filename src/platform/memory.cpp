#include "platform/memory.h"

#include <cstdlib>

namespace orv {

void *MemAlloc(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void MemFree(void *block) { std::free(block); }

}  // namespace orv
