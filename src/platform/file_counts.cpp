// SPDX-License-Identifier: MIT
#include "platform/file_counts.h"

namespace orv {

#ifdef ORV_COUNT_FILE_CALLS
// Keeps one set of counters per thread, zero at first use, so threads count without locks or
// mixing.
FileCallCounts &FileCallCountsOfThread() {
    thread_local FileCallCounts counts{};
    return counts;
}
FileCallCounts FileCallCountsGet() { return FileCallCountsOfThread(); }
#else
FileCallCounts FileCallCountsGet() { return {}; }
#endif

}  // namespace orv
