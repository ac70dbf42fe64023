// SPDX-License-Identifier: MIT
// Audio and video: the magic numbers, and the structures that must hold
// beyond them (frames in a row, sync bytes, a page's CRC).
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// An Ogg page that begins a stream, holding one packet, with its CRC (or a
// wrong one).
Bytes OggPage(const Bytes &packet, uint8_t version = 0, bool goodCrc = true) {
    Build b;
    // The flag 0x02 marks the first page of a stream. The last of the three words is the CRC
    // field, at offset 22: it has to be zero while the CRC is computed and is filled in
    // afterwards.
    b.text("OggS").byte(version).byte(0x02).fill(8, 0).le32(0x1234).le32(0).le32(0);
    // One segment, whose single lacing value is the packet's length. The packet must stay below
    // 255 bytes, because a lacing value of 255 says that the packet goes on in another segment.
    b.byte(1).byte(static_cast<uint32_t>(packet.size())).bytes(packet);
    uint32_t crc = 0;
    // Ogg's CRC-32 takes the highest bit first, starts at 0 and has no final inversion, so the
    // common reflected CRC-32 would give another value. It runs over the header and the packet
    // after the version is written; the version 1 page thus carries a matching CRC and differs
    // from a good page only in what it declares.
    for (uint8_t byte : b.b) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    // Flipping one bit after the sum is done spoils the CRC field and leaves the rest of the page
    // as in the good case.
    if (!goodCrc) crc ^= 1;
    // The CRC is stored with its lowest byte first, at offsets 22 to 25.
    for (int i = 0; i < 4; ++i) b.b[22 + i] = static_cast<uint8_t>(crc >> 8 * i);
    // These zeros come after the page and are not part of its CRC, so they must be added last.
    return b.fill(100, 0);
}

// `count` frames of `length` bytes, each starting with `header`.
Build Frames(uint32_t header, size_t length, int count, Build b = {}) {
    // The length counts the four header bytes and must be at least 4, or the unsigned subtraction
    // wraps. Bytes passed in b come first, which is how a tag is put before the frames.
    for (int i = 0; i < count; ++i) b.be32(header).fill(length - 4, 0);
    return b;
}

// ADTS: MPEG-4, no CRC, AAC LC, the sampling rate index, 2 channels.
Build Adts(size_t length, int sampling, Build b = {}) {
    // 0x40 is the AAC LC profile and 0x80 holds the low bits of the channel count. The frame
    // length is 13 bits spread over three bytes: its top two here, then eight, then three. It
    // includes the 7-byte header, so it must lie between 7 and 8191. For 200 at index 4 the bytes
    // are FF F1 50 80 19 1F FC.
    b.byte(0xFF).byte(0xF1).byte(0x40 | sampling << 2).byte(0x80 | (length >> 11 & 3));
    return b.byte(length >> 3 & 0xFF).byte((length & 7) << 5 | 0x1F).byte(0xFC).fill(length - 7, 0);
}

// The box is always 24 bytes: length, type, major brand, minor version and two compatible brands.
// As isom is always among the compatible ones, the abcd case also shows that it does not make up
// for an unknown major brand.
Bytes Ftyp(const char *major) {
    return Build{}.be32(24).text("ftyp").text(major).be32(0).text(major).text("isom").fill(64, 0);
}

// A Matroska-style EBML header with the given document type, then the start of a segment. The body
// is built first, because its size has to be written ahead of it.
Bytes Ebml(const char *docType) {
    const std::string type = docType;
    Build body;
    body.be16(0x4286).byte(0x81).byte(1).be16(0x42F7).byte(0x81).byte(1).be16(0x42F2).byte(0x81).byte(4);
    // Sizes are EBML variable-length numbers in their one-byte form, 0x80 plus the value, so both
    // the name and the whole body must stay below 127 bytes. For matroska the body is 12 + 11 + 4
    // = 27 bytes, and its size byte is 0x9B.
    body.be16(0x4282).byte(0x80 | static_cast<uint32_t>(type.size())).text(type).be16(0x4287).byte(0x81).byte(4);
    return Build{}
        .be32(0x1A45DFA3)
        .byte(0x80 | static_cast<uint32_t>(body.b.size()))
        .bytes(body.b)
        .be32(0x18538067)
        .fill(40, 0);
}

// Null packets of an MPEG transport stream. A step of 192 puts a four-byte word before each
// packet, as M2TS does; other steps give plain packets of 188. brokenAt counts packets from 0 and
// spoils the sync byte of that one, while -1 spoils none: 4 at a step of 188 changes byte 752.
Bytes Transport(int packets, int step, int brokenAt = -1) {
    Build b;
    for (int i = 0; i < packets; ++i) {
        if (step == 192) b.be32(0x00001000 + i);
        b.byte(i == brokenAt ? 0x48 : 0x47).byte(0x1F).byte(0xFF).byte(0x10).fill(184, 0xFF);
    }
    return b;
}

TEST(MediaFormats, EachFormatAndItsNearMisses) {
    // Uncompressed mono audio with 16 bits a sample: the block is 2 bytes, and 8000 blocks a
    // second make the 16000 bytes a second.
    const Bytes fmt = Build{}.text("fmt ").le32(16).le16(1).le16(1).le32(8000).le32(16000).le16(2).le16(16);
    const uint32_t mp3 = 0xFFFB9000;  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes
    // The frame lengths follow from the headers: 144 * 128000 / 44100 is 417 rounded down, and
    // layer II at 192 kbit/s and 48 kHz gives 576. An ID3v2 size has seven bits a byte, so 0x1738
    // is 23 * 128 + 56 = 3000, just the filler before the first frame. In the FLAC word the
    // sampling rate sits above bit 12, the channels less one at bit 9 and the bits a sample less
    // one at bit 4: two channels of 16 bits. A nested Adts call supplies the earlier frame.
    std::vector<orvtest::cases::FormatCase> cases = {
        {"wave", Build{}.text("RIFF").le32(100).text("WAVE").bytes(fmt).text("data").le32(8).fill(8, 0), "wav"},
        {"rf64", Build{}.text("RF64").le32(0xFFFFFFFF).text("WAVEds64").le32(28).fill(28, 0), "wav",
         "RF64 WAVE audio"},
        {"wave, first chunk not printable", Build{}.text("RIFF").le32(100).text("WAVE").le32(0).fill(40, 0),
         "data"},
        {"avi", Build{}.text("RIFF").le32(100).text("AVI LIST").le32(80).text("hdrlavih").fill(80, 0), "avi"},
        {"aiff", Build{}.text("FORM").be32(46).text("AIFFCOMM").be32(18).be16(1).fill(36, 0), "aiff"},
        {"aifc", Build{}.text("FORM").be32(46).text("AIFCFVER").be32(4).be32(0xA2805140).fill(36, 0), "aiff",
         "AIFF-C audio"},
        {"midi", Build{}.text("MThd").be32(6).be16(1).be16(2).be16(480).text("MTrk").be32(4).be32(0x00FF2F00),
         "midi"},
        {"midi, format 0 with two tracks", Build{}.text("MThd").be32(6).be16(0).be16(2).be16(480).fill(8, 0),
         "data"},
        {"flac",
         Build{}
             .text("fLaC")
             .byte(0x80)
             .be24(34)
             .be16(4096)
             .be16(4096)
             .be24(0)
             .be24(0)
             .be32(44100u << 12 | 1u << 9 | 15u << 4)
             .be32(0)
             .fill(16, 0),
         "flac"},
        {"flac, STREAMINFO of 33 bytes",
         Build{}.text("fLaC").byte(0x80).be24(33).be16(4096).be16(4096).fill(29, 0), "data"},
        {"ogg vorbis", OggPage(Build{}.lit("\x01vorbis").fill(23, 1)), "ogg-vorbis"},
        {"ogg opus", OggPage(Build{}.text("OpusHead").byte(1).byte(2).fill(9, 0)), "opus"},
        {"ogg theora", OggPage(Build{}.lit("\x80theora").fill(35, 3)), "ogg-theora"},
        {"ogg flac", OggPage(Build{}.lit("\x7F").text("FLAC").fill(30, 0)), "ogg", "Ogg FLAC audio"},
        {"ogg, another stream", OggPage(Build{}.text("fishead").fill(30, 0)), "ogg"},
        {"ogg, a broken CRC", OggPage(Build{}.lit("\x01vorbis").fill(23, 1), 0, false), "data"},
        {"ogg, version 1", OggPage(Build{}.lit("\x01vorbis").fill(23, 1), 1), "data"},
        {"mp3, two frames", Frames(mp3, 417, 2), "mp3"},
        {"mp3, one frame only", Frames(mp3, 417, 1), "data"},
        {"mp3, the second frame one byte late", Frames(mp3, 418, 2), "data"},
        {"mpeg audio layer II", Frames(0xFFFDA400, 576, 3), "mp3", "MPEG audio, layer II"},
        {"mp3 after an ID3v2 tag beyond the header",
         Frames(mp3, 417, 2, Build{}.text("ID3").byte(3).byte(0).byte(0).be32(0x00001738).fill(3000, 0)), "mp3"},
        {"ID3v2 tag, then no frame",
         Build{}.text("ID3").byte(3).byte(0).byte(0).be32(0x00000100).fill(128, 0).be32(0x12345678).fill(600, 0),
         "data"},
        {"adts", Adts(200, 4, Adts(200, 4)), "aac"},
        {"adts, one frame only", Adts(200, 4), "data"},
        {"adts, the second at another rate", Adts(200, 3, Adts(200, 4)), "data"},
        {"mp4", Ftyp("isom"), "mp4"},
        {"m4v", Ftyp("M4V "), "mp4", "MPEG-4 video (M4V)"},
        {"m4a", Ftyp("M4A "), "m4a"},
        {"mov", Ftyp("qt  "), "mov"},
        {"3gp", Ftyp("3gp5"), "3gp"},
        {"3g2", Ftyp("3g2a"), "3g2"},
        {"ftyp of an unknown brand", Ftyp("abcd"), "data"},
        {"matroska", Ebml("matroska"), "mkv"},
        {"webm", Ebml("webm"), "webm"},
        {"ebml of another doctype", Ebml("matrosky"), "data"},
        {"flv", Build{}.text("FLV").byte(1).byte(5).be32(9).be32(0).fill(40, 0), "flv"},
        {"flv, reserved flags", Build{}.text("FLV").byte(1).byte(0x0D).be32(9).be32(0).fill(40, 0), "data"},
        {"mpeg-2 program stream",
         Build{}
             .be32(0x000001BA)
             .byte(0x44)
             .byte(0)
             .byte(4)
             .byte(0)
             .byte(4)
             .byte(1)
             .byte(1)
             .byte(0x89)
             .byte(0xC3)
             .byte(0xF8)
             .be32(0x000001BB)
             .fill(40, 0),
         "mpeg-ps"},
        {"mpeg-1 system stream",
         Build{}
             .be32(0x000001BA)
             .byte(0x21)
             .byte(0)
             .byte(1)
             .byte(0)
             .byte(1)
             .byte(0x80)
             .byte(0)
             .byte(1)
             .be32(0x000001BB)
             .fill(40, 0),
         "mpeg-ps", "MPEG-1 system stream"},
        {"pack start code, no markers", Build{}.be32(0x000001BA).fill(40, 0), "data"},
        {"transport stream", Transport(12, 188), "mpeg-ts"},
        {"transport stream of 3 packets", Transport(3, 188), "mpeg-ts"},
        {"transport stream of 2 packets", Transport(2, 188), "data"},
        {"transport stream, sync broken", Transport(12, 188, 4), "data"},
        {"m2ts", Transport(12, 192), "mpeg-ts", "MPEG transport stream, 192-byte packets"},
        {"asf",
         Build{}
             .be32(0x3026B275)
             .be32(0x8E66CF11)
             .be32(0xA6D900AA)
             .be32(0x0062CE6C)
             .le32(5000)
             .le32(0)
             .le32(6)
             .fill(40, 0),
         "asf"},
        {"sun audio", Build{}.text(".snd").be32(24).be32(8).be32(3).be32(8000).be32(1).fill(8, 0), "au"},
        {"sun audio, encoding 0", Build{}.text(".snd").be32(24).be32(8).be32(0).be32(8000).be32(1).fill(8, 0),
         "data"},
    };
    orvtest::cases::CheckCases(cases);
}

// Lossless and tracker audio, video containers and playlists: each header,
// its variants and near misses.
TEST(MediaFormats, MoreAudioVideoAndPlaylists) {
    Bytes mod = Build{}.text("song").to(20, 0);
    // Each of the 31 sample records is 30 bytes: a name of 22, the length, the fine tune, the
    // volume and two loop words. The padding counts from the start of the whole file, hence the 20
    // bytes of title and the earlier records in its sum; the second name ends at 72.
    for (int s = 0; s < 31; ++s)
        mod = Build{mod}
                  .text("sample")
                  .to(20 + 30 * size_t(s) + 22, 0)
                  .be16(100)
                  .byte(0)
                  .byte(64)
                  .be16(0)
                  .be16(1)
                  .b;
    // The records end at 20 + 31 * 30 = 950. The song's order table takes up the space to 1080,
    // where the M.K. tag must stand.
    mod = Build{mod}.to(1080, 0).text("M.K.").to(1200, 0);
    Bytes loudMod = mod;
    // The first record's volume is 25 bytes into it, at offset 45. The highest volume is 64, so 65
    // is the smallest value out of range.
    loudMod[20 + 25] = 65;
    // The VOC check word is the inverted version plus 0x1234, cut to 16 bits: 0x1129 for 0x010A.
    const uint16_t version = 0x010A;
    // Near misses sit close to a bound or in one field. MPEG video packs the aspect into the high
    // half of the byte that also holds the frame rate, so 0x13 becomes 0x03 to clear the aspect
    // alone. The VOC data offset of 26 is 20 bytes of text and three words.
    orvtest::cases::CheckCases({
        {"monkey's audio", Build{}.text("MAC ").le16(3990).to(100, 0), "ape"},
        {"monkey's audio 2.0", Build{}.text("MAC ").le16(2000).to(100, 0), "data"},
        {"wavpack", Build{}.text("wvpk").le32(1000).le16(0x410).to(100, 0), "wavpack"},
        {"wavpack, version 0x500", Build{}.text("wvpk").le32(1000).le16(0x500).to(100, 0), "data"},
        {"caf", Build{}.text("caff").be16(1).be16(0).text("desc").to(100, 0), "caf"},
        {"caf version 2", Build{}.text("caff").be16(2).be16(0).to(100, 0), "data"},
        {"voc",
         Build{}
             .text("Creative Voice File\x1A")
             .le16(26)
             .le16(version)
             .le16(static_cast<uint16_t>(~version + 0x1234))
             .to(100, 0),
         "voc"},
        {"voc, its check word off",
         Build{}.text("Creative Voice File\x1A").le16(26).le16(version).le16(1).to(100, 0), "data"},
        {"8svx", Build{}.text("FORM").be32(100).text("8SVXVHDR").to(108, 0), "8svx"},
        {"16sv", Build{}.text("FORM").be32(100).text("16SVVHDR").to(108, 0), "8svx"},
        {"rmid", Build{}.text("RIFF").be32(100).text("RMIDdata").to(108, 0), "rmid"},
        {"mod", mod, "mod"},
        {"mod, a sample volume of 65", loudMod, "data"},
        {"s3m", Build{}.text("song").to(28, 0).byte(0x1A).byte(16).to(44, 0).text("SCRM").to(200, 0), "s3m"},
        {"s3m, module type 17",
         Build{}.text("song").to(28, 0).byte(0x1A).byte(17).to(44, 0).text("SCRM").to(200, 0), "data"},
        {"xm", Build{}.text("Extended Module: song").to(37, ' ').byte(0x1A).text("FastTracker v2.00").to(80, 0),
         "xm"},
        {"impulse tracker", Build{}.text("IMPMsong").to(32, 0).le16(10).le16(2).le16(3).to(200, 0), "it"},
        {"impulse tracker, 300 orders", Build{}.text("IMPMsong").to(32, 0).le16(300).to(200, 0), "data"},
        {"ivf", Build{}.text("DKIF").le16(0).le16(32).text("VP80").to(64, 0), "ivf"},
        {"ivf, header of 40", Build{}.text("DKIF").le16(0).le16(40).text("VP80").to(64, 0), "data"},
        {"realmedia", Build{}.text(".RMF").be32(18).be16(0).to(64, 0), "realmedia"},
        {"realmedia, version 5", Build{}.text(".RMF").be32(18).be16(5).to(64, 0), "data"},
        {"mpeg video",
         Build{}
             .be32(0x1B3)
             .byte(0x16)
             .byte(0x00)
             .byte(0xF0)
             .byte(0x13)
             .byte(0xFF)
             .byte(0xFF)
             .byte(0xE0)
             .byte(0x18)
             .to(64, 0),
         "mpeg-video"},
        {"mpeg video, aspect 0",
         Build{}.be32(0x1B3).byte(0x16).byte(0x00).byte(0xF0).byte(0x03).byte(0xFF).byte(0xFF).byte(0xE0).to(64,
                                                                                                             0),
         "data"},
        {"psid", Build{}.text("PSID").be16(2).be16(0x7C).to(200, 0), "sid"},
        {"psid, version 5", Build{}.text("PSID").be16(5).be16(0x7C).to(200, 0), "data"},
    });
}

}  // namespace
