// SPDX-License-Identifier: MIT
// Whether a source's first bytes are text, and in which encoding.
#pragma once

#include <cstdint>

#include "detect/header_view.h"

namespace orv {

struct TextCheck {
    const char *charset = nullptr;  // null: not text
    int64_t badOffset = 0;          // not text: where it stopped
    const char *why = "";           // not text: what it met there
};

// us-ascii; utf-8 (with or without a byte order mark); utf-16le and
// utf-16be after their byte order mark; 8-bit text as iso-8859-1 (printable
// Latin-1 above 0x7F) or unknown-8bit (raw C1 bytes, as Windows code pages
// use them). NUL, other C0 controls than white space, DEL and decoded C1
// code points make data. `truncated`: the source goes on after these bytes,
// so that a character cut at their end still counts.
TextCheck CheckText(HeaderView h, bool truncated);

// The length of the UTF-8 sequence at `i`: 0 when it is not well formed (no
// overlong forms, surrogates or values above U+10FFFF), -1 when the end cuts
// it but it is well formed so far.
int Utf8Length(const uint8_t *s, int64_t size, int64_t i);

// A NAPLPS picture by its picture-stream grammar (detect/formats/naplps_picture.cpp).
// `truncated`: the source goes on, so that a command cut at the end of these
// bytes still counts; where the source itself ends there, it does not.
bool IsNaplpsPicture(HeaderView h, bool truncated);

}  // namespace orv
