// SPDX-License-Identifier: MIT
// Images beyond the built-in list: one fixture a format, and the near
// misses that share its first bytes.
#include <gtest/gtest.h>

#include "detect/formats/described_cases.h"

namespace {

using orvtest::Bytes;
using orvtest::cases::Build;

// An ISO base media ftyp box with these brands, then filler.
Bytes Ftyp(const char *major, std::initializer_list<const char *> compatible, uint32_t size = 0) {
    Build b;
    // A size of 0 asks for the true box length: 16 bytes for the length, the type, the major brand
    // and the minor version, then 4 for each compatible brand, so {"mif1", "miaf"} gives 24. Each
    // brand must therefore have four characters. Another size is written as given, which is how
    // the near misses are made: 22 leaves no whole number of brands, and 1020 runs past the 84
    // bytes that one compatible brand yields.
    b.be32(size != 0 ? size : 16 + 4 * static_cast<uint32_t>(compatible.size())).text("ftyp").text(major).be32(0);
    for (const char *c : compatible) b.text(c);
    return b.fill(64, 0x11);
}

// A JPEG 2000 signature box with an ftyp box behind it. The brand goes in twice, as the major and
// as the only compatible one, so that the abcd case leaves no known brand to be found.
Bytes Jp2(const char *brand) {
    // 12 covers a length, a type and the four signature bytes; 20 covers a length, a type, the
    // major brand, a zero minor version and one compatible brand. The 20 holds only while the
    // brand has four characters.
    return Build{}
        .be32(12)
        .text("jP  ")
        .lit("\r\n\x87\n")
        .be32(20)
        .text("ftyp")
        .text(brand)
        .be32(0)
        .text(brand)
        .fill(64, 0x11);
}

// An X Window dump header of 100 bytes, 70x46 at depth 24.
Build XwdHeader(uint32_t visualClass, uint32_t version = 7) {
    Build b;
    // Fourteen big-endian words take 56 bytes: the header length of 100 comes first, version at
    // offset 4 and visualClass last, at offset 52. The zeros after them cover the 44 bytes that
    // the stated length still needs and run on past it.
    for (uint32_t v : {100u, version, 2u, 24u, 70u, 46u, 0u, 1u, 32u, 1u, 32u, 24u, 280u, visualClass}) b.be32(v);
    return b.fill(100, 0).fill(160, 0x40);
}

// One FITS header card, which the text must fit: 80 columns, padded with spaces. It returns a
// Build and not Bytes so that a case can append a second card and pad the whole to a block of 2880
// bytes, which is 36 cards.
Build Card(const std::string &text) { return Build{}.text(text).to(80, ' '); }

// A case is a name, the bytes, the expected format id and, in some, the expected description,
// which tells variants of one id apart. What a near miss should be called depends on its remaining
// bytes: data where they are binary, text where they are readable, as with the FITS card whose T
// stands one column late.
TEST(ImageFormats, EachFormatAndItsNearMisses) {
    // Where a case turns on a length or an offset, the numbers follow from the layout. An icns
    // entry of 24 is 8 bytes of header and 16 of filler, and the file's own 8 make it 32. A J2K
    // SIZ length is 38 plus 3 for each component, 47 for three; the near miss says 44 but still
    // counts three. A cursor's directory ends at 6 + 16 = 22, where its 40 image bytes begin, so a
    // length of 4000 leaves the source. BigTIFF's 64-bit offset is two words, the low one first
    // only in the little-endian case.
    std::vector<orvtest::cases::FormatCase> cases = {
        {"webp lossy", Build{}.text("RIFF").le32(60).text("WEBPVP8 ").le32(40).fill(48, 0x9D), "webp"},
        {"webp lossless", Build{}.text("RIFF").le32(60).text("WEBPVP8L").le32(40).fill(48, 0x9D), "webp",
         "WebP image, lossless"},
        {"RIFF WEBP with another chunk", Build{}.text("RIFF").le32(60).text("WEBPABCD").le32(40).fill(48, 0x9D),
         "data"},
        {"avif", Ftyp("avif", {"mif1", "miaf"}), "avif"},
        {"avif after mif1", Ftyp("mif1", {"miaf", "avif"}), "avif"},
        {"avif sequence", Ftyp("avis", {"msf1", "avis"}), "avif", "AVIF image sequence"},
        {"heic", Ftyp("heic", {"mif1", "heic"}), "heic"},
        {"heic after mif1", Ftyp("mif1", {"heic"}), "heic"},
        {"heif", Ftyp("mif1", {"miaf"}), "heif"},
        {"heif sequence", Ftyp("msf1", {"iso8"}), "heif-sequence"},
        {"heic sequence", Ftyp("msf1", {"hevc"}), "heic-sequence"},
        {"ftyp of an odd size", Ftyp("avif", {"mif1"}, 22), "data"},
        {"ftyp longer than the source", Ftyp("avif", {"mif1"}, 1020), "data"},
        {"xwd of visual class 5", XwdHeader(5), "xwd"},
        {"xwd version 6", XwdHeader(5, 6), "data"},
        {"jpeg xl codestream", Build{}.byte(0xFF).byte(0x0A).fill(40, 0x5A), "jxl"},
        {"jpeg xl container", Build{}.be32(12).text("JXL ").lit("\r\n\x87\n").fill(40, 0), "jxl",
         "JPEG XL image, container"},
        {"jp2", Jp2("jp2 "), "jp2"},
        {"jpx", Jp2("jpx "), "jpx"},
        {"jpm", Jp2("jpm "), "jpm"},
        {"mj2", Jp2("mjp2"), "mj2"},
        {"jp2 signature, other brand", Jp2("abcd"), "data"},
        {"j2k, 3 components",
         Build{}.be32(0xFF4FFF51).be16(38 + 9).be16(0).fill(32, 0).be16(3).fill(9, 1).fill(20, 0x90), "j2k"},
        {"j2k, SIZ length wrong", Build{}.be32(0xFF4FFF51).be16(38 + 6).be16(0).fill(32, 0).be16(3).fill(29, 1),
         "data"},
        {"qoi", Build{}.text("qoif").be32(70).be32(46).byte(4).byte(0).fill(40, 0x55), "qoi"},
        {"qoi, 5 channels", Build{}.text("qoif").be32(70).be32(46).byte(5).byte(0).fill(40, 0x55), "data"},
        {"qoi, zero height", Build{}.text("qoif").be32(70).be32(0).byte(3).byte(1).fill(40, 0x55), "data"},
        {"icns", Build{}.text("icns").be32(32).text("is32").be32(24).fill(16, 0x80), "icns"},
        {"icns longer than the source", Build{}.text("icns").be32(4096).text("is32").be32(24).fill(16, 0x80),
         "data"},
        {"openexr", Build{}.be32(0x762F3101).byte(2).fill(3, 0).fill(40, 0x01), "exr"},
        {"openexr, version 3", Build{}.be32(0x762F3101).byte(3).fill(3, 0).fill(40, 0x01), "data"},
        {"dds", Build{}.text("DDS ").le32(124).le32(0x1007).le32(32).le32(32).to(76).le32(32).to(128), "dds"},
        {"dds, header size 100", Build{}.text("DDS ").le32(100).le32(0x1007).to(76).le32(32).to(128), "data"},
        {"ktx", Build{}.byte(0xAB).text("KTX 11").byte(0xBB).lit("\r\n\x1A\n").le32(0x04030201).fill(52, 0),
         "ktx"},
        {"ktx2", Build{}.byte(0xAB).text("KTX 20").byte(0xBB).lit("\r\n\x1A\n").fill(68, 0), "ktx2"},
        {"pbm raw, a comment", Build{}.text("P4\n# made here\n8 2\n").byte(0xA5).byte(0x00), "pbm"},
        {"pbm plain", Build{}.text("P1\n2 2\n0 1\n1 0\n"), "pbm", "PBM image, plain"},
        {"pgm raw", Build{}.text("P5 3 1 255\n").byte(0).byte(0x80).byte(0xFF), "pgm"},
        {"pgm plain", Build{}.text("P2\n2 1\n15\n0 15\n"), "pgm", "PGM image, plain"},
        {"ppm raw", Build{}.text("P6\n1 1\n255\n").byte(0xFF).byte(0).byte(0x10), "ppm"},
        {"ppm without its largest value", Build{}.text("P6\n1 1\n").byte(0xFF).byte(0).byte(0x10), "data"},
        {"pam", Build{}.text("P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n").fill(6, 0x80),
         "pam"},
        {"P7 332 thumbnail", Build{}.text("P7 332\n#XVVERSION:Version 2.28\n#END_OF_COMMENTS\n2 1 255\n"),
         "text"},
        {"pam without HEIGHT", Build{}.text("P7\nWIDTH 2\nDEPTH 3\nENDHDR\n").fill(6, 0x01), "data"},
        {"P8 magic", Build{}.text("P8\n2 2\n255\n"), "text"},
        {"fits",
         Card("SIMPLE  =                    T / conforms")
             .bytes(Card("BITPIX  =                    8").b)
             .to(2880, ' '),
         "fits"},
        {"fits, T in column 31", Card("SIMPLE  =                     T").to(2880, ' '), "text"},
        {"mng", Build{}.byte(0x8A).text("MNG\r\n").byte(0x1A).byte('\n').be32(28).text("MHDR").fill(40, 0),
         "mng"},
        {"jng", Build{}.byte(0x8B).text("JNG\r\n").byte(0x1A).byte('\n').be32(16).text("JHDR").fill(40, 0),
         "jng"},
        {"mng signature, another chunk",
         Build{}.byte(0x8A).text("MNG\r\n").byte(0x1A).byte('\n').be32(13).text("IHDR").fill(40, 0), "data"},
        {"radiance", Build{}.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 2\n").fill(16, 0x80).byte(0),
         "radiance-hdr"},
        {"radiance, another program", Build{}.text("#?RADIANCEX\n").fill(16, 0x02), "data"},
        {"miff", Build{}.text("id=ImageMagick  version=1.0\nclass=DirectClass\n:\x1A").fill(16, 0), "miff"},
        {"ilbm", Build{}.text("FORM").be32(60).text("ILBMBMHD").be32(20).be16(70).be16(46).fill(40, 0), "ilbm"},
        {"iff pbm", Build{}.text("FORM").be32(60).text("PBM BMHD").be32(20).be16(70).be16(46).fill(40, 0), "ilbm",
         "IFF PBM image"},
        {"iff 8svx", Build{}.text("FORM").be32(60).text("8SVXVHDR").be32(20).fill(44, 0), "8svx"},
        {"dcx, its first page beyond the header",
         Build{}.le32(0x3ADE68B1).le32(4100).le32(0).to(4100, 0).byte(0x0A).byte(5).byte(1).fill(60, 0), "dcx"},
        {"dcx, no PCX page where it points", Build{}.le32(0x3ADE68B1).le32(4100).le32(0).to(4100, 0).fill(60, 0),
         "data"},
        {"cursor",
         Build{}.le16(0).le16(2).le16(1).byte(32).byte(32).byte(0).byte(0).le16(3).le16(3).le32(40).le32(22).fill(
             40, 0x01),
         "cur"},
        {"cursor, its image outside",
         Build{}
             .le16(0)
             .le16(2)
             .le16(1)
             .byte(32)
             .byte(32)
             .byte(0)
             .byte(0)
             .le16(3)
             .le16(3)
             .le32(4000)
             .le32(22)
             .fill(40, 0x01),
         "data"},
        {"bigtiff little-endian", Build{}.text("II").le16(43).le16(8).le16(0).le32(16).le32(0).fill(40, 0x01),
         "bigtiff"},
        {"bigtiff big-endian", Build{}.text("MM").be16(43).be16(8).be16(0).be32(0).be32(16).fill(40, 0x01),
         "bigtiff"},
        {"svg after a prolog",
         Build{}.text("<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\">\n"
                      "<!-- drawn -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\"/>\n"),
         "svg"},
        {"svg alone", Build{}.text("<svg width=\"4\" height=\"4\"></svg>\n"), "svg"},
        {"svg after an internal subset",
         Build{}.text("<!DOCTYPE svg [ <!ENTITY a \"b>c\"> ]>\n<svg:svg xmlns:svg=\"x\"/>\n"), "svg"},
        {"svgx element", Build{}.text("<svgx width=\"4\"/>\n"), "text"},
        {"svg after other text", Build{}.text("hello <svg/>\n"), "text"},
    };
    orvtest::cases::CheckCases(cases);
}

// GIMP's files, cursors, colour profiles and the other images of this
// table: each header, its variants and near misses.
TEST(ImageFormats, GimpCursorsProfilesAndOthers) {
    // Brushes and patterns are built alike, and the cases vary the magic, the version and the
    // bytes a pixel. Version 2 is good with GIMP but a near miss with GPAT.
    auto gimp = [](const char *magic, uint32_t version, uint32_t bytes) {
        // The first word states a header of 30 bytes: seven four-byte values make 28, and the name
        // x with its closing zero adds 2. A longer name needs a larger number there.
        return Build{}
            .be32(30)
            .be32(version)
            .be32(16)
            .be32(16)
            .be32(bytes)
            .text(magic)
            .be32(0)
            .text("x")
            .byte(0)
            .to(300, 0x11);
    };
    auto icc = [](const char *cls, uint8_t major) {
        // The fields must add up to offset 36, where the signature acsp belongs: 12 bytes before
        // the class, 4 for it, 8 for the colour spaces and 12 for the date. The stated size of
        // 3144 is beyond the 300 bytes built, and the format is still expected, unlike an icns
        // file longer than its source.
        return Build{}
            .be32(3144)
            .text("lcms")
            .byte(major)
            .byte(0x40)
            .fill(2)
            .text(cls)
            .text("RGB XYZ ")
            .fill(12)
            .text("acsp")
            .to(300, 0);
    };
    auto flic = [](uint16_t magic, uint16_t depth) {
        // The first word repeats the total that the padding reaches, so the two 300s belong
        // together. The depth lands at offset 12, behind the size, the magic, the frame count and
        // the two dimensions.
        return Build{}.le32(300).le16(magic).le16(10).le16(320).le16(200).le16(depth).to(300, 0);
    };
    // The animated cursor's 200 is its 208 bytes less the 8 of the RIFF header. Softimage's tag
    // sits at offset 88, and PICS differs from it in one letter. The line #FIGURE begins like #FIG
    // but has no version after it, so it stays text.
    orvtest::cases::CheckCases({
        {"xcf, file version", Build{}.lit("gimp xcf file\0").be32(64).to(300, 0), "xcf"},
        {"xcf v011", Build{}.lit("gimp xcf v011\0").be32(64).to(300, 0), "xcf"},
        {"xcf, version not digits", Build{}.lit("gimp xcf vabc\0").to(300, 0), "data"},
        {"gimp brush v2", gimp("GIMP", 2, 1), "gimp-brush"},
        {"gimp brush, colour", gimp("GIMP", 3, 4), "gimp-brush"},
        {"gimp brush, 5 bytes a pixel", gimp("GIMP", 2, 5), "data"},
        {"gimp pattern", gimp("GPAT", 1, 3), "gimp-pattern"},
        {"gimp pattern version 2", gimp("GPAT", 2, 3), "data"},
        {"xcursor", Build{}.text("Xcur").le32(16).le32(0x10000).le32(2).to(200, 0), "xcursor"},
        {"xcursor, no entries", Build{}.text("Xcur").le32(16).le32(0x10000).le32(0).to(200, 0), "data"},
        {"animated cursor", Build{}.text("RIFF").le32(200).text("ACONanih").to(208, 0), "ani"},
        {"icc display profile", icc("mntr", 4), "icc"},
        {"icc printer profile v2", icc("prtr", 2), "icc"},
        {"icc, an unknown class", icc("abcd", 4), "data"},
        {"icc version 9", icc("mntr", 9), "data"},
        {"pfm colour", Build{}.text("PF\n640 480\n-1.0\n").to(100, 0x3F), "pfm"},
        {"pfm grey", Build{}.text("Pf\n2 2\n1.0\n").to(100, 0x3F), "pfm"},
        {"fli", flic(0xAF11, 8), "fli"},
        {"flc", flic(0xAF12, 8), "fli", "FLC animation"},
        {"fli of depth 16", flic(0xAF11, 16), "data"},
        {"softimage", Build{}.be32(0x5380F634).to(88, 0).text("PICT").to(200, 0), "softimage-pic"},
        {"softimage without its tag", Build{}.be32(0x5380F634).to(88, 0).text("PICS").to(200, 0), "data"},
        {"xfig", Build{}.text("#FIG 3.2  Produced by xfig version 3.2.8\nLandscape\n"), "xfig"},
        {"xfig, no version", Build{}.text("#FIGURE 1\n"), "text"},
    });
}

}  // namespace
