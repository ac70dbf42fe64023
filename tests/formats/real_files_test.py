# SPDX-License-Identifier: MIT
"""Real files of the formats beyond the built-in list, made by Debian's writers
(make_real_files.sh), each described through the library: its format id is
the one in EXPECTED, and the code ORVDescribe returns is ORVGetFileType's.
Usage: real_files_test.py LIBRARY OUTDIR (the files are made into OUTDIR)."""

import ctypes
import os
import subprocess
import sys

# File made by make_real_files.sh -> the format id ORVDescribe names.
EXPECTED = {
    # Compressed data.
    "gzip.gz": "gzip",
    "bzip2.bz2": "bzip2",
    "xz.xz": "xz",
    "zstd.zst": "zstd",
    "lz4.lz4": "lz4",
    "lzip.lz": "lzip",
    "compress.Z": "compress",
    # Archives.
    "7z.7z": "7z",
    "tar-ustar.tar": "tar",
    "tar-gnu.tar": "tar",
    "tar-pax.tar": "tar",
    "cpio-newc.cpio": "cpio",
    "cpio-odc.cpio": "cpio",
    "cpio-bin.cpio": "cpio",
    "ar.a": "ar",
    "deb.deb": "deb",
    "rpm.rpm": "rpm",
    "cab.cab": "cab",
    # An image whose system area (its first 32 KiB) is all zeros is taken by the
    # built-in list's MacPaint test, a rule without a signature: the volume
    # descriptor is the stronger reading, and names it.
    "iso9660.iso": "iso9660",
    "iso9660-boot.iso": "iso9660",
    "squashfs.sqsh": "squashfs",
    "xar.xar": "xar",
    # Executables and code.
    "elf-object.o": "elf",
    "elf-executable": "elf",
    "elf-shared.so": "elf",
    "pe-exe.exe": "pe-exe",
    "pe-dll.dll": "pe-dll",
    "msdos.exe": "msdos",
    "macho.o": "macho",
    "macho-universal": "macho-universal",
    "wasm.wasm": "wasm",
    "java-class.class": "java-class",
    "dex.dex": "dex",
    "llvm-bitcode.bc": "llvm-bitcode",
    "pyc.pyc": "pyc",
    # Documents and compound documents.
    "pdf-1.4.pdf": "pdf",
    "pdf-1.7.pdf": "pdf",
    "pdf-2.0.pdf": "pdf",
    "rtf.rtf": "rtf",
    "djvu-bitonal.djvu": "djvu",
    "djvu-photo.djvu": "djvu",
    "msi.msi": "msi",
    "doc.doc": "doc",
    "xls.xls": "xls",
    "msg.msg": "msg",
    # ZIP kinds.
    "docx.docx": "docx",
    "xlsx.xlsx": "xlsx",
    "pptx.pptx": "pptx",
    "odt.odt": "odt",
    "ods.ods": "ods",
    "odp.odp": "odp",
    "odg.odg": "odg",
    "epub.epub": "epub",
    "jar.jar": "jar",
    "apk.apk": "apk",
    # Images.
    "webp-lossy.webp": "webp",
    "webp-lossless.webp": "webp",
    "avif.avif": "avif",
    "heic.heic": "heic",
    "heif.heif": "heif",
    "jxl-codestream.jxl": "jxl",
    "jxl-container.jxl": "jxl",
    "jp2.jp2": "jp2",
    "j2k.j2k": "j2k",
    "jpx.jpx": "jpx",
    "jpm.jpm": "jpm",
    "mj2.mj2": "mj2",
    "qoi.qoi": "qoi",
    "icns.icns": "icns",
    "exr.exr": "exr",
    "dds.dds": "dds",
    "ktx.ktx": "ktx",
    "ktx2.ktx2": "ktx2",
    "pbm.pbm": "pbm",
    "pgm.pgm": "pgm",
    "ppm.ppm": "ppm",
    "pam.pam": "pam",
    "pbm-plain.pbm": "pbm",
    "pgm-plain.pgm": "pgm",
    "ppm-plain.ppm": "ppm",
    "fits.fits": "fits",
    "svg.svg": "svg",
    # Fonts.
    "ttf.ttf": "ttf",
    "otf.otf": "otf",
    "ttc.ttc": "ttc",
    "woff.woff": "woff",
    "woff2.woff2": "woff2",
    # Audio and video.
    "wav.wav": "wav",
    "aiff.aiff": "aiff",
    "au.au": "au",
    "flac.flac": "flac",
    "ogg.ogg": "ogg-vorbis",
    "opus.opus": "opus",
    "mp3.mp3": "mp3",
    "aac.aac": "aac",
    "midi.mid": "midi",
    "avi.avi": "avi",
    "mp4.mp4": "mp4",
    "m4a.m4a": "m4a",
    "mov.mov": "mov",
    "3gp.3gp": "3gp",
    "3g2.3g2": "3g2",
    "mkv.mkv": "mkv",
    "webm.webm": "webm",
    "flv.flv": "flv",
    "mpeg-ps.mpg": "mpeg-ps",
    "mpeg-ts.ts": "mpeg-ts",
    "asf.wmv": "asf",
    # Data files.
    "sqlite.sqlite": "sqlite",
    "parquet.parquet": "parquet",
    "arrow.arrow": "arrow",
    "hdf5.h5": "hdf5",
    "netcdf-classic.nc": "netcdf",
    "netcdf-64bit.nc": "netcdf",
    "pcap.pcap": "pcap",
    "pcapng.pcapng": "pcapng",
    "dicom.dcm": "dicom",
    "glb.glb": "glb",
    "pem-private-key.pem": "pem-key",
    "pem-public-key.pem": "pem-public-key",
    "pem-certificate.pem": "pem-certificate",
    "pem-request.pem": "pem-csr",
    "pem-ec-parameters.pem": "pem",
    "pgp-message.asc": "pgp-message",
    "pgp-signed-message.asc": "pgp-signed-message",
    "pgp-public-key.asc": "pgp-public-key",
    "pgp-private-key.asc": "pgp-private-key",
    "pgp-signature.asc": "pgp-signature",
    "lnk.lnk": "lnk",
    # Disk images, firmware, system files and keys.
    "ext2.img": "ext",
    "ext4.img": "ext",
    "ihex.hex": "ihex",
    "srec.srec": "srec",
    "lzma.lzma": "lzma",
    "lzop.lzo": "lzop",
    "coff.obj": "coff",
    "terminfo": "terminfo",
    "tzif": "tzif",
    "openssh-key": "pem-key",
    "openssh-key.pub": "openssh-public-key",
    "der-certificate.der": "der-certificate",
    "der-pkcs8.der": "der-pkcs8",
    "pkcs12.p12": "pkcs12",
    "pgp-keyring.gpg": "pgp-keyring",
    "pgp-secret-keyring.gpg": "pgp-keyring",
    "gpg-keybox.kbx": "gpg-keybox",
    "pickle-2.pkl": "pickle",
    "pickle-5.pkl": "pickle",
    # Kinds of text.
    "xml.xml": "xml",
    "html.html": "html",
    "json.json": "json",
    "script-sh": "shell-script",
    "script-python": "python-script",
    "script-perl": "perl-script",
    "script-ruby": "ruby-script",
    "script-node": "node-script",
    "script-awk": "awk-script",
    "script-tcl": "tcl-script",
    "script-php": "php-script",
    "script-lua": "lua-script",
}

class Description(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("code", ctypes.c_uint16), ("origin", ctypes.c_uint16),
                ("opened", ctypes.c_uint32), ("reserved", ctypes.c_uint32), ("format", ctypes.c_char_p),
                ("name", ctypes.c_char_p), ("mime", ctypes.c_char_p), ("extension", ctypes.c_char_p),
                ("charset", ctypes.c_char_p), ("reason", ctypes.c_char_p)]


def main():
    library, outdir = sys.argv[1], sys.argv[2]
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_real_files.sh")
    subprocess.run(["bash", script, outdir], check=True, env=dict(os.environ, PYTHON=sys.executable))

    lib = ctypes.CDLL(library)
    lib.ORVGetFileType.restype = ctypes.c_uint16
    lib.ORVGetFileType.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_void_p]
    lib.ORVDescribe.restype = ctypes.c_uint16
    lib.ORVDescribe.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p,
                                ctypes.c_void_p, ctypes.POINTER(Description)]

    made = set(os.listdir(outdir))
    unlisted = sorted(made - set(EXPECTED))
    failures, missing = [], []
    for name, want in EXPECTED.items():
        if name not in made:
            missing.append(name)
            continue
        path = os.path.join(outdir, name).encode()
        d = Description(size=ctypes.sizeof(Description))
        code = lib.ORVDescribe(None, path, None, 0, None, None, ctypes.byref(d))
        got = d.format.decode() if d.format else None
        problems = []
        if code != lib.ORVGetFileType(None, path, None, None):
            problems.append("code 0x%04x is not ORVGetFileType's" % code)
        if d.code != code or not d.opened:
            problems.append("description's code 0x%04x, opened %d" % (d.code, d.opened))
        if got != want:
            problems.append("format %s, want %s" % (got, want))
        line = "%-22s 0x%04x %-24s %s" % (name, code, got, "; ".join(problems) or "ok")
        if problems:
            failures.append(line)
        else:
            print("ok      " + line)

    if missing:
        print("not made (writer missing; see the notes above): " + ", ".join(missing))
    for line in failures:
        print("FAIL    " + line)
    if unlisted:
        print("FAIL    made but not in EXPECTED: " + ", ".join(unlisted))
    return 1 if failures or unlisted else 0


if __name__ == "__main__":
    sys.exit(main())
