// SPDX-License-Identifier: MIT
// 3D models and scenes: mesh formats in text and binary, the files of
// modelling programs, and CAD exchange files.
#include <cstdint>
#include <cstring>

#include "detect/formats/tests.h"

namespace orv {

namespace {

// The offset after the white space (blanks, tabs, line ends) from `at`.
int64_t SkipBlank(const HeaderView &h, int64_t at) {
    while (IsSpace(h.at(at))) ++at;
    return at;
}

// The offset after a decimal number (sign, digits, fraction, exponent) at
// `at`, or -1.
int64_t Number(const HeaderView &h, int64_t at) {
    if (h.at(at) == '-' || h.at(at) == '+') ++at;
    const int64_t start = at;
    while (IsDigit(h.at(at))) ++at;
    if (h.at(at) == '.')
        for (++at; IsDigit(h.at(at));) ++at;
    if (at == start || (at == start + 1 && h.at(start) == '.')) return -1;
    if (h.at(at) == 'e' || h.at(at) == 'E') {
        int64_t e = at + 1;
        if (h.at(e) == '-' || h.at(e) == '+') ++e;
        if (!IsDigit(h.at(e))) return -1;
        while (IsDigit(h.at(e))) ++e;
        at = e;
    }
    return at;
}

// `count` numbers separated by blanks from `at`, then the line's end:
// the offset after it, or -1.
int64_t NumbersLine(const HeaderView &h, int64_t at, int count) {
    for (int i = 0; i < count; ++i) {
        while (h.at(at) == ' ' || h.at(at) == '\t') ++at;
        at = Number(h, at);
        if (at < 0) return -1;
    }
    while (h.at(at) == ' ' || h.at(at) == '\t' || h.at(at) == '\r') ++at;
    return h.at(at) == '\n' ? at + 1 : -1;
}

// STL in text: "solid", a name line, then "facet normal" and three numbers,
// or "endsolid" for an empty solid.
bool StlText(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t eol = h.find('\n', 6, h.size());
    if (eol < 0) return false;
    const int64_t at = SkipBlank(h, eol + 1);
    if (h.equals(at, "endsolid")) return true;
    return h.equals(at, "facet normal") && NumbersLine(h, at + 12, 3) > 0;
}

// STL in binary: an 80-byte header, then a triangle count that makes the
// source exactly 84 + 50 bytes a triangle. No magic: weak.
bool StlBinary(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    if (!h.has(0, 84)) return false;
    const uint64_t triangles = h.le32(80);
    return triangles > 0 && 84 + 50 * triangles == static_cast<uint64_t>(p.size());
}

// Wavefront OBJ: after comments and object, group or material lines, three
// vertex lines ("v" and three or four numbers) in a row. No magic: weak.
bool WavefrontObj(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = 0;
    for (int lines = 0; lines < 64; ++lines) {
        at = SkipBlank(h, at);
        const int c = h.at(at);
        if (c == 'v' && h.at(at + 1) == ' ') break;
        const bool known = c == '#' || h.equals(at, "mtllib ") || h.equals(at, "o ") || h.equals(at, "g ") ||
                           h.equals(at, "s ") || h.equals(at, "usemtl ");
        const int64_t eol = h.find('\n', at, h.size());
        if (!known || eol < 0) return false;
        at = eol + 1;
    }
    for (int vertex = 0; vertex < 3; ++vertex) {
        at = SkipBlank(h, at);
        if (!h.equals(at, "v ")) return false;
        const int64_t next = NumbersLine(h, at + 2, 3);
        at = next > 0 ? next : NumbersLine(h, at + 2, 4);
        if (at < 0) return false;
    }
    return true;
}

// PLY: "ply", then a "format ascii", "binary_little_endian" or
// "binary_big_endian" line of version 1.0.
bool Ply(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const int64_t at = h.at(3) == '\r' ? 5 : 4;
    if (h.equals(at, "format ascii 1.0")) return true;
    if (h.equals(at, "format binary_little_endian 1.0") || h.equals(at, "format binary_big_endian 1.0")) {
        hit.name = "PLY model, binary";
        return true;
    }
    return false;
}

// OFF (Object File Format): the keyword alone on its line (after optional
// comment lines), then vertex, face and edge counts.
bool Off(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    int64_t at = h.at(3) == '\r' ? 5 : 4;
    while (h.at(at) == '#') {
        const int64_t eol = h.find('\n', at, h.size());
        if (eol < 0) return false;
        at = eol + 1;
    }
    return NumbersLine(h, at, 3) > 0;
}

// glTF in JSON: an object whose first keys, within the header, include
// "asset" holding a "version" (the one required property). No magic: weak.
bool GltfJson(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const int64_t open = SkipBlank(h, h.startsWith("\xEF\xBB\xBF") ? 3 : 0);
    if (h.at(open) != '{') return false;
    for (int64_t at = h.find('"', open, h.size()); at >= 0; at = h.find('"', at + 1, h.size())) {
        if (!h.equals(at, "\"asset\"")) continue;
        const int64_t colon = SkipBlank(h, at + 7);
        if (h.at(colon) != ':' || h.at(SkipBlank(h, colon + 1)) != '{') continue;
        const int64_t body = SkipBlank(h, colon + 1) + 1;
        const int64_t close = h.find('}', body, h.size());
        for (int64_t k = h.find('"', body, close); k >= 0; k = h.find('"', k + 1, close))
            if (h.equals(k, "\"version\"")) return true;
    }
    return false;
}

// Blender: the pointer size (_ or -) and byte order (v or V), then a
// three-digit version.
bool Blend(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return (h.at(7) == '_' || h.at(7) == '-') && (h.at(8) == 'v' || h.at(8) == 'V') && IsDigit(h.at(9)) &&
           IsDigit(h.at(10)) && IsDigit(h.at(11));
}

// 3D Studio: the main chunk's length equal to the source's size (or within
// it) and a version chunk (0002) or editor chunk (3D3D) first.
bool Max3ds(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    const uint32_t length = h.le32(2);
    return length >= 16 && length <= static_cast<uint32_t>(p.size()) &&
           (h.le16(6) == 0x0002 || h.le16(6) == 0x3D3D) && h.le32(8) >= 6;
}

// DirectX .x: "xof ", a version of four digits, and txt, bin, tzip or bzip.
bool DirectX(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    for (int i = 4; i < 8; ++i)
        if (!IsDigit(h.at(i))) return false;
    return h.equals(8, "txt ") || h.equals(8, "bin ") || h.equals(8, "tzip") || h.equals(8, "bzip");
}

// STEP (ISO 10303-21): the header section next; an IFC building model by
// its schema.
bool Step(FormatProbe &p, FormatHit &hit) {
    const HeaderView h = p.known();
    const int64_t at = SkipBlank(h, 13);
    if (!h.equals(at, "HEADER;")) return false;
    for (int64_t i = h.find('F', at, h.size()); i >= 0; i = h.find('F', i + 1, h.size())) {
        if (h.equals(i, "FILE_SCHEMA")) {
            const int64_t name = h.find('\'', i, h.size());
            if (name >= 0 && h.equals(name + 1, "IFC")) hit.name = "IFC building model (STEP)";
            break;
        }
    }
    return true;
}

// An IFF form of a LightWave object (LWO2 or LWOB).
bool Lightwave(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return h.equals(8, "LWO2") || h.equals(8, "LWOB") || h.equals(8, "LWO3");
}

// Quake models: MD2 version 8, MD3 version 15.
bool Md2(FormatProbe &p, FormatHit &) { return p.known().le32(4) == 8; }
bool Md3(FormatProbe &p, FormatHit &) { return p.known().le32(4) == 15; }

// DWG: "AC" and a release of four digits (AC1012 ... AC1032).
bool Dwg(FormatProbe &p, FormatHit &) {
    const HeaderView h = p.known();
    return IsDigit(h.at(2)) && IsDigit(h.at(3)) && IsDigit(h.at(4)) && IsDigit(h.at(5)) && h.equals(2, "10");
}

using S = FormatStage;

// clang-format off
constexpr FormatRow kRows[] = {
    {"stl-ascii",   "STL model",                        "model/stl",                  "stl\0",     S::Binary, StlText,      "\"solid\", a name line, then \"facet normal\" and three numbers (or \"endsolid\")", Magic("solid ", "solid\n", "solid\r\n")},
    {"ply",         "PLY model",                        "model/x-ply",                "ply\0",     S::Binary, Ply,          "\"ply\" on its line, then a format line of version 1.0", Magic("ply\n", "ply\r\n")},
    {"off",         "OFF model",                        "model/x-off",                "off\0",     S::Binary, Off,          "\"OFF\" on its line, then vertex, face and edge counts", Magic("OFF\n", "OFF\r\n")},
    {"fbx",         "Autodesk FBX model",               "application/x-autodesk-fbx", "fbx\0",     S::Binary, nullptr,      "\"Kaydara FBX Binary\", two spaces, 00 1A 00", Magic("Kaydara FBX Binary  \0\x1A\0")},
    {"fbx-ascii",   "Autodesk FBX model, text",         "application/x-autodesk-fbx", "fbx\0",     S::Binary, nullptr,      "\"; FBX \" and a version first", Magic("; FBX ")},
    {"blend",       "Blender scene",                    "application/x-blender",      "blend\0",   S::Binary, Blend,        "\"BLENDER\", pointer size, byte order and a three-digit version", Magic("BLENDER")},
    {"3ds",         "3D Studio model",                  "application/x-3ds",          "3ds\0",     S::Binary, Max3ds,       "chunk 4D4D of a length inside the source, then a version or editor chunk", Magic("\x4D\x4D")},
    {"directx-x",   "DirectX model",                    "model/x-directx",            "x\0",       S::Binary, DirectX,      "\"xof \", four version digits and the encoding (txt, bin, tzip, bzip)", Magic("xof ")},
    {"vrml",        "VRML model",                       "model/vrml",                 "wrl\0vrml\0", S::Binary, nullptr,    "\"#VRML V1.0 ascii\" or \"#VRML V2.0 utf8\"", Magic("#VRML V1.0 ascii", "#VRML V2.0 utf8")},
    {"x3d-vrml",    "X3D model, classic encoding",      "model/x3d+vrml",             "x3dv\0",    S::Binary, nullptr,      "\"#X3D V3\" first", Magic("#X3D V3")},
    {"step",        "STEP model",                       "model/step",                 "stp\0step\0ifc\0", S::Binary, Step,  "\"ISO-10303-21;\", then its HEADER section", Magic("ISO-10303-21;")},
    {"usdc",        "USD scene, binary",                "model/x-usd",                "usdc\0usd\0", S::Binary, nullptr,    "\"PXR-USDC\"", Magic("PXR-USDC")},
    {"usda",        "USD scene, text",                  "model/x-usda",               "usda\0usd\0", S::Binary, nullptr,    "\"#usda 1.0\" first", Magic("#usda 1.0")},
    {"3dm",         "Rhino 3D model",                   "model/x-3dm",                "3dm\0",     S::Binary, nullptr,      "\"3D Geometry File Format \"", Magic("3D Geometry File Format ")},
    {"lwo",         "LightWave object",                 "model/x-lwo",                "lwo\0",     S::Binary, Lightwave,    "FORM with the form type LWO2, LWO3 or LWOB", Magic("FORM")},
    {"md2",         "Quake II model",                   "model/x-md2",                "md2\0",     S::Binary, Md2,          "\"IDP2\" and version 8", Magic("IDP2")},
    {"md3",         "Quake III model",                  "model/x-md3",                "md3\0",     S::Binary, Md3,          "\"IDP3\" and version 15", Magic("IDP3")},
    {"dwg",         "AutoCAD drawing",                  "image/vnd.dwg",              "dwg\0",     S::Binary, Dwg,          "\"AC10\" and the release's two digits", Magic("AC")},
    {"vtk",         "VTK legacy data",                  "application/x-vtk",          "vtk\0",     S::Binary, nullptr,      "\"# vtk DataFile Version\" first", Magic("# vtk DataFile Version")},
    {"stl-binary",  "STL model, binary",                "model/stl",                  "stl\0",     S::Binary, StlBinary,    "an 80-byte header and a triangle count making the source 84 + 50 bytes each", {}, ORV_STRENGTH_WEAK},
    {"obj",         "Wavefront OBJ model",              "model/obj",                  "obj\0",     S::Binary, WavefrontObj, "after comments, object and material lines, three vertex lines of three or four numbers", {}, ORV_STRENGTH_WEAK},
    {"gltf",        "glTF model",                       "model/gltf+json",            "gltf\0",    S::Binary, GltfJson,     "a JSON object whose \"asset\" object holds a \"version\"", {}, ORV_STRENGTH_WEAK},
};
// clang-format on

}  // namespace

extern const FormatGroup kModelFormats = GroupOf<kRows>();

}  // namespace orv
