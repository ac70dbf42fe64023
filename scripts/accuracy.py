#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The accuracy kit: real files from Debian and npm packages, each labelled by
its package and extension, named by orvtype and by `file` side by side, and
counted per group of formats: files, right, generic, wrong for each tool.

  scripts/accuracy.py [--build DIR] [--per-label N] [--wrong K] [--fetch-only] [--json OUT]

Packages are fetched into DIR/accuracy/ (apt-get download and dpkg -x, npm
pack and tar: nothing is installed, nothing lands in the repository) once and
reused; DIR is $ORV_BUILD_DIR, else build/rel, and its cli/orvtype is the
tool judged (--tool gives another). A file is labelled by the first rule of
its package that takes its path, else by its extension; files with neither,
empty files and links are left out, and so are the few that HAND_CHECKED
says are not what their name says. --per-label caps each package's files of
one label (a seeded sample), so that no package weighs more than its kinds.

A name is right when the tool names the labelled format (orvtype: its
format id or media type; `file`: its media type, the aliases below taken
as one), generic when it says only text, data, zip, XML or another shell
that holds the format, and wrong otherwise. CI does not run this: it
downloads about a gigabyte."""

import argparse
import collections
import fnmatch
import json
import os
import random
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Debian packages: fonts, icons and cursors, sounds, system data, the test data
# of scientific, image and compression libraries, documentation, source trees.
DEBIAN = [
    "fonts-dejavu-core", "fonts-liberation2", "fonts-urw-base35", "fonts-font-awesome", "fonts-lmodern",
    "fonts-noto-mono", "fonts-freefont-otf", "xfonts-base", "console-setup-linux", "kbd",
    "texlive-fonts-recommended", "adwaita-icon-theme", "gnome-icon-theme", "dmz-cursor-theme", "xcursor-themes",
    "gimp-data", "icc-profiles-free", "colord-data", "sound-theme-freedesktop", "alsa-utils", "tzdata",
    "ncurses-term", "ncurses-base", "qttranslations5-l10n", "iso-codes", "python3-numpy", "python3-scipy",
    "python3-nibabel", "python3-pandas", "python3-matplotlib", "python3-skimage", "python3-astropy", "python3-h5py",
    "libpython3.11-testsuite", "python3-sphinx", "python3-pygments", "python3-pil", "python3-imageio",
    "golang-1.19-src", "perl-modules-5.36", "libruby3.1", "libtcl8.6", "cmake-data", "autoconf", "automake",
    "groff-base", "texlive-latex-base", "vim-runtime", "docbook-xsl", "binutils-x86-64-linux-gnu",
    "libreoffice-common", "libjs-jquery", "libjs-bootstrap4", "bash-completion", "linux-libc-dev", "libgtest-dev",
    "libboost1.74-dev", "php-pear", "liblua5.4-dev", "python3-doc", "r-base-core", "debian-keyring",
]
# npm packages: web fonts, scripts and type declarations, style sheets,
# WebAssembly, icons.
NPM = [
    "typescript", "@types/node", "lodash", "bootstrap", "font-awesome", "jquery", "katex", "pdfjs-dist",
    "highlight.js", "three", "@fontsource/roboto", "ionicons", "d3", "leaflet", "sql.js", "esbuild-wasm",
]

# label: (group, orvtype format ids, media types[, generic ids, generic media
# types]), a media type naming the format for either tool (orvtype's own media
# type counts too); the generic ones name a shell that holds the format (a
# PFA font is a PostScript program), counted generic rather than wrong.
G_IMG, G_FONT, G_AV, G_DOC, G_ARC, G_EXE, G_DATA, G_SRC, G_TEXT, G_SYS = (
    "images", "fonts", "audio and video", "documents", "archives and compressed", "executables and objects",
    "scientific and other data", "source code", "text and markup", "system files")
LABELS = {
    "png": (G_IMG, {"png"}, {"image/png", "image/apng"}),
    "jpeg": (G_IMG, {"jpeg"}, {"image/jpeg"}),
    "gif": (G_IMG, {"gif"}, {"image/gif"}),
    "bmp": (G_IMG, {"bmp"}, {"image/bmp", "image/x-ms-bmp"}),
    "ico": (G_IMG, {"ico"}, {"image/vnd.microsoft.icon", "image/x-icon"}),
    "cur": (G_IMG, {"cur", "ico"}, {"image/x-win-bitmap", "image/vnd.microsoft.icon"}),
    "tiff": (G_IMG, {"tiff", "bigtiff"}, {"image/tiff"}),
    "svg": (G_IMG, {"svg"}, {"image/svg+xml", "image/svg"}),
    "xpm": (G_IMG, {"xpm"}, {"image/x-xpixmap", "image/x-xpmi"}),
    "xbm": (G_IMG, {"xbm"}, {"image/x-xbitmap"}),
    "pnm": (G_IMG, {"pbm", "pgm", "ppm", "pam"}, {"image/x-portable-bitmap", "image/x-portable-graymap",
                                                  "image/x-portable-pixmap", "image/x-portable-anymap",
                                                  "image/x-portable-arbitrarymap", "image/x-portable-greymap"}),
    "webp": (G_IMG, {"webp"}, {"image/webp"}),
    "targa": (G_IMG, {"targa"}, {"image/x-tga", "image/x-targa"}),
    "psd": (G_IMG, {"psd"}, {"image/vnd.adobe.photoshop"}),
    "xcf": (G_IMG, {"xcf"}, {"image/x-xcf"}),
    "gimp-brush": (G_IMG, {"gimp-brush", "gbr"}, {"image/x-gimp-gbr"}),
    "gimp-pipe": (G_IMG, {"gimp-pipe", "gih"}, {"image/x-gimp-gih"}),
    "gimp-pattern": (G_IMG, {"gimp-pattern", "pat"}, {"image/x-gimp-pat"}),
    "xcursor": (G_IMG, {"xcursor"}, {"image/x-xcursor"}),
    "ani": (G_IMG, {"ani"}, {"application/x-navi-animation"}),
    "icns": (G_IMG, {"icns"}, {"image/x-icns"}),
    "exr": (G_IMG, {"exr"}, {"image/x-exr"}),
    "dds": (G_IMG, {"dds"}, {"image/vnd.ms-dds", "image/x-dds"}),
    "jp2": (G_IMG, {"jp2", "jpx", "j2k"}, {"image/jp2", "image/jpx", "image/x-jp2-codestream"}),
    "fits": (G_DATA, {"fits"}, {"image/fits", "application/fits"}),
    "eps": (G_DOC, {"postscript"}, {"application/postscript"}),
    "wmf": (G_IMG, {"windows-metafile"}, {"image/wmf", "image/x-wmf", "application/x-msmetafile"}),
    "emf": (G_IMG, {"windows-metafile"}, {"image/emf", "image/x-emf"}),
    "sgi": (G_IMG, {"sgi"}, {"image/x-rgb", "image/sgi", "image/x-sgi"}),
    "pcx": (G_IMG, {"pcx"}, {"image/vnd.zbrush.pcx", "image/x-pcx"}),
    "ttf": (G_FONT, {"ttf"}, {"font/ttf", "font/sfnt", "application/x-font-ttf", "application/font-sfnt"}),
    "otf": (G_FONT, {"otf"}, {"font/otf", "font/sfnt", "application/vnd.ms-opentype"}),
    "ttc": (G_FONT, {"ttc"}, {"font/collection"}),
    "woff": (G_FONT, {"woff"}, {"font/woff", "application/font-woff"}),
    "woff2": (G_FONT, {"woff2"}, {"font/woff2"}),
    "eot": (G_FONT, {"eot"}, {"application/vnd.ms-fontobject"}),
    "pfb": (G_FONT, {"pfb", "type1-pfb"}, {"application/x-font-type1", "font/type1", "font/x-postscript-pfb"}),
    "pfa": (G_FONT, {"pfa", "type1-pfa"}, {"application/x-font-type1", "font/type1", "font/x-postscript-pfa"},
            {"postscript"}, {"application/postscript"}),
    "afm": (G_FONT, {"afm"}, {"application/x-font-afm"}),
    "pcf": (G_FONT, {"pcf"}, {"application/x-font-pcf"}),
    "bdf": (G_FONT, {"bdf"}, {"application/x-font-bdf"}),
    "psf": (G_FONT, {"psf"}, {"application/x-font-linux-psf", "font/x-linux-psf"}),
    "tfm": (G_FONT, {"tfm"}, {"application/x-tex-tfm"}),
    "wav": (G_AV, {"wav"}, {"audio/x-wav", "audio/wav", "audio/vnd.wave"}),
    "ogg": (G_AV, {"ogg-vorbis", "opus", "ogg", "ogg-theora"}, {"audio/ogg", "application/ogg", "video/ogg",
                                                               "audio/x-vorbis+ogg"}),
    "flac": (G_AV, {"flac"}, {"audio/flac", "audio/x-flac"}),
    "mp3": (G_AV, {"mp3"}, {"audio/mpeg"}),
    "aiff": (G_AV, {"aiff"}, {"audio/x-aiff", "audio/aiff"}),
    "au": (G_AV, {"au"}, {"audio/basic"}),
    "midi": (G_AV, {"midi"}, {"audio/midi"}),
    "mp4": (G_AV, {"mp4", "m4a"}, {"video/mp4", "audio/mp4"}),
    "avi": (G_AV, {"avi"}, {"video/x-msvideo"}),
    "pdf": (G_DOC, {"pdf"}, {"application/pdf"}),
    "postscript": (G_DOC, {"postscript"}, {"application/postscript"}),
    "rtf": (G_DOC, {"rtf"}, {"text/rtf", "application/rtf"}),
    "ppd": (G_DOC, {"ppd"}, {"application/vnd.cups-ppd"}),
    "dvi": (G_DOC, {"dvi"}, {"application/x-dvi"}),
    "djvu": (G_DOC, {"djvu"}, {"image/vnd.djvu"}),
    "epub": (G_DOC, {"epub"}, {"application/epub+zip"}),
    "odt": (G_DOC, {"odt"}, {"application/vnd.oasis.opendocument.text"}),
    "ods": (G_DOC, {"ods"}, {"application/vnd.oasis.opendocument.spreadsheet"}),
    "odp": (G_DOC, {"odp"}, {"application/vnd.oasis.opendocument.presentation"}),
    "odg": (G_DOC, {"odg"}, {"application/vnd.oasis.opendocument.graphics"}),
    "ott": (G_DOC, {"ott"}, {"application/vnd.oasis.opendocument.text-template"}),
    "ots": (G_DOC, {"ots"}, {"application/vnd.oasis.opendocument.spreadsheet-template"}),
    "otp": (G_DOC, {"otp"}, {"application/vnd.oasis.opendocument.presentation-template"}),
    "otg": (G_DOC, {"otg"}, {"application/vnd.oasis.opendocument.graphics-template"}),
    "docx": (G_DOC, {"docx"}, {"application/vnd.openxmlformats-officedocument.wordprocessingml.document"}),
    "xlsx": (G_DOC, {"xlsx"}, {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}),
    "pptx": (G_DOC, {"pptx"}, {"application/vnd.openxmlformats-officedocument.presentationml.presentation"}),
    "doc": (G_DOC, {"doc"}, {"application/msword"}),
    "xls": (G_DOC, {"xls"}, {"application/vnd.ms-excel"}),
    "gzip": (G_ARC, {"gzip"}, {"application/gzip", "application/x-gzip"}),
    "bzip2": (G_ARC, {"bzip2"}, {"application/x-bzip2"}),
    "xz": (G_ARC, {"xz"}, {"application/x-xz"}),
    "zstd": (G_ARC, {"zstd"}, {"application/zstd", "application/x-zstd"}),
    "lzma": (G_ARC, {"lzma"}, {"application/x-lzma"}),
    "lz4": (G_ARC, {"lz4"}, {"application/x-lz4"}),
    "compress": (G_ARC, {"compress"}, {"application/x-compress"}),
    "zip": (G_ARC, {"zip"}, {"application/zip"}),
    "jar": (G_ARC, {"jar"}, {"application/java-archive", "application/x-java-archive"}),
    "tar": (G_ARC, {"tar"}, {"application/x-tar", "application/x-gtar", "application/x-ustar"}),
    "7z": (G_ARC, {"7z"}, {"application/x-7z-compressed"}),
    "ar": (G_ARC, {"ar"}, {"application/x-archive"}),
    "cpio": (G_ARC, {"cpio"}, {"application/x-cpio"}),
    "rpm": (G_ARC, {"rpm"}, {"application/x-rpm"}),
    "elf": (G_EXE, {"elf"}, {"application/x-executable", "application/x-sharedlib", "application/x-pie-executable",
                             "application/x-object", "application/x-coredump"}),
    "pe": (G_EXE, {"pe-exe", "pe-dll", "msdos"}, {"application/vnd.microsoft.portable-executable",
                                                 "application/x-dosexec", "application/x-msdownload"}),
    "java-class": (G_EXE, {"java-class"}, {"application/x-java-applet", "application/java-vm"}),
    "pyc": (G_EXE, {"pyc"}, {"application/x-bytecode.python", "application/x-python-code"}),
    "wasm": (G_EXE, {"wasm"}, {"application/wasm"}),
    "coff": (G_EXE, {"coff"}, {"application/x-coff"}),
    "npy": (G_DATA, {"npy"}, {"application/x-numpy-data", "application/x-npy"}),
    "npz": (G_DATA, {"npz"}, {"application/x-numpy-archive"}),
    "matlab": (G_DATA, {"matlab", "matlab-v4", "matlab-v5"}, {"application/x-matlab-data"}),
    "idl-save": (G_DATA, {"idl-save"}, {"application/x-idl-save"}),
    "nifti": (G_DATA, {"nifti", "nifti1", "nifti2"}, {"image/x-nifti", "application/x-nifti", "image/x.nifti"}),
    "hdf5": (G_DATA, {"hdf5"}, {"application/x-hdf5", "application/x-hdf"}),
    "netcdf": (G_DATA, {"netcdf"}, {"application/x-netcdf"}),
    "sas": (G_DATA, {"sas", "sas7bdat"}, {"application/x-sas-data"}),
    "spss": (G_DATA, {"spss", "spss-sav"}, {"application/x-spss-sav"}),
    "stata": (G_DATA, {"stata", "dta"}, {"application/x-stata-dta"}),
    "dbase": (G_DATA, {"dbase", "dbf"}, {"application/x-dbf", "application/dbase"}),
    "parquet": (G_DATA, {"parquet"}, {"application/vnd.apache.parquet", "application/x-parquet"}),
    "sqlite": (G_DATA, {"sqlite"}, {"application/vnd.sqlite3", "application/x-sqlite3"}),
    "pickle": (G_DATA, {"pickle"}, {"application/x-python-pickle", "application/python-pickle"}),
    "icc": (G_DATA, {"icc"}, {"application/vnd.iccprofile"}),
    "pgp-keyring": (G_DATA, {"pgp-keyring", "pgp-public-keyring", "openpgp-keyring"}, {"application/pgp-keys"}),
    "gettext-mo": (G_SYS, {"gettext-mo"}, {"application/x-gettext-translation"}),
    "qm": (G_SYS, {"qm", "qt-qm"}, {"application/x-qt-qm", "application/x-qtranslation"}),
    "tzif": (G_SYS, {"tzif"}, {"application/x-tzif", "application/vnd.tzif"}),
    "terminfo": (G_SYS, {"terminfo", "terminfo2"}, {"application/x-terminfo", "application/x-terminfo2"}),
    "python": (G_SRC, {"python", "python-script"}, {"text/x-python", "text/x-script.python", "text/x-python3"}),
    "javascript": (G_SRC, {"javascript", "node-script"}, {"text/javascript", "application/javascript",
                                                         "application/x-javascript"}),
    "typescript": (G_SRC, {"typescript"}, {"text/x-typescript", "application/typescript",
                                          "application/x-typescript"}),
    "c": (G_SRC, {"c", "c-header"}, {"text/x-c", "text/x-csrc", "text/x-chdr"}),
    "c-or-c++": (G_SRC, {"c", "cpp", "c-header", "cpp-header"}, {"text/x-c", "text/x-c++", "text/x-csrc",
                                                                "text/x-chdr", "text/x-c++src", "text/x-c++hdr"}),
    "c++": (G_SRC, {"cpp"}, {"text/x-c++", "text/x-c++src", "text/x-c++hdr"}),
    "go": (G_SRC, {"go"}, {"text/x-go"}),
    "perl": (G_SRC, {"perl", "perl-script"}, {"text/x-perl", "application/x-perl"}),
    "ruby": (G_SRC, {"ruby", "ruby-script"}, {"text/x-ruby", "application/x-ruby"}),
    "tcl": (G_SRC, {"tcl", "tcl-script"}, {"text/x-tcl", "application/x-tcl"}),
    "php": (G_SRC, {"php", "php-script"}, {"text/x-php", "application/x-php"}),
    "lua": (G_SRC, {"lua", "lua-script"}, {"text/x-lua"}),
    "shell": (G_SRC, {"shell", "shell-script"}, {"text/x-shellscript", "application/x-sh", "text/x-sh"}),
    "css": (G_SRC, {"css"}, {"text/css"}),
    "r": (G_SRC, {"r"}, {"text/x-r", "text/x-r-source"}),
    "asm": (G_SRC, {"asm", "assembly"}, {"text/x-asm"}),
    "m4": (G_SRC, {"m4"}, {"text/x-m4"}),
    "makefile": (G_SRC, {"makefile"}, {"text/x-makefile"}),
    "cmake": (G_SRC, {"cmake"}, {"text/x-cmake"}),
    "tex": (G_SRC, {"tex", "latex"}, {"text/x-tex", "text/x-latex", "application/x-tex"}),
    "vim": (G_SRC, {"vim"}, {"text/x-vim"}),
    "linker-script": (G_SRC, {"linker-script"}, {"text/x-linker-script"}),
    "troff": (G_TEXT, {"troff", "man"}, {"text/troff", "text/x-troff", "text/x-troff-man"}),
    "html": (G_TEXT, {"html", "xhtml"}, {"text/html", "application/xhtml+xml"}),  # XHTML is HTML too
    "xhtml": (G_TEXT, {"xhtml"}, {"application/xhtml+xml"}, {"html"}, {"text/html"}),
    "xml": (G_TEXT, {"xml"}, {"text/xml", "application/xml"}),
    "xslt": (G_TEXT, {"xslt", "xml"}, {"application/xslt+xml", "text/xml", "application/xml"}),
    "json": (G_TEXT, {"json"}, {"application/json"}),
    "jsonl": (G_TEXT, {"jsonl", "json-lines", "ndjson"}, {"application/x-ndjson", "application/jsonl",
                                                        "application/x-jsonlines"}),
    "email": (G_TEXT, {"email", "rfc822", "mbox"}, {"message/rfc822", "application/mbox"}),
    "po": (G_TEXT, {"po", "gettext-po"}, {"text/x-po", "text/x-gettext-translation"}),
    "csv": (G_TEXT, {"csv"}, {"text/csv"}),
    "markdown": (G_TEXT, {"markdown"}, {"text/markdown", "text/x-markdown"}),
    "yaml": (G_TEXT, {"yaml"}, {"application/yaml", "text/yaml", "text/x-yaml", "application/x-yaml"}),
    "diff": (G_TEXT, {"diff"}, {"text/x-diff", "text/x-patch"}),
    "pem": (G_TEXT, {"pem", "pem-certificate", "pem-key", "pem-public-key", "pem-csr"},
            {"application/x-pem-file", "application/pem-certificate-chain", "application/x-x509-ca-cert"}),
    "pgp-armor": (G_TEXT, {"pgp-public-key", "pgp-message", "pgp-signature", "pgp-signed-message"},
                  {"application/pgp-keys", "application/pgp-signature", "application/pgp-encrypted"}),
    "text": (G_TEXT, {"text"}, {"text/plain"}),
}

# Extensions (lower case, the longest that matches first): the label.
EXTENSIONS = {
    "png": "png", "jpg": "jpeg", "jpeg": "jpeg", "gif": "gif", "bmp": "bmp", "ico": "ico", "cur": "cur",
    "tif": "tiff", "tiff": "tiff", "svg": "svg", "svgz": "gzip", "xpm": "xpm", "xbm": "xbm", "pbm": "pnm",
    "pgm": "pnm", "ppm": "pnm", "pnm": "pnm", "pam": "pnm", "webp": "webp", "tga": "targa", "psd": "psd",
    "xcf": "xcf", "gbr": "gimp-brush", "gih": "gimp-pipe", "pat": "gimp-pattern", "ani": "ani", "icns": "icns",
    "exr": "exr", "dds": "dds", "jp2": "jp2", "j2k": "jp2", "fits": "fits", "fit": "fits", "fts": "fits",
    "eps": "eps", "wmf": "wmf", "emf": "emf", "sgi": "sgi", "pcx": "pcx",
    "ttf": "ttf", "otf": "otf", "ttc": "ttc", "woff": "woff", "woff2": "woff2", "eot": "eot", "pfb": "pfb",
    "t1": "pfa", "pfa": "pfa", "afm": "afm", "pcf": "pcf", "bdf": "bdf", "psf": "psf", "psfu": "psf",
    "tfm": "tfm",
    "wav": "wav", "oga": "ogg", "ogg": "ogg", "opus": "ogg", "ogv": "ogg", "flac": "flac", "mp3": "mp3",
    "aif": "aiff", "aiff": "aiff", "aifc": "aiff", "au": "au", "snd": "au", "mid": "midi", "midi": "midi",
    "mp4": "mp4", "m4a": "mp4", "avi": "avi",
    "pdf": "pdf", "ps": "postscript", "rtf": "rtf", "dvi": "dvi", "djvu": "djvu", "epub": "epub", "odt": "odt",
    "ods": "ods", "odp": "odp", "odg": "odg", "ott": "ott", "ots": "ots", "otp": "otp", "otg": "otg",
    "docx": "docx", "xlsx": "xlsx", "pptx": "pptx", "doc": "doc", "xls": "xls",
    "gz": "gzip", "tgz": "gzip", "bz2": "bzip2", "xz": "xz", "zst": "zstd", "lzma": "lzma", "lz4": "lz4",
    "z": "compress", "zip": "zip", "jar": "jar", "tar": "tar", "7z": "7z", "a": "ar", "cpio": "cpio",
    "rpm": "rpm",
    "so": "elf", "o": "elf", "exe": "pe", "dll": "pe", "class": "java-class", "pyc": "pyc", "wasm": "wasm",
    "npy": "npy", "npz": "npz", "mat": "matlab", "nii": "nifti", "h5": "hdf5", "hdf5": "hdf5", "hdf": "hdf5",
    "nc": "netcdf", "sas7bdat": "sas", "dta": "stata", "dbf": "dbase", "parquet": "parquet",
    "sqlite": "sqlite", "sqlite3": "sqlite", "pickle": "pickle", "pkl": "pickle", "icc": "icc", "icm": "icc",
    "mo": "gettext-mo", "gmo": "gettext-mo", "qm": "qm", "gpg": "pgp-keyring",
    "py": "python", "js": "javascript", "mjs": "javascript", "cjs": "javascript", "ts": "typescript",
    "mts": "typescript", "cts": "typescript", "c": "c", "h": "c-or-c++", "cc": "c++", "cpp": "c++",
    "cxx": "c++", "hpp": "c++", "hh": "c++", "hxx": "c++", "ipp": "c++", "go": "go", "pl": "perl",
    "pm": "perl", "rb": "ruby", "tcl": "tcl", "php": "php", "lua": "lua", "sh": "shell", "bash": "shell",
    "css": "css", "r": "r", "s": "asm", "asm": "asm", "m4": "m4", "mk": "makefile", "am": "makefile",
    "cmake": "cmake", "tex": "tex", "sty": "tex", "cls": "tex", "ltx": "tex", "dtx": "tex", "vim": "vim",
    "html": "html", "htm": "html", "xhtml": "xhtml", "xml": "xml", "xsl": "xslt", "xsd": "xml", "json": "json",
    "po": "po", "pot": "po", "csv": "csv", "md": "markdown", "yaml": "yaml", "yml": "yaml", "diff": "diff",
    "patch": "diff", "pem": "pem", "crt": "pem", "asc": "pgp-armor", "txt": "text",
}
# Names with no extension that say what they are.
NAMES = {"makefile": "makefile", "gnumakefile": "makefile", "cmakelists.txt": "cmake"}

# Rules by package (fnmatch over the path inside the package), tried before
# the extension: files whose kind the package decides.
BY_PACKAGE = {
    "tzdata": [("usr/share/zoneinfo/*", "tzif")],
    "ncurses-term": [("usr/share/terminfo/*/*", "terminfo")],
    "ncurses-base": [("lib/terminfo/*/*", "terminfo"), ("usr/share/terminfo/*/*", "terminfo")],
    "bash-completion": [("usr/share/bash-completion/completions/*", "shell")],
    "binutils-x86-64-linux-gnu": [("usr/lib/x86_64-linux-gnu/ldscripts/*", "linker-script")],
    "dmz-cursor-theme": [("usr/share/icons/*/cursors/*", "xcursor")],
    "xcursor-themes": [("usr/share/icons/*/cursors/*", "xcursor")],
    "python3-scipy": [("*/scipy/io/tests/data/*.sav", "idl-save")],
    "python3-pandas": [("*/io/data/spss/*.sav", "spss")],
    "golang-1.19-src": [("*/cmd/internal/test2json/testdata/*.json", "jsonl")],
    # babelbib's .bdf files are LaTeX (docstrip output), not BDF fonts.
    "texlive-latex-base": [("*/tex/latex/babelbib/*.bdf", "tex")],
    "libpython3.11-testsuite": [("*/test_email/data/msg_*.txt", "email")],
    "debian-keyring": [("usr/share/keyrings/*.gpg", "pgp-keyring"), ("usr/share/keyrings/*.pgp", "pgp-keyring")],
    "kbd": [("usr/share/consolefonts/*.psf*.gz", "gzip"), ("usr/share/consolefonts/*.psf", "psf")],
}
# Hand-checked files that are not what their name says (path inside the
# package: the label they really are, or None to leave them out).
HAND_CHECKED = {
    # A Go object archive: an ar archive of the object and its export data.
    ("golang-1.19-src", "usr/share/go-1.19/src/cmd/objdump/testdata/go116.o"): "ar",
    # The web-cast wizard's page templates: HTML with placeholders, named .pl.
    ("libreoffice-common", "usr/lib/libreoffice/share/config/webcast/edit.pl"): "html",
    ("libreoffice-common", "usr/lib/libreoffice/share/config/webcast/index.pl"): "html",
    # The generic printer's description: a PPD file, named .PS.
    ("libreoffice-common", "usr/lib/libreoffice/share/psprint/driver/SGENPRT.PS"): "ppd",
}

# Names of the format as a whole rather than of the labelled one.
GENERIC_IDS = {"text", "data", "zip", "xml", "json", "cfb", "empty"}
GENERIC_MIMES = {"text/plain", "application/octet-stream", "application/zip", "text/xml", "application/xml",
                 "application/json", "application/x-ole-storage", "application/CDFV2", "inode/x-empty",
                 "application/x-empty"}


def run(cmd, check=True, **kw):
    return subprocess.run(cmd, check=check, **kw)


def fetch(cache):
    """Every package unpacked under cache/deb/NAME and cache/npm/NAME: the
    folders of each package (made once, reused)."""
    trees = []
    debs = os.path.join(cache, "debs")
    os.makedirs(debs, exist_ok=True)
    for name in DEBIAN:
        tree = os.path.join(cache, "deb", name)
        if not os.path.isdir(tree):
            have = [f for f in os.listdir(debs) if f.startswith(name + "_") and f.endswith(".deb")]
            if not have:
                run(["apt-get", "download", "-q", name], cwd=debs, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                have = [f for f in os.listdir(debs) if f.startswith(name + "_") and f.endswith(".deb")]
            shutil.rmtree(tree + ".part", ignore_errors=True)
            os.makedirs(tree + ".part")
            run(["dpkg", "-x", os.path.join(debs, sorted(have)[-1]), tree + ".part"])
            os.rename(tree + ".part", tree)
        trees.append(("deb", name, tree))
    tgzs = os.path.join(cache, "tgz")
    os.makedirs(tgzs, exist_ok=True)
    for name in NPM:
        tree = os.path.join(cache, "npm", name.replace("/", "__"))
        if not os.path.isdir(tree):
            out = run(["npm", "pack", "--silent", "--pack-destination", tgzs, name], stdout=subprocess.PIPE,
                      stderr=subprocess.DEVNULL).stdout.decode().split()
            shutil.rmtree(tree + ".part", ignore_errors=True)
            os.makedirs(tree + ".part")
            run(["tar", "-xzf", os.path.join(tgzs, out[-1]), "-C", tree + ".part"])
            os.rename(tree + ".part", tree)
        trees.append(("npm", name, tree))
    return trees


def label_of(package, rel):
    for pattern, label in BY_PACKAGE.get(package, ()):
        if fnmatch.fnmatch(rel, pattern):
            return label
    base = os.path.basename(rel).lower()
    if base in NAMES:
        return NAMES[base]
    if base.endswith(".d.ts"):
        return "typescript"
    if "." not in base.lstrip("."):
        return None
    return EXTENSIONS.get(base.rsplit(".", 1)[1])


def collect(trees, per_label, seed):
    """(path, package, label) of every labelled file, per_label at most of a
    package and label."""
    chosen = []
    for kind, package, tree in trees:
        by_label = collections.defaultdict(list)
        for root, dirs, names in os.walk(tree):
            dirs.sort()
            for name in sorted(names):
                path = os.path.join(root, name)
                rel = os.path.relpath(path, tree)
                if "\n" in path or os.path.islink(path) or not os.path.isfile(path):
                    continue
                if os.path.getsize(path) == 0:
                    continue
                label = HAND_CHECKED.get((package, rel), label_of(package, rel))
                if label is None or (package, rel) in HAND_CHECKED and HAND_CHECKED[(package, rel)] is None:
                    continue
                by_label[label].append(path)
        for label, paths in sorted(by_label.items()):
            if len(paths) > per_label:
                paths = sorted(random.Random("%s %s %d" % (package, label, seed)).sample(paths, per_label))
            chosen.extend((p, "%s:%s" % (kind, package), label) for p in paths)
    return chosen


def write_list(paths, where):
    with open(where, "wb") as f:
        f.write(b"".join(os.fsencode(p) + b"\n" for p in paths))


def orvtype_names(tool, listing, count):
    out = run([tool, "--json", "--files-from", listing], stdout=subprocess.PIPE,
              stderr=subprocess.DEVNULL, check=False).stdout
    rows = [json.loads(line) for line in out.splitlines()]
    if len(rows) != count:
        sys.exit("orvtype gave %d lines for %d files" % (len(rows), count))
    return rows


def file_mimes(listing, count):
    out = run(["file", "--mime-type", "-b", "-f", listing], stdout=subprocess.PIPE).stdout
    lines = out.decode(errors="replace").splitlines()
    if len(lines) != count:
        sys.exit("file gave %d lines for %d files" % (len(lines), count))
    return lines


def judge(label, ids, mime):
    """right, generic or wrong, for a tool that says format ids `ids` (a set,
    maybe empty) and media type `mime`."""
    _, want_ids, want_mimes, *shell = LABELS[label]
    if ids & want_ids or mime in want_mimes:
        return "right"
    shell_ids, shell_mimes = shell if shell else (set(), set())
    if ids & (GENERIC_IDS | shell_ids) or (not ids and mime in GENERIC_MIMES | shell_mimes):
        return "generic"
    return "wrong"


def timed(cmd, rounds=3):
    """The fastest of a few runs, the files in the page cache after the first."""
    best = None
    for _ in range(rounds):
        start = time.perf_counter()
        run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        took = time.perf_counter() - start
        best = took if best is None else min(best, took)
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_build = os.environ.get("ORV_BUILD_DIR", os.path.join(HERE, "build/rel"))
    ap.add_argument("--build", default=default_build, help="the build folder: its accuracy/ caches the packages")
    ap.add_argument("--tool", help="the orvtype tool (default BUILD/cli/orvtype)")
    ap.add_argument("--per-label", type=int, default=60, help="at most this many files of a package and label")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--wrong", type=int, default=40, help="how many wrong names of each tool to list")
    ap.add_argument("--fetch-only", action="store_true")
    ap.add_argument("--json", help="write every file's labels and names here")
    args = ap.parse_args()
    cache = os.path.abspath(os.path.join(args.build, "accuracy"))
    trees = fetch(cache)
    if args.fetch_only:
        return 0
    tool = args.tool or os.path.join(args.build, "cli/orvtype")
    if not os.access(tool, os.X_OK):
        sys.exit("no tool at %s: build it first (cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release && "
                 "cmake --build build/rel), or give --tool" % tool)
    if shutil.which("file") is None:
        sys.exit("file is not installed (apt-get install file)")
    chosen = collect(trees, args.per_label, args.seed)
    listing = os.path.join(cache, "files.list")
    write_list([p for p, _, _ in chosen], listing)
    ours = orvtype_names(tool, listing, len(chosen))
    theirs = file_mimes(listing, len(chosen))

    groups = collections.defaultdict(collections.Counter)
    wrong = {"orvtype": [], "file": []}
    rows = []
    for (path, package, label), o, f in zip(chosen, ours, theirs):
        group = LABELS[label][0]
        o_ids = {o.get("format") or ""}
        v_o = judge(label, o_ids, o.get("mime") or "application/octet-stream")
        v_f = judge(label, set(), f)
        counts = groups[group]
        counts["files"] += 1
        counts["orvtype " + v_o] += 1
        counts["file " + v_f] += 1
        if v_o == "wrong":
            wrong["orvtype"].append((label, o.get("format"), path))
        if v_f == "wrong":
            wrong["file"].append((label, f, path))
        rows.append({"path": path, "package": package, "label": label, "orvtype": o.get("format"),
                     "orvtype_mime": o.get("mime"), "file": f, "orvtype_verdict": v_o, "file_verdict": v_f})

    packages = {p for _, p, _ in chosen}
    print("%d files from %d packages (%d Debian, %d npm), %d labels\n" % (
        len(chosen), len(packages), sum(p.startswith("deb:") for p in packages),
        sum(p.startswith("npm:") for p in packages), len({l for _, _, l in chosen})))
    print("| group | files | orvtype right | generic | wrong | `file` right | generic | wrong |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    total = collections.Counter()
    for group in sorted(groups, key=lambda g: -groups[g]["files"]):
        c = groups[group]
        total.update(c)
        print("| %s | %d | %d | %d | %d | %d | %d | %d |" % (
            group, c["files"], c["orvtype right"], c["orvtype generic"], c["orvtype wrong"], c["file right"],
            c["file generic"], c["file wrong"]))
    n = max(total["files"], 1)

    def pct(k):
        return "%d (%.1f %%)" % (total[k], 100.0 * total[k] / n)
    print("| **all** | %d | %s | %s | %s | %s | %s | %s |" % (
        total["files"], pct("orvtype right"), pct("orvtype generic"), pct("orvtype wrong"), pct("file right"),
        pct("file generic"), pct("file wrong")))

    for side in ("orvtype", "file"):
        found = wrong[side]
        print("\n%s: %d wrong names (label: said)" % (side, len(found)))
        for (label, said), n_ in collections.Counter((l, s) for l, s, _ in found).most_common(args.wrong):
            sample = next(p for l, s, p in found if l == label and s == said)
            print("  %4d  %-14s %-28s %s" % (n_, label, said, os.path.relpath(sample, cache)))

    t_orv = timed([tool, "-b", "-j", "1", "--files-from", listing])
    t_file = timed(["file", "-b", "-f", listing])
    print("\nspeed, the fastest of 3 runs: orvtype -j 1 %.3f s, file -b -f %.2f s (%.0f times as fast)" % (
        t_orv, t_file, t_file / max(t_orv, 1e-9)))
    if args.json:
        with open(args.json, "w") as out:
            json.dump(rows, out, indent=0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
