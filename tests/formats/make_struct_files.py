# SPDX-License-Identifier: MIT
"""Writes the small real files of formats Debian has no writer for, laid out
field by field as each format defines them (and the ZIP kinds, with zipfile).
Usage: make_struct_files.py OUTDIR. Also writes seed.png and seed.txt, the
inputs make_real_files.sh hands to Debian's programs."""

import io
import hashlib
import os
import struct
import sys
import zipfile
import zlib

OUT = sys.argv[1]


def put(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def png(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    rows = b"".join(
        b"\0" + b"".join(bytes((x * 255 // max(width - 1, 1), y * 255 // max(height - 1, 1), 128))
                         for x in range(width)) for y in range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


# Inputs for the writers.
put("seed.png", png(16, 16))
for size in (16, 32, 48, 128):
    put("seed-%d.png" % size, png(size, size))
# A system area for an ISO 9660 image: a master boot record's first instructions and its mark.
put("seed-system-area.bin", bytes.fromhex("33ed90909090fa31").ljust(510, b"\0") + b"\x55\xaa")
put("seed.txt", b"".join(b"line %d of a small text to compress\n" % i for i in range(64)))

# QOI: "qoif", width, height, channels, colorspace; one RGB op; end mark.
put("qoi.qoi", b"qoif" + struct.pack(">IIBB", 1, 1, 3, 0) + b"\xfe\x10\x20\x30" + b"\0" * 7 + b"\1")

# KTX 1: identifier, endianness, GL fields, 1x1 RGBA, one level.
ktx_fields = struct.pack("<13I", 0x04030201, 0x1401, 1, 0x1908, 0x8058, 0x1908, 1, 1, 0, 0, 1, 1, 0)
put("ktx.ktx", b"\xabKTX 11\xbb\r\n\x1a\n" + ktx_fields + struct.pack("<I", 4) + b"\xff\0\0\xff")

# MS-DOS executable: an MZ header of 4 paragraphs, no new-style header (e_lfanew 0), and
# code that exits (mov ax,4C00h; int 21h).
code = b"\xb8\x00\x4c\xcd\x21"
total = 64 + len(code)
mz = struct.pack("<2s13H", b"MZ", total % 512, (total + 511) // 512, 0, 4, 0, 0xFFFF, 0, 0xB8, 0, 0, 0,
                 0x40, 0)
put("msdos.exe", mz.ljust(64, b"\0") + code)

# Java class file: magic, version 52, a pool of class A extending java/lang/Object.
pool = [b"\x07\x00\x02", b"\x01" + struct.pack(">H", 1) + b"A", b"\x07\x00\x04",
        b"\x01" + struct.pack(">H", 16) + b"java/lang/Object"]
put("java-class.class", b"\xca\xfe\xba\xbe" + struct.pack(">HHH", 0, 52, len(pool) + 1) + b"".join(pool)
    + struct.pack(">HHHHHHH", 0x21, 1, 3, 0, 0, 0, 0))

# DEX: "dex\n035\0", Adler-32 of what follows it, SHA-1 of what follows that, sizes, endian tag.
dex = bytearray(0x70)
dex[0:8] = b"dex\n035\0"
struct.pack_into("<III", dex, 32, 0x70, 0x70, 0x12345678)
dex[12:32] = hashlib.sha1(bytes(dex[32:])).digest()
struct.pack_into("<I", dex, 8, zlib.adler32(bytes(dex[12:])))
put("dex.dex", bytes(dex))

# xar: header (magic, size 28, version 1, TOC lengths, SHA-1), zlib TOC, heap with the TOC's SHA-1.
toc = (b'<?xml version="1.0" encoding="UTF-8"?>\n<xar><toc><checksum style="sha1"><offset>0</offset>'
       b"<size>20</size></checksum></toc></xar>\n")
ztoc = zlib.compress(toc)
put("xar.xar", b"xar!" + struct.pack(">HHQQI", 28, 1, len(ztoc), len(toc), 1) + ztoc
    + hashlib.sha1(ztoc).digest())

# Standard MIDI file: MThd (format 0, one track, 96 ticks), one track: a note and end of track.
track = b"\x00\x90\x3c\x40\x60\x80\x3c\x40\x00\xff\x2f\x00"
put("midi.mid", b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + b"MTrk" + struct.pack(">I", len(track)) + track)


# Fonts: an sfnt of the tables a font needs, one empty glyph.
def sfnt_checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(version, tables, base=0):
    tags = sorted(tables)
    n = len(tags)
    es = max(i for i in range(8) if 1 << i <= n)
    head = struct.pack(">4sHHHH", version, n, (1 << es) * 16, es, n * 16 - (1 << es) * 16)
    offset = 12 + 16 * n
    records, bodies = b"", b""
    for tag in tags:
        body = tables[tag]
        records += struct.pack(">4sIII", tag, sfnt_checksum(body), base + offset + len(bodies), len(body))
        bodies += body + b"\0" * (-len(body) % 4)
    font = bytearray(head + records + bodies)
    if b"head" in tables:
        at = 12 + 16 * n + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index(b"head")])
        struct.pack_into(">I", font, at + 8, (0xB1B0AFBA - sfnt_checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def font_tables(outlines):
    tables = {
        b"head": struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0, 0, 0,
                             0, 0, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 0, 500, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                             0, 1),
        b"hmtx": struct.pack(">Hh", 500, 0),
        b"cmap": struct.pack(">HHHHI", 0, 1, 3, 1, 12)
        + struct.pack(">HHHHHHHHHhH", 4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 1, 0),
        b"name": struct.pack(">HHH", 0, 0, 6),
        b"post": struct.pack(">IIhhIIIII", 0x30000, 0, -100, 50, 0, 0, 0, 0, 0),
        b"OS/2": struct.pack(">HhHHH", 1, 500, 400, 5, 0) + b"\0" * 68 + struct.pack(">hhHHH", 800, 200, 0, 0, 0)
        + b"\0" * 8,
    }
    if outlines == b"glyf":
        tables[b"maxp"] = struct.pack(">IHHHHHHHHHHHHHH", 0x10000, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0)
        tables[b"loca"] = struct.pack(">HH", 0, 0)
        tables[b"glyf"] = b""
    else:
        tables[b"maxp"] = struct.pack(">IH", 0x5000, 1)
        # A CFF table: header, Name INDEX ("A"), empty Top DICT, String and Subr INDEXes.
        tables[b"CFF "] = b"\x01\x00\x04\x01" + b"\x00\x01\x01\x01\x02A" + b"\x00\x01\x01\x01\x01" + b"\0\0" + b"\0\0"
    return tables


ttf = sfnt(b"\0\1\0\0", font_tables(b"glyf"))
put("ttf.ttf", ttf)
put("otf.otf", sfnt(b"OTTO", font_tables(b"CFF ")))
# A collection: "ttcf", version 1.0, one font whose table offsets count from the file's start.
put("ttc.ttc", b"ttcf" + struct.pack(">III", 0x10000, 1, 16) + sfnt(b"\0\1\0\0", font_tables(b"glyf"), 16))

# WOFF 1: header, table directory, each table stored as it is (compLength = origLength).
tables = font_tables(b"glyf")
tags = sorted(tables)
offset = 44 + 20 * len(tags)
directory, bodies = b"", b""
for tag in tags:
    body = tables[tag]
    directory += struct.pack(">4sIIII", tag, offset + len(bodies), len(body), len(body), sfnt_checksum(body))
    bodies += body + b"\0" * (-len(body) % 4)
put("woff.woff", b"wOFF" + struct.pack(">IIHHIHHIIIII", 0x10000, offset + len(bodies), len(tags), 0, len(ttf), 1,
                                         0, 0, 0, 0, 0, 0) + directory + bodies)

# Parquet: "PAR1", a FileMetaData in the compact protocol (version 1, a root schema element,
# no rows, no row groups), its length, "PAR1".
meta = b"\x15\x02" + b"\x19\x1c" + b"\x48\x06schema" + b"\x15\x00" + b"\x00" + b"\x16\x00" + b"\x19\x0c" + b"\x00"
put("parquet.parquet", b"PAR1" + meta + struct.pack("<I", len(meta)) + b"PAR1")

# Arrow IPC file: magic padded to 8, the end-of-stream marker, a footer, its length, magic.
footer = b"\x0c\x00\x00\x00\x08\x00\x0c\x00\x04\x00\x08\x00" + b"\0" * 4
put("arrow.arrow", b"ARROW1\0\0" + b"\xff\xff\xff\xff\0\0\0\0" + footer + struct.pack("<i", len(footer))
    + b"ARROW1")

# pcap: the global header (microseconds, version 2.4, Ethernet), one 60-byte frame.
frame = b"\xff" * 6 + b"\x02\0\0\0\0\1" + b"\x08\x06" + b"\0" * 46
put("pcap.pcap", struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1)
    + struct.pack("<IIII", 1, 0, len(frame), len(frame)) + frame)

# pcapng: a section header block, an interface description block, an enhanced packet block.
shb = struct.pack("<IIIHHq", 0x0A0D0D0A, 28, 0x1A2B3C4D, 1, 0, -1) + struct.pack("<I", 28)
idb = struct.pack("<IIHHI", 1, 20, 1, 0, 65535) + struct.pack("<I", 20)
epb_len = 32 + len(frame)
epb = struct.pack("<IIIIIII", 6, epb_len, 0, 0, 0, len(frame), len(frame)) + frame + struct.pack("<I", epb_len)
put("pcapng.pcapng", shb + idb + epb)

# glTF binary: "glTF", version 2, length; one JSON chunk padded with spaces.
gltf = b'{"asset":{"version":"2.0"},"scenes":[{"nodes":[]}],"scene":0}'
gltf += b" " * (-len(gltf) % 4)
put("glb.glb", b"glTF" + struct.pack("<II", 2, 12 + 8 + len(gltf)) + struct.pack("<I4s", len(gltf), b"JSON") + gltf)

# Windows shortcut: header of 0x4C bytes with the shell link class id, no optional parts,
# the terminal block.
clsid = bytes.fromhex("0114020000000000c000000000000046")
put("lnk.lnk", struct.pack("<I16sII", 0x4C, clsid, 0, 0x20) + b"\0" * 24 + struct.pack("<IiIHHII", 0, 0, 1, 0,
                                                                                          0, 0, 0) + b"\0\0\0\0")


# ISO base media files: ftyp with the kind's brands, an empty moov header, an empty mdat.
def box(kind, body):
    return struct.pack(">I", 8 + len(body)) + kind + body


mvhd = box(b"mvhd", b"\0" * 4 + struct.pack(">IIII", 0, 0, 1000, 0) + struct.pack(">IH", 0x10000, 0x100)
           + b"\0" * 10 + struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000) + b"\0" * 24
           + struct.pack(">I", 2))
for name, major, brands in (("mp4.mp4", b"isom", b"isomiso2mp41"), ("m4a.m4a", b"M4A ", b"M4A mp42isom"),
                            ("mov.mov", b"qt  ", b"qt  "), ("3gp.3gp", b"3gp4", b"3gp4isom")):
    put(name, box(b"ftyp", major + b"\0\0\0\0" + brands) + box(b"moov", mvhd) + box(b"mdat", b""))


# Matroska and WebM: the EBML header (its DocType), a Segment of unknown size holding an Info.
def ebml(ident, body):
    return ident + bytes((0x80 | len(body),)) + body


for name, doctype in (("mkv.mkv", b"matroska"), ("webm.webm", b"webm")):
    header = (ebml(b"\x42\x86", b"\1") + ebml(b"\x42\xf7", b"\1") + ebml(b"\x42\xf2", b"\4")
              + ebml(b"\x42\xf3", b"\x08") + ebml(b"\x42\x82", doctype) + ebml(b"\x42\x87", b"\4")
              + ebml(b"\x42\x85", b"\2"))
    info = ebml(b"\x15\x49\xa9\x66", ebml(b"\x2a\xd7\xb1", b"\x0f\x42\x40"))
    put(name, ebml(b"\x1a\x45\xdf\xa3", header) + b"\x18\x53\x80\x67\x01\xff\xff\xff\xff\xff\xff\xff" + info)

# FLV: signature, version 1, audio and video flags, header size 9, the first previous-tag size.
put("flv.flv", b"FLV\x01\x05" + struct.pack(">II", 9, 0))

# MPEG program stream: MPEG-2 pack headers each followed by a padding packet, then the end code.
pack = b"\0\0\1\xba" + bytes((0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xc3, 0xf8))
padding = b"\0\0\1\xbe" + struct.pack(">H", 16) + b"\xff" * 16
put("mpeg-ps.mpg", (pack + padding) * 4 + b"\0\0\1\xb9")

# MPEG transport stream: a PAT packet, then null packets, 188 bytes each.
pat = b"\x47\x40\x00\x10\x00" + b"\x00\xb0\x0d\x00\x01\xc1\x00\x00\x00\x01\xe1\x00"
pat += struct.pack(">I", 0)  # CRC not checked by readers of this small sample's kind
ts = pat.ljust(188, b"\xff") + b"".join(b"\x47\x1f\xff\x10".ljust(188, b"\xff") for _ in range(7))
put("mpeg-ts.ts", ts)

# ASF: the header object's GUID, size, object count, reserved bytes; one file properties object.
asf_header = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
props = bytes.fromhex("a1dcab8c47a9cf118ee400c00c205365")
props_obj = props + struct.pack("<Q", 24 + 80) + b"\0" * 80
put("asf.wmv", asf_header + struct.pack("<QIBB", 30 + len(props_obj), 1, 1, 2) + props_obj)

# AAC in ADTS: frames of a 7-byte header (MPEG-4, no CRC, AAC LC, 44.1 kHz, stereo) and a
# silent payload.
payload = b"\x21\x00\x49\x90\x02\x19\x00\x23\x80"
flen = 7 + len(payload)
adts = bytes((0xFF, 0xF1, 0x50, 0x80 | (flen >> 11), (flen >> 3) & 0xFF, ((flen & 7) << 5) | 0x1F, 0xFC))
put("aac.aac", (adts + payload) * 8)

# AVI: RIFF "AVI ", an hdrl list with the main header, an empty movi list.
avih = struct.pack("<4sI", b"avih", 56) + struct.pack("<14I", 40000, 0, 0, 0x10, 0, 0, 0, 0, 1, 1, 0,
                                                                  0, 0, 0)
hdrl = b"LIST" + struct.pack("<I", 4 + len(avih)) + b"hdrl" + avih
movi = b"LIST" + struct.pack("<I", 4) + b"movi"
put("avi.avi", b"RIFF" + struct.pack("<I", 4 + len(hdrl) + len(movi)) + b"AVI " + hdrl + movi)


# OpenEXR: magic, version 2 (scan lines), the required attributes, the offset table, one
# uncompressed scan line of one half-float channel.
def attr(name, kind, value):
    return name + b"\0" + kind + b"\0" + struct.pack("<i", len(value)) + value


exr_head = (b"\x76\x2f\x31\x01" + struct.pack("<I", 2)
            + attr(b"channels", b"chlist", b"Y\0" + struct.pack("<iB3xii", 1, 0, 1, 1) + b"\0")
            + attr(b"compression", b"compression", b"\0")
            + attr(b"dataWindow", b"box2i", struct.pack("<4i", 0, 0, 0, 0))
            + attr(b"displayWindow", b"box2i", struct.pack("<4i", 0, 0, 0, 0))
            + attr(b"lineOrder", b"lineOrder", b"\0")
            + attr(b"pixelAspectRatio", b"float", struct.pack("<f", 1.0))
            + attr(b"screenWindowCenter", b"v2f", struct.pack("<ff", 0, 0))
            + attr(b"screenWindowWidth", b"float", struct.pack("<f", 1.0)) + b"\0")
put("exr.exr", exr_head + struct.pack("<Q", len(exr_head) + 8) + struct.pack("<ii", 0, 2) + b"\x00\x3c")


# PDF of each version: catalog, pages, one empty page, cross-reference table, trailer.
def pdf(version):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>"]
    out = b"%PDF-" + version + b"\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    return out + b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)


for version in (b"1.4", b"1.7", b"2.0"):
    put("pdf-%s.pdf" % version.decode(), pdf(version))


# ZIP kinds, laid out as their writers do: ODF and EPUB put a stored "mimetype" first.
def zip_file(name, members, stored_first=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        if stored_first is not None:
            z.writestr(zipfile.ZipInfo("mimetype"), stored_first, compress_type=zipfile.ZIP_STORED)
        for member, body in members:
            z.writestr(member, body)
    put(name, buf.getvalue())


CT = '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
OOXML = {
    "docx": ("word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body/></w:document>"),
    "xlsx": ("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>"),
    "pptx": ("ppt/presentation.xml",
             "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
             "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"),
}
for kind, (part, ctype, body) in OOXML.items():
    zip_file("%s.%s" % (kind, kind), [
        ("[Content_Types].xml", CT + '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/%s" '
         'ContentType="%s"/></Types>' % (part, ctype)),
        ("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
         'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
         '2006/relationships/officeDocument" Target="%s"/></Relationships>' % part),
        (part, '<?xml version="1.0" encoding="UTF-8"?>' + body)])

ODF = {"odt": "text", "ods": "spreadsheet", "odp": "presentation", "odg": "graphics"}
for kind, sub in ODF.items():
    mime = "application/vnd.oasis.opendocument." + sub
    zip_file("%s.%s" % (kind, kind), [
        ("content.xml", '<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:'
         'tc:opendocument:xmlns:office:1.0" office:version="1.3"><office:body/></office:document-content>'),
        ("META-INF/manifest.xml", '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:'
         'names:tc:opendocument:xmlns:manifest:1.0"><manifest:file-entry manifest:full-path="/" manifest:media-type='
         '"%s"/></manifest:manifest>' % mime)], stored_first=mime)

zip_file("epub.epub", [
    ("META-INF/container.xml", '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:'
     'xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
     '</rootfiles></container>'),
    ("OEBPS/content.opf", '<?xml version="1.0"?><package xmlns="http://www.idpf.org/2007/opf" version="3.0"/>')],
    stored_first="application/epub+zip")

# An Android package: a binary-XML manifest, classes.dex, the signature's manifest.
zip_file("apk.apk", [("AndroidManifest.xml", b"\x03\x00\x08\x00\x08\x00\x00\x00"),
                     ("classes.dex", bytes(dex)), ("resources.arsc", b"\x02\x00\x0c\x00\x0c\x00\x00\x00\x00\x00\x00\x00"),
                     ("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n")])

# More boxes of the ISO base media kinds: a HEIF image of no AVIF or HEIC brand, 3GPP2.
put("heif.heif", box(b"ftyp", b"mif1\0\0\0\0mif1miaf") + box(b"meta", b"\0" * 4))
put("3g2.3g2", box(b"ftyp", b"3g2a\0\0\0\0" + b"3g2aisom") + box(b"moov", mvhd) + box(b"mdat", b""))

# JPEG 2000 family files by their ftyp brand: the signature box, ftyp, a header box.
jp2_signature = box(b"jP  ", b"\r\n\x87\n")
for name, brand in (("jpx.jpx", b"jpx "), ("jpm.jpm", b"jpm "), ("mj2.mj2", b"mjp2")):
    put(name, jp2_signature + box(b"ftyp", brand + b"\0\0\0\0" + brand) + box(b"jp2h", b""))

# KTX 2: identifier, format, type size, size, levels, supercompression, the index.
put("ktx2.ktx2", b"\xabKTX 20\xbb\r\n\x1a\n" + struct.pack("<9I", 37, 1, 1, 1, 0, 0, 1, 1, 0)
    + struct.pack("<4I2Q", 0, 0, 0, 0, 0, 0) + struct.pack("<3Q", 104, 4, 4) + b"\xff\0\0\xff")


# Compound documents (version 3, 512-byte sectors): one FAT sector, one directory sector, each
# stream 4096 bytes so that it lies in the FAT's sectors rather than the mini stream.
def compound(clsid, streams):
    names = sorted(streams, key=lambda n: (len(n), n.upper()))
    assert 1 <= len(names) <= 3
    free, end, fat_mark, none = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    fat = [fat_mark, end]
    data = b""
    starts = {}
    for n in names:
        body = streams[n].ljust(4096, b"\0")
        starts[n] = len(fat)
        count = len(body) // 512
        fat += [len(fat) + i + 1 for i in range(count - 1)] + [end]
        data += body
    fat += [free] * (128 - len(fat))

    def entry(name, kind, color, left, right, child, cls, start, size):
        raw = (name + "\0").encode("utf-16-le") if name else b""
        return (raw.ljust(64, b"\0") + struct.pack("<HBBIII", len(raw), kind, color, left, right, child) + cls
                + b"\0" * 20 + struct.pack("<IQ", start, size))

    # The root's tree: the middle name, the others as its children (black, the lone one red).
    ids = {n: i + 1 for i, n in enumerate(names)}
    top = names[len(names) // 2]
    entries = [entry("Root Entry", 5, 1, none, none, ids[top], clsid, end, 0)]
    for n in names:
        left = ids[names[0]] if n == top and len(names) == 3 else none
        right = ids[names[-1]] if n == top and len(names) > 1 else none
        color = 1 if len(names) != 2 or n == top else 0
        entries.append(entry(n, 2, color, left, right, none, b"\0" * 16, starts[n], len(streams[n])))
    directory = b"".join(entries).ljust(512, b"\0")
    header = (b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
              + b"\0" * 6 + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, end, 0, end, 0)
              + struct.pack("<109I", 0, *([free] * 108)))
    return header + struct.pack("<128I", *fat) + directory + data


def guid(text):
    a, b, c, d, e = text.split("-")
    return struct.pack("<IHH", int(a, 16), int(b, 16), int(c, 16)) + bytes.fromhex(d + e)


# Word 97: the FIB's identifier A5EC first in WordDocument, a table stream beside it.
put("doc.doc", compound(guid("00020906-0000-0000-C000-000000000046"),
                        {"WordDocument": struct.pack("<HH", 0xA5EC, 0x00C1), "1Table": b"\0" * 16}))
# Excel 97: a Workbook stream opening with a BOF record of BIFF8.
put("xls.xls", compound(guid("00020820-0000-0000-C000-000000000046"),
                        {"Workbook": struct.pack("<HHHH", 0x0809, 16, 0x0600, 0x0005) + b"\0" * 12}))
# Outlook message: the property stream and a subject string stream.
put("msg.msg", compound(guid("00020D0B-0000-0000-C000-000000000046"),
                        {"__properties_version1.0": b"\0" * 32,
                         "__substg1.0_0037001F": "subject".encode("utf-16-le")}))
