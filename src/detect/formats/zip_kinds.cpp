// SPDX-License-Identifier: MIT
// The kinds of ZIP archives, by their entries.
#include "detect/formats/tests.h"
