// SPDX-License-Identifier: MIT
// The description behind ORVDescribe: the walk's answer, and a name for the
// source from its family, the table of formats beyond the list, its text,
// a NAPLPS picture, or none of them.
#pragma once

#include <cstdint>

#include "front/driver.h"
#include "orvtype/orvtype.h"

namespace orv {

// Identifies the source against `list` (null: the built-in list, whose
// accepted record's code is returned; else the accepted index) and fills
// `d` whole. The source is opened once; the walk and the description
// share its probe.
uint16_t Describe(const char *path, const void *list, int32_t listLength, void *blockOrContext,
                  StreamCallback callback, ORVDescription &d, WalkObserver *observer = nullptr);

// Copies `full` into a caller's struct: only the fields that lie wholly
// within the caller's `size` bytes, and never `size` itself.
void DescriptionCopy(const ORVDescription &full, ORVDescription *to);

}  // namespace orv
