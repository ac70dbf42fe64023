// SPDX-License-Identifier: MIT
// Whether a source's first bytes are text, and in which encoding.
#pragma once

#include <cstdint>

#include "detect/formats/format.h"
#include "detect/header_view.h"
#include "stream/byte_stream.h"

namespace orv {

struct TextCheck {
    const char *charset = nullptr;  // null: not text
    int64_t badOffset = 0;          // not text: where it stopped
    const char *why = "";           // not text: what it met there
    bool controls = false;          // text: it holds escape sequences, overstrikes or shifts
};

// us-ascii; utf-8 (with or without a byte order mark); utf-16le and
// utf-16be after their byte order mark; 8-bit text as iso-8859-1 (printable
// Latin-1 above 0x7F) or unknown-8bit (raw C1 bytes, as Windows code pages
// use them), windows-1252 (C1 bytes it defines), the legacy CJK encodings
// and ISO-2022 where their characters show; utf-32le and utf-32be with or
// without a byte order mark. NUL, C0 controls but white space, an ESC that
// opens a sequence, a backspace between two printable bytes and ISO-2022's
// shifts, DEL and decoded C1 code points make data. `truncated`: the source goes on after these bytes,
// so that a character cut at their end still counts.
TextCheck CheckText(HeaderView h, bool truncated);

// The check of `h`, whose first `from` bytes CheckText gave `first` (text):
// a Unicode charset stands (a byte order mark or the first UTF-8 character
// decided it); after us-ascii the bytes past `from` are checked, and every
// byte where they are 8-bit; after an 8-bit charset every byte decides.
TextCheck CheckTextPast(HeaderView h, int64_t from, const TextCheck &first, bool truncated);

// The bytes from a text's start that its charset and its kind are decided
// on: a file's first window (12,800 bytes), which the identification has
// read already, so that describing costs no further I/O; as many from
// memory or a host's callback. Source code shows its kind in its first
// lines, and a first character above ASCII lies within them in most text
// that has one.
constexpr int32_t kTextRead = kHeadWindowSize;

// The length of the UTF-8 sequence at `i`: 0 when it is not well formed (no
// overlong forms, surrogates or values above U+10FFFF), -1 when the end cuts
// it but it is well formed so far.
int Utf8Length(const uint8_t *s, int64_t size, int64_t i);

// A NAPLPS picture by its picture-stream grammar (detect/formats/naplps_picture.cpp).
// `truncated`: the source goes on, so that a command cut at the end of these
// bytes still counts; where the source itself ends there, it does not.
bool IsNaplpsPicture(HeaderView h, bool truncated);

}  // namespace orv
