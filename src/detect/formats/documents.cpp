// SPDX-License-Identifier: MIT
// Documents and the kinds of compound documents.
#include "detect/formats/tests.h"
