// SPDX-License-Identifier: MIT
// The file-call counters both file layers keep in builds with
// ORV_COUNT_FILE_CALLS: ORV_COUNT(field) counts one call.
#pragma once

#include "platform/file.h"

namespace orv {

#ifdef ORV_COUNT_FILE_CALLS
FileCallCounts &FileCallCountsOfThread();
#  define ORV_COUNT(field) (++::orv::FileCallCountsOfThread().field)
#else
#  define ORV_COUNT(field) ((void)0)
#endif

}  // namespace orv
