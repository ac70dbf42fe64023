// SPDX-License-Identifier: MIT
// Plotter files: HP-GL and HP-GL/2, also embedded among printer escape
// sequences. There is no signature; the header is parsed as instructions and
// accepted when its end is reached without a two-letter pair that is no
// HP-GL mnemonic.
#include <array>
#include <iterator>
#include <string_view>

#include "detect/detectors.h"
#include "detect/header_view.h"

namespace orv {

namespace {

// Instruction codes that change how parsing goes on; every other instruction
// is followed by the generic parameter skip.
enum : int16_t {
    kDefaults = 17,          // DF: label terminator back to ETX
    kDefineTerminator = 23,  // DT: the next character ends labels
    kInitialize = 39,        // IN: label terminator back to ETX
    kLabel = 44,             // LB: text up to the label terminator
    kSymbolMode = 80,        // SM: one character, then an optional ";"
    kEncodedPolyline = 96,   // PE: everything up to the next ";"
};

struct Mnemonic {
    char first, second;  // upper case
    uint16_t reserved;   // always 0
    int16_t code;        // 1 to 119
};

// Searched linearly, first match. BP stands in two rows with one code, and
// PT and PW share a code.
// clang-format off
constexpr Mnemonic kMnemonics[] = {
    {'A', 'A', 0, 1}, {'A', 'C', 0, 2}, {'A', 'D', 0, 3}, {'A', 'F', 0, 4}, {'A', 'H', 0, 5},
    {'A', 'P', 0, 6}, {'A', 'R', 0, 7}, {'A', 'S', 0, 8}, {'A', 'T', 0, 9}, {'B', 'L', 0, 10},
    {'B', 'P', 0, 11}, {'B', 'P', 0, 11}, {'C', 'A', 0, 12}, {'C', 'C', 0, 13}, {'C', 'F', 0, 14},
    {'C', 'I', 0, 15}, {'C', 'M', 0, 16}, {'C', 'P', 0, 18}, {'C', 'R', 0, 19}, {'C', 'S', 0, 20},
    {'C', 'T', 0, 21}, {'C', 'V', 0, 22}, {'D', 'C', 0, 24}, {'D', 'F', 0, kDefaults}, {'D', 'I', 0, 25},
    {'D', 'L', 0, 26}, {'D', 'P', 0, 27}, {'D', 'R', 0, 28}, {'D', 'S', 0, 29},
    {'D', 'T', 0, kDefineTerminator}, {'D', 'V', 0, 30}, {'E', 'A', 0, 31}, {'E', 'C', 0, 32},
    {'E', 'P', 0, 33}, {'E', 'R', 0, 34}, {'E', 'S', 0, 35}, {'E', 'W', 0, 36}, {'F', 'I', 0, 37},
    {'F', 'N', 0, 38}, {'F', 'P', 0, 40}, {'F', 'R', 0, 41}, {'F', 'S', 0, 42}, {'F', 'T', 0, 43},
    {'G', 'C', 0, 45}, {'G', 'M', 0, 46}, {'G', 'P', 0, 47}, {'I', 'M', 0, 48}, {'I', 'N', 0, kInitialize},
    {'I', 'P', 0, 49}, {'I', 'R', 0, 50}, {'I', 'V', 0, 51}, {'I', 'W', 0, 52}, {'K', 'Y', 0, 53},
    {'L', 'A', 0, 54}, {'L', 'B', 0, kLabel}, {'L', 'O', 0, 55}, {'L', 'T', 0, 56}, {'M', 'C', 0, 57},
    {'M', 'G', 0, 58}, {'M', 'T', 0, 59}, {'N', 'P', 0, 60}, {'N', 'R', 0, 61}, {'O', 'A', 0, 62},
    {'O', 'C', 0, 63}, {'O', 'D', 0, 64}, {'O', 'E', 0, 65}, {'O', 'F', 0, 66}, {'O', 'G', 0, 67},
    {'O', 'H', 0, 68}, {'O', 'I', 0, 69}, {'O', 'K', 0, 71}, {'O', 'L', 0, 72}, {'O', 'O', 0, 73},
    {'O', 'P', 0, 74}, {'O', 'S', 0, 75}, {'O', 'T', 0, 76}, {'O', 'W', 0, 77}, {'P', 'A', 0, 78},
    {'P', 'B', 0, 79}, {'P', 'C', 0, 81}, {'P', 'D', 0, 82}, {'P', 'E', 0, kEncodedPolyline},
    {'P', 'G', 0, 83}, {'P', 'M', 0, 84}, {'P', 'R', 0, 85}, {'P', 'S', 0, 86}, {'P', 'T', 0, 70},
    {'P', 'U', 0, 87}, {'P', 'W', 0, 70}, {'Q', 'L', 0, 88}, {'R', 'A', 0, 89}, {'R', 'F', 0, 90},
    {'R', 'O', 0, 91}, {'R', 'P', 0, 92}, {'R', 'R', 0, 93}, {'R', 'T', 0, 94}, {'S', 'A', 0, 95},
    {'S', 'B', 0, 97}, {'S', 'C', 0, 98}, {'S', 'D', 0, 99}, {'S', 'G', 0, 100}, {'S', 'I', 0, 101},
    {'S', 'L', 0, 102}, {'S', 'M', 0, kSymbolMode}, {'S', 'P', 0, 103}, {'S', 'R', 0, 104},
    {'S', 'S', 0, 105}, {'S', 'T', 0, 106}, {'S', 'V', 0, 107}, {'T', 'D', 0, 108}, {'T', 'L', 0, 109},
    {'T', 'R', 0, 110}, {'U', 'C', 0, 111}, {'U', 'F', 0, 112}, {'U', 'L', 0, 113}, {'V', 'S', 0, 114},
    {'W', 'D', 0, 115}, {'W', 'G', 0, 116}, {'W', 'U', 0, 117}, {'X', 'T', 0, 118}, {'Y', 'T', 0, 119},
};
// clang-format on
static_assert(sizeof kMnemonics / sizeof kMnemonics[0] == 121);

// Code 0 is the lookup's "no such mnemonic".
constexpr bool CodesInRange() {
    for (const Mnemonic &m : kMnemonics)
        if (m.code < 1 || m.code > 119) return false;
    return true;
}
static_assert(CodesInRange());

constexpr int kEtx = 3, kDc1 = 0x11, kEsc = 27;

// Byte classes, looked up once a byte: the separators skipped between
// instructions, and what ends an instruction's parameters (a letter or ESC
// stops before it, a ";" stays for the separator skip).
enum : uint8_t { kSeparator = 1, kParameterStop = 2, kSemicolon = 4 };
constexpr std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> c{};
    for (int b : {kEtx, int{'\n'}, int{'\r'}, 26, int{' '}, int{','}, int{';'}})
        c[static_cast<size_t>(b)] |= kSeparator;
    for (int b = 0; b < 256; ++b)
        if (IsAlpha(b) || b == kEsc) c[static_cast<size_t>(b)] |= kParameterStop;
    c[';'] |= kSemicolon;
    return c;
}();

// DT cannot make these the label terminator; given one, it restores ETX.
constexpr bool RefusedTerminator(int c) { return OneOf(c, {0, 5, '\n', '\r', 16, kEsc, ';'}); }

// Every mnemonic is two upper-case letters, so a 26 x 26 index built from the
// rows in order (the first row of a pair wins) answers the lookup at once.
constexpr bool AllUpperCase() {
    for (const Mnemonic &m : kMnemonics)
        if (!IsUpper(m.first) || !IsUpper(m.second)) return false;
    return true;
}
static_assert(AllUpperCase());

constexpr size_t kMnemonicPairs = size_t{26} * 26;
constexpr std::array<int16_t, kMnemonicPairs> kMnemonicIndex = [] {
    std::array<int16_t, kMnemonicPairs> index{};
    for (size_t i = std::size(kMnemonics); i-- > 0;)
        index[static_cast<size_t>(kMnemonics[i].first - 'A') * 26 +
              static_cast<size_t>(kMnemonics[i].second - 'A')] = kMnemonics[i].code;
    return index;
}();

// Each byte's letter number with case folded (0 to 25), or kNotALetter.
constexpr uint8_t kNotALetter = 26;
constexpr std::array<uint8_t, 256> kLetter = [] {
    std::array<uint8_t, 256> l{};
    for (int b = 0; b < 256; ++b)
        l[static_cast<size_t>(b)] = static_cast<uint8_t>(IsAlpha(b) ? ToUpper(b) - 'A' : kNotALetter);
    return l;
}();

// The code of the instruction spelt by the bytes a and b, either case, or 0.
int16_t MnemonicCode(uint8_t a, uint8_t b) {
    const size_t x = kLetter[a], y = kLetter[b];
    if (x == kNotALetter || y == kNotALetter) return 0;
    return kMnemonicIndex[x * 26 + y];
}

// The first offset in [from, to) from p whose byte is c1 or c2, or -1.
int32_t FindFrom(const HeaderView &h, int32_t p, int32_t from, int32_t to, int c1, int c2) {
    const int64_t at = h.findEither(c1, c2, int64_t{p} + from, int64_t{p} + to);
    return at >= 0 ? static_cast<int32_t>(at - p) : -1;
}

// How an escape sequence is skipped, by its third byte.
enum : uint8_t { kByFirst, kShort, kToEscape, kToColon, kDigits };
constexpr std::array<uint8_t, 256> kEscapeRule = [] {
    std::array<uint8_t, 256> r{};
    for (const char c : std::string_view("(ABEJKLORUYZ")) r[static_cast<uint8_t>(c)] = kShort;
    r[')'] = kToEscape;
    for (const char c : std::string_view("@HIMNT")) r[static_cast<uint8_t>(c)] = kToColon;
    for (const char c : std::string_view("PQS")) r[static_cast<uint8_t>(c)] = kDigits;
    return r;
}();

// Skips the escape sequence whose ESC is at p; returns the new position,
// which may lie past the end. The third byte decides first, whatever the
// second is, so printer sequences whose third byte is one of these letters
// are skipped by that letter's rule.
int32_t SkipEscape(const HeaderView &h, int32_t p) {
    const int32_t r = h.size() - p;  // bytes from the ESC on, at least 3
    const int c1 = h.at(p + 1), c2 = h.at(p + 2);
    const uint8_t rule = c2 >= 0 ? kEscapeRule[static_cast<size_t>(c2)] : uint8_t{kByFirst};
    if (rule == kShort) return p + (OneOf(h.at(p + 3), {':', ';'}) ? 4 : 3);
    if (rule == kToEscape) {
        int32_t k = FindFrom(h, p, 3, r, kEsc, kEsc);
        return k >= 0 ? p + k : h.size();
    }
    if (rule == kToColon) {
        int32_t k = FindFrom(h, p, 3, r, ':', ':');
        return p + (k >= 0 ? k + 1 : r + 1);
    }
    if (rule == kDigits) {
        int32_t k = 3;
        while (k < r && IsDigit(h.at(p + k))) ++k;
        return p + (OneOf(h.at(p + k), {':', ';'}) ? k + 1 : k);
    }
    switch (c1) {
        case '%': return p + (c2 == '-' ? 5 : 4);
        case '&': return p + 5;
        case '*': {
            int32_t k = FindFrom(h, p, 2, r, 'T', 'Y');
            return p + (k >= 0 ? k + 1 : r + 1);
        }
        default: return p + 2;
    }
}

// Parameters run to the next letter or ESC, or up to a ";", which stays for
// the separator skip. True when the end of the header is reached.
bool SkipParameters(const HeaderView &h, int32_t &p) {
    const int32_t n = h.size();
    if (p >= n) return true;
    const uint8_t *d = h.data();
    if ((kClass[d[p]] & kParameterStop) != 0) return false;
    // The byte at p is a parameter whatever it is; from the next on, a ";"
    // ends them too.
    int32_t q = p + 1;
    while (q < n && (kClass[d[q]] & (kParameterStop | kSemicolon)) == 0) ++q;
    p = q;
    return q >= n;
}

// A label's text runs to the terminator (a byte value, or -1 for none the
// header can hold): the position past it.
int32_t PastLabel(const HeaderView &h, int32_t p, int terminator) {
    const int64_t end = terminator >= 0 ? h.find(terminator, p, h.size()) : -1;
    return (end >= 0 ? static_cast<int32_t>(end) : h.size()) + 1;
}

// Encoded polyline data runs to the next ";", which stays as a separator.
int32_t ToSemicolon(const HeaderView &h, int32_t p) {
    if (p >= h.size()) return p;
    const int64_t end = h.find(';', p, h.size());
    return end >= 0 ? static_cast<int32_t>(end) : h.size();
}

}  // namespace

HpglReading ReadHpgl(HeaderView h) {
    HpglReading r;
    const int32_t n = h.size();
    if (n == 0) return r;
    const uint8_t *d = h.data();

    int terminator = kEtx;
    int32_t p = h.at(0) == kDc1 ? 2 : 0;
    r.accepted = true;
    if (p >= n) return r;

    for (;;) {
        while (p < n - 2 && (kClass[d[p]] & kSeparator) != 0) ++p;
        if (p > n - 3) return r;  // fewer than three bytes left

        if (h.at(p) == kEsc) {
            p = SkipEscape(h, p);
        } else {
            const uint8_t a = d[p], b = d[p + 1];  // p <= n - 3
            const int16_t code = MnemonicCode(a, b);
            if (code == 0) {
                r.accepted = a == '@' && b == '@';
                return r;
            }
            ++r.instructions;
            p += 2;

            bool skipParameters = false;
            switch (code) {
                case kLabel: p = PastLabel(h, p, terminator); break;
                case kSymbolMode:
                    ++p;
                    if (h.at(p - 1) != ';' && h.at(p) == ';') ++p;
                    break;
                case kEncodedPolyline: p = ToSemicolon(h, p); break;
                case kDefineTerminator: {
                    const int t = h.at(p);
                    // A ";" right after DT restores ETX and is left in place;
                    // the parameter skip still follows.
                    if (t == ';') {
                        terminator = kEtx;
                    } else {
                        ++p;
                        terminator = RefusedTerminator(t) ? kEtx : t;
                    }
                    skipParameters = true;
                    break;
                }
                case kInitialize:
                case kDefaults:
                    terminator = kEtx;
                    skipParameters = true;
                    break;
                default: skipParameters = true; break;
            }
            if (skipParameters && SkipParameters(h, p)) return r;
        }
        if (p >= n) return r;
    }
}

uint16_t DetectHpgl(HeaderView h) { return ReadHpgl(h).accepted ? 1 : 0; }

}  // namespace orv
