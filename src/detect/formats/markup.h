// SPDX-License-Identifier: MIT
// What the markup kinds of text share (SVG, XML, HTML): the prolog before a
// document's first element.
#pragma once

#include <cstdint>

#include "detect/header_view.h"

namespace orv {

// The offset of the first '<' that opens an element (a letter follows it),
// after a UTF-8 byte order mark, white space, an XML declaration or other
// processing instructions, comments and a document type declaration; -1
// when something else comes first or the header ends before. `doctype`: the
// offset of the document type's name, or -1 without one.
int64_t MarkupFirstElement(HeaderView h, int64_t &doctype);

// The name at `at` equals `name` (ASCII letters folded when `anyCase`) and
// ends there: white space, '>' or '/' follows.
bool MarkupNameIs(HeaderView h, int64_t at, const char *name, bool anyCase);

}  // namespace orv
