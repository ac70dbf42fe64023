// SPDX-License-Identifier: MIT
// Writes the fuzzers' starting inputs built in code (small fixtures of the families the
// detectors know) into a folder: orvtype_fuzz_seeds FOLDER.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/compound_builder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies by the string's length, so high bytes pass unchanged. A literal becomes a std::string
// first and ends at its first zero byte, so zeros have to come from a Bytes part joined on with
// Cat.
Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Shifts give lowest byte first whatever the host's byte order: Le32(70) is 46 00 00 00 in hex.
Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

// Nothing is put between the parts, so a field's offset is the sum of the sizes before it; the
// offsets written inside the seeds rely on that.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The name becomes a file name in the output folder, so a repeated name would overwrite the
// earlier seed. The pointer is not owned and has to outlive the seed, as a string literal does.
struct Seed {
    const char *name;
    Bytes bytes;
};

std::vector<Seed> Seeds() {
    std::vector<Seed> s;
    // One bit per pixel, 8 by 2: each row pads to 4 bytes, hence image size 8. The pixel offset 62
    // is 14 + 40 + 8 (file header, info header, palette), and 70 is 62 + 8. Keep this seed first,
    // because the steered one at the end copies s[0].
    s.push_back({"bitmap", Cat({Text("BM"),
                                Le32(70),
                                Le32(0),
                                Le32(62),
                                Le32(40),
                                Le32(8),
                                Le32(2),
                                {1, 0, 1, 0},
                                Le32(0),
                                Le32(8),
                                Bytes(24, 0)})});
    s.push_back({"gif", Text("GIF89a\x08\x00\x02\x00\x80\x00\x00")});
    s.push_back({"png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'}});
    s.push_back({"jpeg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}});
    s.push_back({"tiff", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}});
    s.push_back({"postscript", Text("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\nshowpage\n")});
    s.push_back({"eps", Text("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n")});
    // The PostScript offset 30 is the 4 magic bytes, six 32-bit fields and the 2 bytes of 0xFF; it
    // changes if a part before the text does.
    s.push_back({"eps_dos", Cat({Bytes{0xC5, 0xD0, 0xD3, 0xC6}, Le32(30), Le32(10), Le32(0), Le32(0), Le32(0),
                                 Le32(0), Bytes{0xFF, 0xFF}, Text("%!PS-Adobe-3.0 EPSF-3.0\n")})});
    s.push_back({"pdf", Text("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n")});
    s.push_back({"dxf", Text("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nEOF\n")});
    s.push_back({"dxf_binary", Cat({Text("AutoCAD Binary DXF\r\n\x1A"),
                                    Bytes{0, 0, 0, 'S', 'E', 'C', 'T', 'I', 'O', 'N', 0}})});
    s.push_back({"dwg", Text("AC1014\0\0\0\0\0\0\0\0\0\0\0\0")});
    s.push_back({"dwf", Text("(DWF V00.55)(Version 00.55)")});
    // IGES lines are 80 columns with the section letter in column 73, hence 72 spaces and then 8
    // characters.
    s.push_back({"iges", Text(std::string(72, ' ') + "S      1\n" + std::string(72, ' ') + "G      1\n")});
    s.push_back({"slide", Cat({Text("AutoCAD Slide\r\n\x1A"), Bytes{0x56, 0, 2, 0, 0xFF, 0x01, 0xC8, 0x00}})});
    s.push_back({"autoshade", Text("AUTOSHADE RENDERING SLIDE\r\n\x1A")});
    s.push_back({"hpgl", Text("IN;SP1;PU0,0;PD100,100;PU;SP0;")});
    s.push_back({"hpgl_esc", Text("\x1B.(;\x1B.I81;;17:IN;DF;SP1;PA0,0;")});
    s.push_back({"cgm_text", Text("BEGMF 'x';\nmfversion 1;\nENDMF;\n")});
    // Each command opens with a big-endian word of 4 class bits, 7 element bits and 5 length bits:
    // 0x1022 is class 1, element 1, with 2 parameter bytes.
    s.push_back({"cgm_binary", Bytes{0x00, 0x22, 0, 'x', 0x10, 0x22, 0, 1}});
    s.push_back({"nivra_meta", Text("{Nivra Binary Meta File}\n")});
    s.push_back({"wmf_placeable", Cat({Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x10,
                                             0,    0x10, 0,    0x60, 0, 0, 0, 0, 0, 0, 0},
                                       Bytes{1, 0, 9, 0, 0, 3, 0x20, 0, 0, 0, 1, 0, 0x10, 0, 0, 0, 0, 0}})});
    // The 32 zeros put the signature at offset 40 (4 + 4 + 32), and the last 60 bring the record
    // to the 108 bytes it states.
    s.push_back({"emf", Cat({Le32(1), Le32(108), Bytes(32, 0), Text(" EMF"), Le32(0x10000), Bytes(60, 0)})});
    s.push_back({"xbm", Text("#define x_width 8\n#define x_height 2\nstatic char x_bits[] = {0x00, 0xff};\n")});
    s.push_back({"xpm", Text("/* XPM */\nstatic char *x[] = {\n\"2 1 1 1\",\n\". c None\",\n\"..\"};\n")});
    s.push_back({"interleaf", Text("<!OPS, Version = 8.0>\n")});
    s.push_back({"makervector", Text("<MakerVector 3.0>\n")});
    s.push_back({"naplps", Bytes{0x0E, 0x20, 0x24, 0x40, 0x41, 0x42, 0x4F, 0x40, 0x40}});
    s.push_back({"riff", Cat({Text("RIFF"), Le32(4), Text("CDR5")})});
    // The name length 1 has to sit at offset 26 (10 + 16), and the name follows the 30-byte
    // header.
    s.push_back(
        {"zip", Cat({Bytes{'P', 'K', 3, 4, 20, 0, 0, 0, 0, 0}, Bytes(16, 0), Bytes{1, 0, 0, 0}, Text("a")})});
    s.push_back({"ff_run", Cat({Bytes(32, 0xFF), Bytes{0}})});
    // Compound documents: each stream a detector looks for, with the bytes
    // that make it answer, one stream of regular sectors, and storages.
    namespace cfb = orvtest::cfb;
    const Bytes summaryMark = {0xFE, 0xFF, 0,    0,    5,    1,    2,    0,    0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F,
                               0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9, 1,    0,    0,    0};
    const Bytes product = {0xFF, 0x57, 0x50, 0x43, 16, 0, 0, 0, 1, 22, 1, 0, 0, 0, 0, 0};
    // 20 text bytes and 6 zeros put the pair 6, 0 at offset 26. Two of the documents below use
    // this stream.
    const Bytes visio = Cat({Text("Visio (TM) Drawing\r\n"), Bytes(6, 0), Bytes{6, 0}});
    const std::pair<const char *, cfb::Document> docs[] = {
        {"cfb_powerpoint", cfb::Streams({{"PowerPoint Document", {0x0F, 0, 0xE8, 0x03, 0, 0, 0, 0}}})},
        {"cfb_pp97_dual", cfb::Streams({{"PP97_DUALSTORAGE", {}}, {"PowerPoint Document", {3, 0, 0, 0}}})},
        {"cfb_pp40", cfb::Streams({{"PP40", Cat({Le32(0), Le32(0x04000000)})}})},
        {"cfb_summary", cfb::Streams({{"\x05SummaryInformation", summaryMark}, {"\x05Global Info", {1}}})},
        {"cfb_perfectoffice", cfb::Streams({{"PerfectOffice_MAIN", product}})},
        {"cfb_visio", cfb::Streams({{"VisioDocument", visio}})},
        {"cfb_designer", cfb::Streams({{"DesignerDoc", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}}})},
        {"cfb_big_stream",
         cfb::Streams({{"PowerPoint Document", cfb::Pattern(9000)}, {"DesignerDoc", cfb::Pattern(700)}})},
    };
    // The names are literals, so the seeds' pointers stay valid after docs is gone.
    for (const auto &[name, doc] : docs) s.push_back({name, cfb::Build(doc).bytes});
    cfb::Document nested = cfb::Streams({{"PowerPoint Document", {0x0F, 0, 0xE8, 0x03}}});
    nested.entries.push_back({"Storage", 1, {}});
    nested.entries.push_back({"VisioDocument", 2, visio});
    // Entries link by index, and these numbers count on the root being 0 and the PowerPoint stream
    // 1, so the two pushed above are 2 and 3. The storage becomes the stream's right sibling, and
    // VisioDocument lies inside the storage, not at the root.
    nested.entries[0].child = 1;
    nested.entries[1].right = 2;
    nested.entries[2].child = 3;
    s.push_back({"cfb_storage", cfb::Build(nested).bytes});

    // Sources followed by a control tail for the callback target: a failed
    // read, a short one, one claiming too much, a failing seek.
    Seed withTail = {"bitmap_steered", s[0].bytes};
    // The last byte, 6, counts the steering bytes before it. SplitInput takes off 7 of the 69
    // bytes and gives back the 62-byte bitmap as the source.
    withTail.bytes.insert(withTail.bytes.end(), {0x00, 0x01, 0x12, 0x03, 0x09, 0x04, 6});
    s.push_back(withTail);
    return s;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvtype_fuzz_seeds FOLDER\n");
        return 2;
    }
    // A folder that already exists is fine; a failure throws, and nothing here catches it.
    std::filesystem::create_directories(argv[1]);
    for (const Seed &seed : Seeds()) {
        // Binary mode keeps Windows from writing each newline as two bytes. An existing file of
        // that name is replaced.
        std::ofstream out(std::filesystem::path(argv[1]) / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        // A failed open also leaves the stream in a failed state, so one test serves both steps.
        // Files written before the failure stay in the folder.
        if (!out) return 1;
    }
    return 0;
}
