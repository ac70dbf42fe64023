// SPDX-License-Identifier: MIT
#include "detect/formats/text.h"

namespace orv {

bool IsNaplpsPicture(HeaderView, bool) { return false; }

}  // namespace orv
