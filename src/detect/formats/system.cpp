// SPDX-License-Identifier: MIT
// The files of operating systems: Windows registry hives, event logs,
// crash dumps, prefetch files and databases; systemd's journal; terminal
// descriptions and time zones.
#include <cstdint>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// A registry hive: major version 1 and a minor 2 to 6, its hive bins
// where the base block says (at 4096).
bool RegistryHive(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(20) == 1 && h.le32(24) >= 2 && h.le32(24) <= 6 && h.le32(28) == 0;
}

// An event log: the file header's major version 3 and header size 128.
bool EventLog(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(38) == 3 && h.le32(32) == 128;
}

// A legacy event log: header size 0x30 (also at its end) and version 1.1.
bool LegacyEventLog(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(0) == 0x30 && h.le32(8) == 1 && h.le32(12) == 1 && h.le32(44) == 0x30;
}

// A minidump: the implementation version A793 and a stream directory past
// the header.
bool Minidump(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(4) == 0xA793 && h.le32(8) >= 1 && h.le32(12) >= 32;
}

// A prefetch file: a version of its known ones before the signature.
bool Prefetch(FormatProbe &p, FormatHit &) {
    return OneOf(static_cast<int>(p.known().le32(0)), {17, 23, 26, 30, 31});
}

// An ESE database (the store of Windows search, mail and the like): the
// file type 0 (database) or 1 (streaming file) and format version 0x620.
bool EseDatabase(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(8) == 0x620 && h.le32(12) <= 1;
}

// systemd's journal: a header size of 240 or more inside the file, and a
// state 0 to 2 (offline, online, archived).
bool Journal(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const uint64_t size = h.le32(88) | static_cast<uint64_t>(h.le32(92)) << 32;
    if (h.at(16) > 2 || size < 240 || size > static_cast<uint64_t>(p.size())) return false;
    if (h.at(16) == 2) hit.name = "systemd journal, archived";
    return true;
}

// A compiled terminal description: names, booleans, numbers, strings and
// the string table sized to fit the file, and names ended by NUL with a
// "|" or a printable first character.
bool Terminfo(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const int64_t names = h.le16(2), booleans = h.le16(4), numbers = h.le16(6), strings = h.le16(8),
                  table = h.le16(10);
    const int64_t width = h.at(0) == 0x1E ? 4 : 2;
    const int64_t total = 12 + names + booleans + ((names + booleans) % 2) + numbers * width + strings * 2 +
                          table;
    if (names < 2 || names > 4096 || booleans > 512 || numbers > 512 || strings > 4096 || total > p.size())
        return false;
    if (!IsPrintable(h.at(12)) || (h.has(12 + names - 1) && h.at(12 + names - 1) != 0)) return false;
    if (width == 4) hit.name = "terminfo compiled description, 32-bit numbers";
    return true;
}

// A time zone file: version NUL, 2, 3 or 4, then 15 reserved zero bytes.
bool Tzif(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return OneOf(h.at(4), {0, '2', '3', '4'}) && h.has(5, 15) && h.findNot(0, 5, 20) < 0;
}

// A program database: the multi-stream file's block size 512 to 4096.
bool Msf(FormatProbe &p, FormatHit &) {
    const uint32_t block = p.known().le32(32);
    return block == 512 || block == 1024 || block == 2048 || block == 4096;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"registry-hive",   "Windows registry hive",          "application/x-ms-registry",       "dat\0hiv\0", S::Binary, RegistryHive,   "\"regf\", major version 1, minor 2 to 6", Magic("regf")},
    {"registry-text",   "Windows registry text",          "text/x-ms-regedit",               "reg\0",      S::Binary, nullptr,        "\"Windows Registry Editor Version 5.00\" or \"REGEDIT4\" first", Magic("Windows Registry Editor Version 5.00", "\xFF\xFEW\0i\0n\0d\0o\0w\0s\0 \0R\0e\0g\0", "REGEDIT4")},
    {"evtx",            "Windows event log",              "application/x-ms-evtx",           "evtx\0",     S::Binary, EventLog,       "\"ElfFile\" 00, major version 3 and a header of 128 bytes", Magic("ElfFile\0")},
    {"evt",             "Windows event log, legacy",      "application/x-ms-evt",            "evt\0",      S::Binary, LegacyEventLog, "header size 0x30 at 0 and 44, \"LfLe\" at 4, version 1.1", Magic(4, "LfLe")},
    {"minidump",        "Windows minidump",               "application/x-ms-minidump",       "dmp\0mdmp\0", S::Binary, Minidump,      "\"MDMP\", version A793 and a stream directory", Magic("MDMP")},
    {"prefetch",        "Windows prefetch file",          "application/x-ms-prefetch",       "pf\0",       S::Binary, Prefetch,       "a known version, then \"SCCA\" at 4", Magic(4, "SCCA")},
    {"prefetch-compressed", "Windows prefetch file, compressed", "application/x-ms-prefetch", "pf\0",      S::Binary, nullptr,        "\"MAM\" 04", Magic("MAM\x04")},
    {"ese-db",          "Extensible Storage Engine database", "application/x-ms-ese",        "edb\0dat\0", S::Binary, EseDatabase,    "EF CD AB 89 at 4, format version 0x620 and a file type", Magic(4, "\xEF\xCD\xAB\x89")},
    {"pdb",             "Microsoft program database",     "application/x-ms-pdb",            "pdb\0",      S::Binary, Msf,            "\"Microsoft C/C++ MSF 7.00\" and a block size of 512 to 4096", Magic("Microsoft C/C++ MSF 7.00\r\n\x1A" "DS\0\0\0")},
    {"systemd-journal", "systemd journal",                "application/x-systemd-journal",   "journal\0",  S::Binary, Journal,        "\"LPKSHHRH\", a state 0-2 and a header size inside the file", Magic("LPKSHHRH")},
    {"terminfo",        "terminfo compiled description",  "application/x-terminfo",          nullptr,      S::Binary, Terminfo,       "1A 01 (or 1E 02, 32-bit numbers) and section sizes that fit the file", Magic("\x1A\x01", "\x1E\x02")},
    {"tzif",            "time zone information",          "application/x-tzif",              nullptr,      S::Binary, Tzif,           "\"TZif\", version NUL or 2-4 and 15 reserved zero bytes", Magic("TZif")},
};
// clang-format on

}  // namespace

extern const FormatGroup kSystemFormats = GroupOf<kRows>();

}  // namespace orv
