// SPDX-License-Identifier: MIT
// Mail, contacts and calendars: mailboxes and messages by their header
// lines, vCard and iCalendar by their first content line, and the binary
// stores and attachments of mail programs.
#include <cstdint>
#include <cstring>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// A header field at `at`: a name of printable characters but the colon,
// then ":", to the line's end; folded lines (starting with a blank) belong
// to it. The offset after the field, or -1.
int64_t HeaderField(const HeaderView &h, int64_t at) {
    const int64_t start = at;
    while (h.at(at) > 0x20 && h.at(at) < 0x7F && h.at(at) != ':') ++at;
    if (at == start || h.at(at) != ':') return -1;
    for (;;) {
        const int64_t eol = h.find('\n', at, h.size());
        if (eol < 0) return -1;
        at = eol + 1;
        if (h.at(at) != ' ' && h.at(at) != '\t') return at;
    }
}

// Fields a message's header opens with, as writers and transports put them.
constexpr const char *kFirstFields[] = {
    "Received:",    "Return-Path:", "Delivered-To:",   "From:",     "Date:",
    "Message-ID:",  "Message-Id:",  "MIME-Version:",   "To:",       "Subject:",
    "X-",           "Reply-To:",    "DKIM-Signature:", "ARC-Seal:", "Authentication-Results:",
    "Envelope-to:", "Path:",        "Newsgroups:",
};

// Three header fields or more (the first one a message opens with), each
// a name, a colon and its value, up to the blank line or the header's end.
bool HeaderLines(const HeaderView &h, int64_t at, bool truncated) {
    bool known = false;
    for (const char *field : kFirstFields) known = known || h.equals(at, field, std::strlen(field));
    if (!known) return false;
    int fields = 0;
    while (h.has(at) && h.at(at) != '\n' && !(h.at(at) == '\r' && h.at(at + 1) == '\n')) {
        const int64_t next = HeaderField(h, at);
        if (next < 0) return truncated && fields >= 3;
        at = next;
        ++fields;
    }
    return fields >= 3;
}

// A mailbox: a "From " separator line with an address and a date, then a
// message's header.
bool Mbox(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t eol = h.find('\n', 5, h.size());
    return eol > 10 && h.at(5) > 0x20 && HeaderLines(h, eol + 1, p.truncated());
}

// An Internet message: its header fields from the first byte. No magic:
// weak.
bool Message(FormatProbe &p, FormatHit &) { return HeaderLines(p.known(), 0, p.truncated()); }

// vCard and iCalendar: the first line "BEGIN:..." (any case, a UTF-8 byte
// order mark allowed), then a line end and another content line.
bool ContentLines(const HeaderView &h, const char *what) {
    const int64_t at = h.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const size_t n = std::strlen(what);
    if (!h.equalsNoCase(at, what, n)) return false;
    int64_t end = at + static_cast<int64_t>(n);
    if (h.at(end) == '\r') ++end;
    return h.at(end) == '\n' && (IsAlpha(h.at(end + 1)) || !h.has(end + 1));
}
bool VCard(FormatProbe &p, FormatHit &) { return ContentLines(p.known(), "BEGIN:VCARD"); }
bool ICalendar(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!ContentLines(h, "BEGIN:VCALENDAR")) return false;
    const int64_t v = h.find('V', 16, h.size() < 200 ? h.size() : 200);
    if (v >= 0 && h.equals(v, "VERSION:1.0")) hit.name = "vCalendar 1.0 calendar";
    return true;
}

// An Outlook data file: "!BDN", the content type "SM" (messages) or "SO"
// (offline folders), and a known format version.
bool Pst(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const uint32_t version = h.le16(10);
    if (!(h.equals(8, "SM") || h.equals(8, "SO"))) return false;
    if (version == 14 || version == 15) {
        hit.name = "Outlook personal folders (ANSI)";
        return true;
    }
    return version >= 21 && version <= 37;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"mbox",        "mailbox",                   "application/mbox",         "mbox\0mbx\0", S::Binary, Mbox,      "a \"From \" line, then a message's header fields", Magic("From ")},
    {"vcard",       "vCard contact",             "text/vcard",               "vcf\0vcard\0", S::Binary, VCard,    "\"BEGIN:VCARD\" (any case) on the first line, then a content line", Magic("B", "b", "\xEF\xBB\xBF")},
    {"icalendar",   "iCalendar calendar",        "text/calendar",            "ics\0ifb\0", S::Binary, ICalendar,  "\"BEGIN:VCALENDAR\" (any case) on the first line, then a content line", Magic("B", "b", "\xEF\xBB\xBF")},
    {"tnef",        "TNEF attachment (winmail.dat)", "application/vnd.ms-tnef", "dat\0tnef\0", S::Binary, nullptr,   "78 9F 3E 22", Magic("\x78\x9F\x3E\x22")},
    {"pst",         "Outlook personal folders",  "application/vnd.ms-outlook-pst", "pst\0ost\0", S::Binary, Pst,    "\"!BDN\", a content type and a known version", Magic("!BDN")},
    {"eml",         "Internet mail message",     "message/rfc822",           "eml\0msg\0", S::Binary, Message,    "header fields from the first byte: a usual first one and three or more, to the blank line", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kMessageFormats = GroupOf<kRows>();

}  // namespace orv
