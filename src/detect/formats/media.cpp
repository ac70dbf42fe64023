// SPDX-License-Identifier: MIT
// Audio and video.
#include "detect/formats/tests.h"

namespace orv {

namespace {

bool PrintableTag(HeaderView h, int64_t at) {
    for (int64_t i = at; i < at + 4; ++i)
        if (!IsPrintable(h.at(i))) return false;
    return true;
}

// A RIFF (or RF64) file of this form type whose first chunk has a
// printable identifier.
bool RiffForm(HeaderView h, const char (&form)[5]) {
    return (h.startsWith("RIFF") || h.startsWith("RF64")) && h.equals(8, form) && PrintableTag(h, 12);
}

// 4 bytes at `at`, from the header or read (big-endian; false past the end).
bool Be32At(FormatProbe &p, int64_t at, uint32_t &value) {
    const HeaderView h = p.known();
    if (h.has(at, 4)) {
        value = h.be32(at);
        return true;
    }
    uint8_t b[4];
    if (p.ReadSourceAt(at, b, 4) != 4) return false;
    value = LoadBe32(b);
    return true;
}

// An MPEG audio frame header: its length in bytes (0 when not valid: no
// sync, a reserved version, layer, rate or emphasis, the free or the
// forbidden bit rate), and what the next frame of the stream must repeat.
struct MpegFrame {
    int length = 0;
    int layer = 0;      // 1 to 3
    uint32_t same = 0;  // version, layer and sampling rate bits
};

MpegFrame MpegAudioFrame(uint32_t v) {
    static constexpr uint16_t kRates[2][3][14] = {
        // MPEG-1: layers I, II, III
        {{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        // MPEG-2 and 2.5: layer I, then II and III
        {{32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    };
    static constexpr uint32_t kSampling[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    MpegFrame f;
    const uint32_t version = v >> 19 & 3, layerBits = v >> 17 & 3, rate = v >> 12 & 15, sampling = v >> 10 & 3;
    if ((v & 0xFFE00000) != 0xFFE00000 || version == 1 || layerBits == 0 || rate == 0 || rate == 15 ||
        sampling == 3 || (v & 3) == 2)
        return f;
    const int mpeg = version == 3 ? 0 : version == 2 ? 1 : 2;  // MPEG-1, 2, 2.5
    f.layer = 4 - static_cast<int>(layerBits);
    const uint32_t bits = kRates[mpeg == 0 ? 0 : 1][f.layer - 1][rate - 1] * 1000u;
    const uint32_t hz = kSampling[mpeg][sampling];
    const uint32_t padding = v >> 9 & 1;
    if (f.layer == 1)
        f.length = static_cast<int>((12 * bits / hz + padding) * 4);
    else if (f.layer == 3 && mpeg != 0)
        f.length = static_cast<int>(72 * bits / hz + padding);
    else
        f.length = static_cast<int>(144 * bits / hz + padding);
    f.same = v & 0xFFFE0C00;  // sync, version, layer, sampling rate
    return f;
}

// Two valid frames in a row at `at`, alike in version, layer and rate.
bool TwoMpegFrames(FormatProbe &p, int64_t at, FormatHit &hit) {
    uint32_t first = 0, second = 0;
    if (!Be32At(p, at, first)) return false;
    const MpegFrame f = MpegAudioFrame(first);
    if (f.length == 0 || !Be32At(p, at + f.length, second)) return false;
    const MpegFrame g = MpegAudioFrame(second);
    if (g.length == 0 || g.same != f.same) return false;
    if (f.layer != 3) hit.name = f.layer == 2 ? "MPEG audio, layer II" : "MPEG audio, layer I";
    return true;
}

// An ADTS frame header at `at`: its frame_length (0 when not valid).
int AdtsFrame(HeaderView h, int64_t at, uint32_t &same) {
    if (!h.has(at, 7) || h.at(at) != 0xFF || (h.at(at + 1) & 0xF6) != 0xF0) return 0;
    const int sampling = h.at(at + 2) >> 2 & 15;
    if (sampling > 12) return 0;
    const int length = (h.at(at + 3) & 3) << 11 | h.at(at + 4) << 3 | h.at(at + 5) >> 5;
    const int header = (h.at(at + 1) & 1) != 0 ? 7 : 9;  // protection_absent: no CRC
    same = static_cast<uint32_t>(h.at(at + 1) << 16 | (h.at(at + 2) & 0xFD) << 8 | (h.at(at + 3) & 0xC0));
    return length > header ? length : 0;
}

// The ISO base media kinds by the ftyp box's major brand.
enum class Iso { None, Mp4, M4a, Mov, ThreeGp, ThreeG2 };

Iso IsoKind(FormatProbe &p, uint32_t &major) {
    const HeaderView h = p.known();
    const uint32_t box = h.be32(0);
    if (!h.equals(4, "ftyp") || box < 16 || box > 1024 || (box - 16) % 4 != 0 ||
        box > static_cast<uint32_t>(p.size()))
        return Iso::None;
    major = h.be32(8);
    static constexpr uint32_t kMp4[] = {Tag("isom"), Tag("iso2"), Tag("iso3"), Tag("iso4"), Tag("iso5"),
                                        Tag("iso6"), Tag("iso7"), Tag("iso8"), Tag("iso9"), Tag("mp41"),
                                        Tag("mp42"), Tag("avc1"), Tag("dash"), Tag("mmp4"), Tag("M4V "),
                                        Tag("M4VP"), Tag("f4v "), Tag("MSNV"), Tag("XAVC"), Tag("NDAS")};
    for (uint32_t b : kMp4)
        if (major == b) return Iso::Mp4;
    if (major == Tag("M4A ") || major == Tag("M4B ") || major == Tag("M4P ") || major == Tag("f4a "))
        return Iso::M4a;
    if (major == Tag("qt  ")) return Iso::Mov;
    if ((major & 0xFFFFFF00) == (Tag("3gp ") & 0xFFFFFF00)) return Iso::ThreeGp;
    if ((major & 0xFFFFFF00) == (Tag("3g2 ") & 0xFFFFFF00)) return Iso::ThreeG2;
    return Iso::None;
}

// An EBML variable-size integer at `at`: its length (1 to 8, 0 when not
// valid) and value; `keepMarker` for element identifiers.
int Vint(HeaderView h, int64_t at, bool keepMarker, uint64_t &value) {
    const int first = h.at(at);
    if (first <= 0) return 0;
    int length = 1;
    while ((first & (0x80 >> (length - 1))) == 0) ++length;
    if (!h.has(at, length)) return 0;
    value = keepMarker ? static_cast<uint64_t>(first) : static_cast<uint64_t>(first & (0xFF >> length));
    for (int i = 1; i < length; ++i) value = value << 8 | static_cast<uint64_t>(h.at(at + i));
    return length;
}

// The EBML header's DocType: its offset and length, or false.
bool EbmlDocType(HeaderView h, int64_t &at, int &length) {
    if (h.be32(0) != 0x1A45DFA3) return false;
    uint64_t size = 0;
    const int n = Vint(h, 4, false, size);
    if (n == 0) return false;
    int64_t i = 4 + n;
    const int64_t end = size < static_cast<uint64_t>(h.size()) ? i + static_cast<int64_t>(size) : h.size();
    for (int element = 0; element < 32 && i < end; ++element) {
        uint64_t id = 0, bytes = 0;
        const int a = Vint(h, i, true, id);
        if (a == 0 || a > 4) return false;
        const int b = Vint(h, i + a, false, bytes);
        if (b == 0) return false;
        i += a + b;
        if (i > end || bytes > static_cast<uint64_t>(end - i)) return false;
        if (id == 0x4282) {
            at = i;
            length = static_cast<int>(bytes);
            return true;
        }
        i += static_cast<int64_t>(bytes);
    }
    return false;
}

bool DocTypeIs(HeaderView h, const char *name, int n) {
    int64_t at = 0;
    int length = 0;
    if (!EbmlDocType(h, at, length)) return false;
    while (length > n && h.at(at + length - 1) == 0) --length;  // padded with zeros
    return length == n && h.equals(at, name, static_cast<size_t>(n));
}

// The first page of an Ogg stream: "OggS", version 0, the beginning-of-
// stream flag, the segment table inside the header, and the page's CRC where
// the header holds the whole page. The offset of its first packet, or -1.
int64_t OggFirstPacket(HeaderView h) {
    if (!h.startsWith("OggS") || h.at(4) != 0 || (h.at(5) & 0xF8) != 0 || (h.at(5) & 0x02) == 0 || !h.has(26))
        return -1;
    const int segments = h.at(26);
    if (!h.has(27, segments)) return -1;
    int64_t body = 0;
    for (int i = 0; i < segments; ++i) body += h.at(27 + i);
    const int64_t packet = 27 + segments;
    if (h.has(0, packet + body)) {
        // CRC-32, polynomial 0x04C11DB7, not reflected, over the page with
        // its CRC field taken as zero.
        uint32_t crc = 0;
        for (int64_t i = 0; i < packet + body; ++i) {
            const uint32_t byte = i >= 22 && i < 26 ? 0 : static_cast<uint32_t>(h.at(i));
            crc ^= byte << 24;
            for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
        }
        if (crc != h.le32(22)) return -1;
    }
    return packet;
}

bool Wave(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.startsWith("RF64")) hit.name = "RF64 WAVE audio";
    return RiffForm(h, "WAVE");
}

bool Avi(FormatProbe &p, FormatHit &) { return RiffForm(p.known(), "AVI ") || RiffForm(p.known(), "AVIX"); }

// "FORM", the form type and a printable first chunk identifier.
bool Aiff(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.startsWith("FORM") || !PrintableTag(h, 12)) return false;
    if (h.equals(8, "AIFC")) hit.name = "AIFF-C audio";
    return h.equals(8, "AIFF") || h.equals(8, "AIFC");
}

// "MThd" of length 6: format 0 (one track), 1 or 2, a track or more, a
// division other than zero.
bool Midi(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(8, 6)) return false;
    const uint32_t format = h.be16(8), tracks = h.be16(10);
    return format <= 2 && tracks >= 1 && (format != 0 || tracks == 1) && h.be16(12) != 0;
}

// "fLaC", then STREAMINFO first (type 0, 34 bytes): block sizes of 16 or
// more, the largest no smaller than the smallest, a sampling rate.
bool Flac(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if ((h.at(4) & 0x7F) != 0 || (h.be32(4) & 0xFFFFFF) != 34 || !h.has(8, 34)) return false;
    const uint32_t minBlock = h.be16(8), maxBlock = h.be16(10), hz = h.be32(18) >> 12;
    return minBlock >= 16 && maxBlock >= minBlock && hz != 0;
}

bool OggVorbis(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t packet = OggFirstPacket(h);
    return packet >= 0 && h.equals(packet, "\x01vorbis");
}

bool OggOpus(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t packet = OggFirstPacket(h);
    return packet >= 0 && h.equals(packet, "OpusHead");
}

bool OggTheora(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t packet = OggFirstPacket(h);
    return packet >= 0 && h.equals(packet, "\x80theora");
}

// Any other first stream (the rows above come first).
bool Ogg(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const int64_t packet = OggFirstPacket(h);
    static constexpr uint8_t kFlac[5] = {0x7F, 'F', 'L', 'A', 'C'};
    if (h.equals(packet, kFlac, sizeof kFlac)) hit.name = "Ogg FLAC audio";
    if (h.equals(packet, "Speex   ")) hit.name = "Ogg Speex audio";
    return packet >= 0;
}

// An ID3v2 tag (its syncsafe size skipped, and its footer) and then two
// frames in a row; or two frames at the start.
bool Mp3(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (!h.startsWith("ID3")) return TwoMpegFrames(p, 0, hit);
    if (!h.has(0, 10) || h.at(3) < 2 || h.at(3) > 4 || h.at(4) == 0xFF) return false;
    int64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if ((h.at(i) & 0x80) != 0) return false;
        size = size << 7 | h.at(i);
    }
    const int64_t footer = h.at(3) == 4 && (h.at(5) & 0x10) != 0 ? 10 : 0;
    return TwoMpegFrames(p, 10 + size + footer, hit);
}

// Two ADTS frames in a row, alike in layer, profile, rate and channels.
bool Adts(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    uint32_t first = 0, second = 0;
    const int length = AdtsFrame(h, 0, first);
    if (length == 0) return false;
    if (!h.has(length, 7)) {
        uint8_t b[7];
        return p.ReadSourceAt(length, b, 7) == 7 && AdtsFrame(HeaderView(b, 7), 0, second) > 0 && second == first;
    }
    return AdtsFrame(h, length, second) > 0 && second == first;
}

bool Mp4(FormatProbe &p, FormatHit &hit) {
    uint32_t major = 0;
    if (IsoKind(p, major) != Iso::Mp4) return false;
    if (major == Tag("M4V ") || major == Tag("M4VP")) hit.name = "MPEG-4 video (M4V)";
    return true;
}

bool M4a(FormatProbe &p, FormatHit &hit) {
    uint32_t major = 0;
    if (IsoKind(p, major) != Iso::M4a) return false;
    if (major == Tag("M4B ")) hit.name = "MPEG-4 audio book";
    return true;
}

bool QuickTime(FormatProbe &p, FormatHit &) {
    uint32_t major = 0;
    return IsoKind(p, major) == Iso::Mov;
}

bool ThreeGp(FormatProbe &p, FormatHit &) {
    uint32_t major = 0;
    return IsoKind(p, major) == Iso::ThreeGp;
}

bool ThreeG2(FormatProbe &p, FormatHit &) {
    uint32_t major = 0;
    return IsoKind(p, major) == Iso::ThreeG2;
}

bool Matroska(FormatProbe &p, FormatHit &) { return DocTypeIs(p.known(), "matroska", 8); }

bool Webm(FormatProbe &p, FormatHit &) { return DocTypeIs(p.known(), "webm", 4); }

// "FLV", version 1, only the audio and video flags, a header of 9 or more.
bool Flv(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(4) && (h.at(4) & 0xFA) == 0 && h.be32(5) >= 9;
}

// The pack start code and the pack header's marker bits: MPEG-2 ('01') or
// MPEG-1 ('0010').
bool MpegProgram(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    if (h.be32(0) != 0x000001BA || !h.has(4, 10)) return false;
    if ((h.at(4) & 0xC4) == 0x44)
        return (h.at(6) & 0x04) != 0 && (h.at(8) & 0x04) != 0 && (h.at(9) & 0x01) != 0 &&
               (h.at(12) & 0x03) == 0x03;
    hit.name = "MPEG-1 system stream";
    return (h.at(4) & 0xF1) == 0x21 && (h.at(6) & 0x01) != 0 && (h.at(8) & 0x01) != 0 && (h.at(9) & 0x80) != 0 &&
           (h.at(11) & 0x01) != 0;
}

// The sync byte 0x47 at the start of every packet the header reaches, at
// least 3 of them: 188-byte packets, or 192-byte ones after a 4-byte time.
bool MpegTransport(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    for (const int step : {188, 192}) {
        const int lead = step == 192 ? 4 : 0;
        int packets = 0;
        for (int64_t at = lead; at < h.size() && packets < 10; at += step, ++packets)
            if (h.at(at) != 0x47) break;
        const bool all = packets == 10 || lead + static_cast<int64_t>(packets) * step >= h.size();
        if (all && packets >= 3) {
            if (step == 192) hit.name = "MPEG transport stream, 192-byte packets";
            return true;
        }
    }
    return false;
}

// The header object's GUID and a size that holds its fixed fields.
bool Asf(FormatProbe &p, FormatHit &) { return p.known().le32(16) >= 30; }

// ".snd", a data offset past the 24-byte header, an encoding in use (1 to
// 27) and a channel count.
bool SunAudio(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t encoding = h.be32(12), channels = h.be32(20);
    return h.be32(4) >= 24 && encoding >= 1 && encoding <= 27 && channels >= 1 && channels <= 1024;
}

// Monkey's Audio: a version of 3.80 to 4.xx (3800 to 4999).
bool MonkeysAudio(FormatProbe &p, FormatHit &) {
    const uint32_t version = p.known().le16(4);
    return version >= 3800 && version < 5000;
}

// WavPack: a block size inside 1 MiB and a stream version 402 to 410.
bool WavPack(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le32(4) >= 24 && h.le32(4) < (1u << 20) && h.le16(8) >= 0x402 && h.le16(8) <= 0x410;
}

// Core Audio: version 1 and flags 0.
bool Caf(FormatProbe &p, FormatHit &) { return p.known().be16(4) == 1 && p.known().be16(6) == 0; }

// Creative voice: the data offset 26 and the version's check word.
bool Voc(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.le16(20) == 26 && h.le16(24) == static_cast<uint16_t>(~h.le16(22) + 0x1234);
}

// IFF forms of sound: 8SVX and 16SV.
bool Iff8svx(FormatProbe &p, FormatHit &) { return p.known().equals(8, "8SVX") || p.known().equals(8, "16SV"); }

// A RIFF MIDI file: the form type RMID and a data chunk.
bool Rmid(FormatProbe &p, FormatHit &) { return p.known().equals(8, "RMIDdata"); }

// A ProTracker module: its signature at 1080 and 31 sample records (from
// 20, 30 bytes each) whose finetune is 0-15 and volume 0-64.
bool ModTracker(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    for (int64_t record = 20; record < 20 + 31 * 30; record += 30)
        if (h.at(record + 24) > 15 || h.at(record + 25) > 64) return false;
    return true;
}

// Scream Tracker 3: "SCRM" at 44 and 1A at 28, module type 16.
bool S3m(FormatProbe &p, FormatHit &) { return p.known().at(28) == 0x1A && p.known().at(29) == 16; }

// FastTracker 2: "Extended Module: ", then 1A at 37.
bool Xm(FormatProbe &p, FormatHit &) { return p.known().at(37) == 0x1A; }

// IVF: version 0 and a header of 32 bytes.
bool Ivf(FormatProbe &p, FormatHit &) { return p.known().le16(4) == 0 && p.known().le16(6) == 32; }

// RealMedia: ".RMF", a header size of 18 or more and version 0 or 1.
bool RealMedia(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be32(4) >= 18 && h.be16(8) <= 1;
}

// MPEG video: a sequence header's size, aspect ratio (1-4) and frame rate
// (1-8) and its marker bit.
bool MpegVideo(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t width = static_cast<uint32_t>(h.at(4)) << 4 | static_cast<uint32_t>(h.at(5)) >> 4;
    const uint32_t height = (static_cast<uint32_t>(h.at(5)) & 0x0F) << 8 | static_cast<uint32_t>(h.at(6));
    const int aspect = h.at(7) >> 4, rate = h.at(7) & 0x0F;
    return h.has(0, 12) && width > 0 && height > 0 && aspect >= 1 && aspect <= 4 && rate >= 1 && rate <= 8 &&
           (h.at(10) & 0x20) != 0;
}

// SID tunes: version 1 to 4 and a data offset of 0x76 or 0x7C.
bool Sid(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.be16(4) >= 1 && h.be16(4) <= 4 && (h.be16(6) == 0x76 || h.be16(6) == 0x7C);
}

// Impulse Tracker: orders, instruments and samples within the format's
// limits.
bool ImpulseTracker(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.has(0, 42) && h.le16(32) <= 256 && h.le16(34) <= 255 && h.le16(36) <= 255;
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"wav",                "WAVE audio",                      "audio/x-wav",                        "wav\0",   S::Binary, Wave,             "RIFF (or RF64) with the form type WAVE and a printable first chunk", Magic("RIFF", "RF64")},
    {"avi",                "AVI video",                       "video/x-msvideo",                    "avi\0",   S::Binary, Avi,              "RIFF with the form type AVI (or AVIX) and a printable first chunk", Magic("RIFF")},
    {"aiff",               "AIFF audio",                      "audio/x-aiff",                       "aiff\0aif\0aifc\0",  S::Binary, Aiff,             "FORM with the form type AIFF or AIFC and a printable first chunk", Magic("FORM")},
    {"midi",               "MIDI audio",                      "audio/midi",                         "mid\0midi\0",   S::Binary, Midi,             "MThd of length 6 with a format 0 to 2 and its tracks", Magic("MThd\0\0\0\x06")},
    {"flac",               "FLAC audio",                      "audio/flac",                         "flac\0",  S::Binary, Flac,             "fLaC, then a 34-byte STREAMINFO block with sane block sizes and a rate", Magic("fLaC")},
    {"ogg-vorbis",         "Ogg Vorbis audio",                "audio/ogg",                          "ogg\0oga\0",   S::Binary, OggVorbis,        "a first Ogg page (version 0, its CRC) whose packet starts 01 vorbis", Magic("OggS\0")},
    {"opus",               "Ogg Opus audio",                  "audio/ogg",                          "opus\0",  S::Binary, OggOpus,          "a first Ogg page (version 0, its CRC) whose packet starts OpusHead", Magic("OggS\0")},
    {"ogg-theora",         "Ogg Theora video",                "video/ogg",                          "ogv\0",   S::Binary, OggTheora,        "a first Ogg page (version 0, its CRC) whose packet starts 80 theora", Magic("OggS\0")},
    {"ogg",                "Ogg data",                        "application/ogg",                    "ogx\0",   S::Binary, Ogg,              "a first Ogg page: OggS, version 0, beginning of stream, its CRC", Magic("OggS\0")},
    {"mp3",                "MP3 audio",                       "audio/mpeg",                         "mp3\0",   S::Binary, Mp3,              "two MPEG audio frames in a row, at the start or after an ID3v2 tag"},
    {"aac",                "AAC audio (ADTS)",                "audio/aac",                          "aac\0",   S::Binary, Adts,             "two ADTS frames in a row, the second where the first's length ends"},
    {"mp4",                "MPEG-4 video",                    "video/mp4",                          "mp4\0m4v\0",   S::Binary, Mp4,              "an ftyp box whose major brand is isom, iso2 ..., mp41, mp42, avc1 ..."},
    {"m4a",                "MPEG-4 audio",                    "audio/mp4",                          "m4a\0m4b\0",   S::Binary, M4a,              "an ftyp box whose major brand is M4A, M4B or M4P"},
    {"mov",                "QuickTime video",                 "video/quicktime",                    "mov\0",   S::Binary, QuickTime,        "an ftyp box whose major brand is qt"},
    {"3gp",                "3GPP video",                      "video/3gpp",                         "3gp\0" "3gpp\0",   S::Binary, ThreeGp,          "an ftyp box whose major brand starts 3gp"},
    {"3g2",                "3GPP2 video",                     "video/3gpp2",                        "3g2\0" "3gpp2\0",   S::Binary, ThreeG2,          "an ftyp box whose major brand starts 3g2"},
    {"mkv",                "Matroska video",                  "video/x-matroska",                   "mkv\0mk3d\0",   S::Binary, Matroska,         "an EBML header whose DocType is matroska"},
    {"webm",               "WebM video",                      "video/webm",                         "webm\0",  S::Binary, Webm,             "an EBML header whose DocType is webm"},
    {"flv",                "Flash video",                     "video/x-flv",                        "flv\0",   S::Binary, Flv,              "FLV, version 1, audio and video flags only and a header of 9 or more", Magic("FLV\x01")},
    {"mpeg-ps",            "MPEG-2 program stream",           "video/mpeg",                         "mpg\0mpeg\0",   S::Binary, MpegProgram,      "00 00 01 BA and a pack header's marker bits (MPEG-1 or MPEG-2)", Magic("\0\0\x01\xBA")},
    {"mpeg-ts",            "MPEG transport stream",           "video/mp2t",                         "ts\0",    S::Binary, MpegTransport,    "the sync byte 47 every 188 (or 192) bytes, 3 packets or more"},
    {"asf",                "ASF media",                       "video/x-ms-asf",                     "asf\0",   S::Binary, Asf,              "the ASF header object's GUID and a size of 30 or more", Magic("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\0\xAA\0\x62\xCE\x6C")},
    {"au",                 "Sun audio",                       "audio/basic",                        "au\0",    S::Binary, SunAudio,         ".snd, a data offset of 24 or more, an encoding 1 to 27 and channels", Magic(".snd")},
    {"ape",                "Monkey's Audio",                  "audio/x-ape",                        "ape\0",   S::Binary, MonkeysAudio,     "\"MAC \" and a version 3.80 to 4.xx", Magic("MAC ")},
    {"wavpack",            "WavPack audio",                   "audio/x-wavpack",                    "wv\0",    S::Binary, WavPack,          "\"wvpk\", a block size and a version 402 to 410", Magic("wvpk")},
    {"musepack",           "Musepack audio",                  "audio/x-musepack",                   "mpc\0",   S::Binary, nullptr,          "\"MPCK\" (SV8) or \"MP+\" and stream version 7", Magic("MPCK", "MP+\x07", "MP+\x17")},
    {"tta",                "True Audio",                      "audio/x-tta",                        "tta\0",   S::Binary, nullptr,          "\"TTA1\"", Magic("TTA1")},
    {"shorten",            "Shorten audio",                   "audio/x-shorten",                    "shn\0",   S::Binary, nullptr,          "\"ajkg\" and version 1 to 3", Magic("ajkg\x01", "ajkg\x02", "ajkg\x03")},
    {"optimfrog",          "OptimFROG audio",                 "audio/x-optimfrog",                  "ofr\0",   S::Binary, nullptr,          "\"OFR \"", Magic("OFR ")},
    {"caf",                "Core Audio file",                 "audio/x-caf",                        "caf\0",   S::Binary, Caf,              "\"caff\", version 1 and flags 0", Magic("caff")},
    {"voc",                "Creative voice audio",            "audio/x-voc",                        "voc\0",   S::Binary, Voc,              "\"Creative Voice File\" 1A, data offset 26 and the version's check word", Magic("Creative Voice File\x1A")},
    {"amr",                "AMR audio",                       "audio/amr",                          "amr\0",   S::Binary, nullptr,          "\"#!AMR\" or \"#!AMR-WB\" and a line end", Magic("#!AMR\n", "#!AMR-WB\n", "#!AMR_MC1.0\n", "#!AMR-WB_MC1.0\n")},
    {"8svx",               "IFF 8SVX audio",                  "audio/x-8svx",                       "8svx\0iff\0", S::Binary, Iff8svx,      "FORM with the form type 8SVX or 16SV", Magic("FORM")},
    {"rmid",               "RIFF MIDI audio",                 "audio/midi",                         "rmi\0",   S::Binary, Rmid,             "RIFF with the form type RMID and a data chunk", Magic("RIFF")},
    {"mod",                "ProTracker module",               "audio/x-mod",                        "mod\0",   S::Binary, ModTracker,       "M.K., M!K!, FLT4, FLT8, 4CHN, 6CHN or 8CHN at 1080, sample finetunes 0-15 and volumes 0-64", Magic(1080, "M.K.", "M!K!", "FLT4", "FLT8", "4CHN", "6CHN", "8CHN")},
    {"s3m",                "Scream Tracker 3 module",         "audio/x-s3m",                        "s3m\0",   S::Binary, S3m,              "\"SCRM\" at 44, 1A at 28 and module type 16", Magic(44, "SCRM")},
    {"xm",                 "FastTracker 2 module",            "audio/x-xm",                         "xm\0",    S::Binary, Xm,               "\"Extended Module: \", then 1A at 37", Magic("Extended Module: ")},
    {"it",                 "Impulse Tracker module",          "audio/x-it",                         "it\0",    S::Binary, ImpulseTracker,   "\"IMPM\", then orders, instruments and samples within the limits", Magic("IMPM")},
    {"dts",                "DTS audio",                       "audio/vnd.dts",                      "dts\0",   S::Binary, nullptr,          "the sync word 7F FE 80 01 (or its 14-bit and little-endian forms)", Magic("\x7F\xFE\x80\x01", "\xFE\x7F\x01\x80", "\x1F\xFF\xE8\x00", "\xFF\x1F\x00\xE8")},
    {"ivf",                "IVF video",                       "video/x-ivf",                        "ivf\0",   S::Binary, Ivf,              "\"DKIF\", version 0 and a header of 32 bytes", Magic("DKIF")},
    {"y4m",                "YUV4MPEG2 video",                 "video/x-yuv4mpeg",                   "y4m\0",   S::Binary, nullptr,          "\"YUV4MPEG2 \"", Magic("YUV4MPEG2 ")},
    {"realmedia",          "RealMedia file",                  "application/vnd.rn-realmedia",       "rm\0rmvb\0ra\0", S::Binary, RealMedia, "\".RMF\", a header size of 18 or more and version 0 or 1", Magic(".RMF")},
    {"realaudio",          "RealAudio file",                  "audio/x-pn-realaudio",               "ra\0",    S::Binary, nullptr,          "\".ra\" FD", Magic(".ra\xFD")},
    {"smacker",            "Smacker video",                   "video/x-smacker",                    "smk\0",   S::Binary, nullptr,          "\"SMK2\" or \"SMK4\"", Magic("SMK2", "SMK4")},
    {"bink",               "Bink video",                      "video/x-bink",                       "bik\0bk2\0", S::Binary, nullptr,       "\"BIK\" or \"KB2\" and a revision letter", Magic("BIKb", "BIKf", "BIKg", "BIKh", "BIKi", "KB2a", "KB2d", "KB2f")},
    {"nut",                "NUT multimedia",                  "video/x-nut",                        "nut\0",   S::Binary, nullptr,          "\"nut/multimedia container\" 00", Magic("nut/multimedia container\0")},
    {"mxf",                "MXF media",                       "application/mxf",                    "mxf\0",   S::Binary, nullptr,          "a header partition pack's key 06 0E 2B 34 02 05 01 01 0D 01 02 01 01 02", Magic("\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02")},
    {"mpeg-video",         "MPEG video",                      "video/mpeg",                         "m1v\0m2v\0mpv\0", S::Binary, MpegVideo, "a sequence header 00 00 01 B3: a size, aspect 1-4, frame rate 1-8 and its marker", Magic("\0\0\x01\xB3")},
    {"sid",                "SID tune",                        "audio/prs.sid",                      "sid\0",   S::Binary, Sid,              "\"PSID\" or \"RSID\", version 1-4 and a data offset 76 or 7C", Magic("PSID", "RSID")},
    {"nsf",                "NES sound file",                  "audio/x-nsf",                        "nsf\0",   S::Binary, nullptr,          "\"NESM\" 1A", Magic("NESM\x1A")},
    {"spc",                "SNES SPC700 sound",               "audio/x-spc",                        "spc\0",   S::Binary, nullptr,          "\"SNES-SPC700 Sound File Data\"", Magic("SNES-SPC700 Sound File Data")},
    {"m3u",                "M3U playlist",                    "audio/x-mpegurl",                    "m3u\0m3u8\0", S::Binary, nullptr,      "\"#EXTM3U\" first", Magic("#EXTM3U", "\xEF\xBB\xBF#EXTM3U")},
    {"pls",                "PLS playlist",                    "audio/x-scpls",                      "pls\0",   S::Binary, nullptr,          "\"[playlist]\" first", Magic("[playlist]")},
    {"webvtt",             "WebVTT subtitles",                "text/vtt",                           "vtt\0",   S::Binary, nullptr,          "\"WEBVTT\" first (after a byte order mark)", Magic("WEBVTT", "\xEF\xBB\xBFWEBVTT")},
    {"ass",                "SubStation Alpha subtitles",      "text/x-ssa",                         "ass\0ssa\0", S::Binary, nullptr,       "\"[Script Info]\" first (after a byte order mark)", Magic("[Script Info]", "\xEF\xBB\xBF[Script Info]")},
};
// clang-format on

}  // namespace

extern const FormatGroup kMediaFormats = GroupOf<kRows>();

}  // namespace orv
