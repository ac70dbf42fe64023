#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Compares the library's descriptions with libmagic's `file --mime-type -b`
over the regular files of a folder, and prints a table a format (the
library's format id): files, how many of them `file` gives the same media
type, and each kind of disagreement with a few sample paths to judge by hand.

  scripts/compare-file.py [--library LIB] [--max N] [--seed S] [--samples K] [--specific] [FOLDER...]

FOLDER is /usr/share unless given; --max takes a random sample of N of its
files (seeded, so that runs compare). LIB is the built liborvtype.so
(ORVTYPE_LIBRARY, else build/t/src/liborvtype.so under the project).
--specific counts only the files to which `file` gives a specific type (not
text/plain nor application/octet-stream, a kind of source code counting as
specific), and prints how many of them the library gives the same."""

import argparse
import collections
import ctypes
import os
import random
import subprocess
import sys
import tempfile

# Media types the two name differently for the same thing: each alias to one
# name, on both sides.
ALIASES = {
    "application/x-gzip": "application/gzip",
    "application/x-zstd": "application/zstd",
    "application/x-pie-executable": "application/x-executable",
    "application/x-sharedlib": "application/x-executable",
    "application/x-object": "application/x-executable",
    "application/x-dosexec": "application/vnd.microsoft.portable-executable",
    "image/x-ms-bmp": "image/bmp",
    "image/x-icon": "image/vnd.microsoft.icon",
    "application/x-font-ttf": "font/ttf",
    "font/sfnt": "font/ttf",
    "application/vnd.ms-opentype": "font/otf",
    "audio/x-wav": "audio/wav",
    "audio/vnd.wave": "audio/wav",
    "text/x-c": "text/plain",
    "text/x-c++": "text/plain",
    "text/x-java": "text/plain",
    "text/x-makefile": "text/plain",
    "text/x-asm": "text/plain",
    "text/x-tex": "text/plain",
    "text/x-po": "text/plain",
    "text/x-diff": "text/plain",
    "text/x-ruby": "text/plain",
    "text/x-lisp": "text/plain",
    "text/x-msdos-batch": "text/plain",
    "application/x-wine-extension-ini": "text/plain",
    "inode/x-empty": "application/x-empty",
    "application/javascript": "text/javascript",
    "application/x-javascript": "text/javascript",
}


class Description(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("code", ctypes.c_uint16), ("origin", ctypes.c_uint16),
                ("opened", ctypes.c_uint32), ("reserved", ctypes.c_uint32), ("format", ctypes.c_char_p),
                ("name", ctypes.c_char_p), ("mime", ctypes.c_char_p), ("extension", ctypes.c_char_p),
                ("charset", ctypes.c_char_p), ("reason", ctypes.c_char_p)]


def load(path):
    lib = ctypes.CDLL(path)
    lib.ORVDescribe.restype = ctypes.c_uint16
    lib.ORVDescribe.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p,
                                ctypes.c_void_p, ctypes.POINTER(Description)]
    return lib


def describe(lib, path):
    d = Description(size=ctypes.sizeof(Description))
    lib.ORVDescribe(None, os.fsencode(path), None, 0, None, None, ctypes.byref(d))
    fmt = d.format.decode() if d.format else "(not opened)"
    mime = d.mime.decode() if d.mime else "application/octet-stream"
    return fmt, mime


def regular_files(folder):
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.isfile(path) and not os.path.islink(path) and os.access(path, os.R_OK):
                yield path


def file_mimes(paths):
    # One run of `file` over a list of names; -b prints one type a line, in order.
    with tempfile.NamedTemporaryFile("wb", suffix=".list") as listing:
        listing.write(b"".join(os.fsencode(p) + b"\n" for p in paths))
        listing.flush()
        out = subprocess.run(["file", "--mime-type", "-b", "-f", listing.name], check=True,
                             stdout=subprocess.PIPE).stdout
    lines = out.decode(errors="replace").splitlines()
    if len(lines) != len(paths):
        sys.exit("file gave %d lines for %d files (a name with a newline?)" % (len(lines), len(paths)))
    return lines


# With --specific a kind of text is a type of its own, not text/plain.
SPECIFIC_ALIASES = {k: v for k, v in ALIASES.items() if v != "text/plain"}


def norm(mime, aliases=ALIASES):
    mime = mime.lower()  # media types are compared without regard to case
    return aliases.get(mime, mime)


VAGUE = ("application/octet-stream", "text/plain")


def kind_of(ours, theirs):
    """agree, or which side names the file more closely, or differ."""
    ours, theirs = norm(ours), norm(theirs)
    if ours == theirs:
        return "agree"
    if theirs in VAGUE and ours not in VAGUE:
        return "ours"
    if ours in VAGUE and theirs not in VAGUE:
        return "theirs"
    return "differ"


def specific(lib, paths, theirs, args):
    """Agreement where `file` names a specific type, and the disagreements
    by pair, largest first, with sample paths."""
    pairs = collections.Counter()
    samples = collections.defaultdict(list)
    counted = agreed = 0
    for path, their in zip(paths, theirs):
        their = norm(their, SPECIFIC_ALIASES)
        if their in VAGUE or their == "application/x-empty":
            continue
        fmt, ours = describe(lib, path)
        counted += 1
        if norm(ours, SPECIFIC_ALIASES) == their:
            agreed += 1
            continue
        pairs[(fmt, ours, their)] += 1
        if len(samples[(fmt, ours, their)]) < args.samples:
            samples[(fmt, ours, their)].append(path)
    print("%d files of %s; `file` names a specific type for %d, and the library gives the same for %d (%.1f%%)\n"
          % (len(paths), " ".join(args.folders), counted, agreed, 100.0 * agreed / max(counted, 1)))
    print("| files | library (format: media type) | `file` |")
    print("|---:|---|---|")
    for (fmt, ours, their), n in pairs.most_common(args.top):
        print("| %d | %s: %s | %s |" % (n, fmt, ours, their))
    print("\nSamples:")
    for key, n in pairs.most_common(args.top):
        print("  %5d  %s: %s \u2260 %s" % (n, key[0], key[1], key[2]))
        for s in samples[key]:
            print("           " + s)
    return 0


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folders", nargs="*", default=["/usr/share"])
    ap.add_argument("--specific", action="store_true", help="only the files file gives a specific type")
    ap.add_argument("--library", default=os.environ.get("ORVTYPE_LIBRARY",
                                                        os.path.join(here, "build/t/src/liborvtype.so")))
    ap.add_argument("--max", type=int, default=0, help="a seeded random sample of at most this many files")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--samples", type=int, default=3, help="sample paths shown for each disagreement")
    ap.add_argument("--top", type=int, default=15, help="how many of the largest disagreements to sample")
    args = ap.parse_args()

    lib = load(args.library)
    paths = [p for folder in args.folders for p in regular_files(folder) if "\n" not in p]
    if args.max and len(paths) > args.max:
        paths = sorted(random.Random(args.seed).sample(paths, args.max))
    theirs = file_mimes(paths)
    if args.specific:
        return specific(lib, paths, theirs, args)

    rows = collections.defaultdict(lambda: {"files": 0, "agree": 0, "ours": 0, "theirs": 0, "differ": 0,
                                            "kinds": collections.Counter(), "samples": collections.defaultdict(list)})
    totals = collections.Counter()
    for path, their in zip(paths, theirs):
        fmt, ours = describe(lib, path)
        row = rows[fmt]
        row["files"] += 1
        verdict = kind_of(ours, their)
        row[verdict] += 1
        totals[verdict] += 1
        if verdict == "agree":
            continue
        kind = "%s \u2260 %s" % (ours, their)
        row["kinds"][kind] += 1
        if len(row["samples"][kind]) < args.samples:
            row["samples"][kind].append(path)

    n = max(len(paths), 1)
    print("%d files of %s: the same media type for %d (%.1f%%); only the library names %d, "
          "only file %d; %d differ\n" % (len(paths), " ".join(args.folders), totals["agree"], 100.0 * totals["agree"] / n,
                                    totals["ours"], totals["theirs"], totals["differ"]))
    print("| format | files | same | only the library names | only file names | differ | disagreements (library \u2260 file: count) |")
    print("|---|---:|---:|---:|---:|---:|---|")
    order = sorted(rows.items(), key=lambda item: (-item[1]["files"], item[0]))
    for fmt, row in order:
        kinds = "; ".join("%s: %d" % (k, c) for k, c in row["kinds"].most_common(3))
        more = len(row["kinds"]) - 3
        if more > 0:
            kinds += "; %d more kinds" % more
        print("| %s | %d | %d | %d | %d | %d | %s |" % (fmt, row["files"], row["agree"], row["ours"], row["theirs"],
                                                        row["differ"], kinds))
    print("\nSamples of the largest disagreements:")
    kinds = [(n, fmt, k, rows[fmt]["samples"][k]) for fmt, row in rows.items() for k, n in row["kinds"].items()]
    for n, fmt, kind, samples in sorted(kinds, key=lambda x: (-x[0], x[1], x[2]))[:args.top]:
        print("  %5d  %-14s %s" % (n, fmt, kind))
        for s in samples:
            print("           " + s)
    return 0


if __name__ == "__main__":
    sys.exit(main())
