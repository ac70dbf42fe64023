# SPDX-License-Identifier: MIT
"""Damaged archives for -z, built from small sound ones: the cases the
tests of the tool and of Python check line by line, and the sweep behind
the table of damage in docs/tool.md (each cut at every 1 % of its length,
one bad byte in each header field a checksum covers, a member's data cut).
Usage: damage.py ORVTYPE FOLDER prints that table."""
import gzip
import os
import subprocess
import sys
import tarfile

import archive_builders as make

TEXTS = [("f%d.txt" % i, (b"line %d of a plain text\n" % i) * 120) for i in range(1, 5)]
TAR_FIELDS = [("name", 0, 100), ("mode", 100, 8), ("uid", 108, 8), ("gid", 116, 8), ("size", 124, 12),
              ("mtime", 136, 12), ("chksum", 148, 8), ("typeflag", 156, 1), ("linkname", 157, 100),
              ("magic", 257, 6), ("version", 263, 2), ("uname", 265, 32), ("gname", 297, 32),
              ("devmajor", 329, 8), ("devminor", 337, 8), ("prefix", 345, 155)]


def sound(folder):
    """{kind: bytes}: the four texts in each archive -z reads that the
    machine can make."""
    for name, data in TEXTS:
        make.write(folder, name, data)
    names = [n for n, _ in TEXTS]
    made = {}
    with open(os.path.join(folder, make.tar_of(folder, "t.tar", TEXTS)), "rb") as f:
        made["tar"] = f.read()
    made["tar.gz"] = gzip.compress(made["tar"], mtime=0)
    made["gz"] = gzip.compress(TEXTS[0][1], mtime=0)
    commands = {"tar.xz": ["xz", "-c", "t.tar"], "tar.bz2": ["bzip2", "-c", "t.tar"],
                "tar.zst": ["zstd", "-q", "-c", "t.tar"], "zip": ["zip", "-q", "-", *names],
                "7z": ["7z", "a", "-bd", "-so", "-t7z", "-si", "x"], "ar": None, "cpio": None}
    for kind, command in commands.items():
        try:
            if kind == "ar":
                make.need("ar")
                make.sh(folder, "ar", "rc", "t.a", *names)
                data = open(os.path.join(folder, "t.a"), "rb").read()
            elif kind == "cpio":
                make.need("cpio")
                make.sh(folder, "cpio", "-o", "-H", "newc", "-F", "t.cpio", data="\n".join(names).encode())
                data = open(os.path.join(folder, "t.cpio"), "rb").read()
            elif kind == "7z":
                make.need("7z")
                make.sh(folder, "7z", "a", "-bd", "t.7z", *names)
                data = open(os.path.join(folder, "t.7z"), "rb").read()
            else:
                make.need(command[0])
                data = subprocess.run(command, cwd=folder, check=True, capture_output=True).stdout
        except make.Missing:
            continue
        made[kind] = data
    return made


def flip(data, at):
    out = bytearray(data)
    out[at] ^= 0x5A
    return bytes(out)


# (case, kind, how the sound bytes become damaged, the line it must give last)
CASES = [
    ("tar cut in a member's data", "tar", lambda d: d[:700], "damaged archive (cut short)"),
    ("tar.gz missing its last byte", "tar.gz", lambda d: d[:-1], "damaged archive (cut short)"),
    ("tar.gz with a byte of its deflate data changed", "tar.gz", lambda d: flip(d, len(d) // 2),
     "damaged archive"),
    ("tar.gz with its CRC changed", "tar.gz", lambda d: flip(d, len(d) - 6), "damaged archive (a CRC does not match)"),
    ("gz cut in half", "gz", lambda d: d[: len(d) // 2], "damaged archive (cut short)"),
    ("tar with its first header's name changed", "tar", lambda d: flip(d, 3),
     "damaged archive (a header that does not hold, skipped)"),
    ("tar with its second header's size changed", "tar", lambda d: flip(d, 3584 + 130),
     "damaged archive (a header that does not hold, skipped)"),
    ("tar.xz cut in half", "tar.xz", lambda d: d[: len(d) // 2], "damaged archive (cut short)"),
    ("zip without its end record", "zip", lambda d: d[:-10], "damaged archive (cut short)"),
    ("zip with a byte of a member changed", "zip", lambda d: flip(d, zip_data(d)), "damaged archive (a CRC does not match)"),
    ("7z cut in half", "7z", lambda d: d[: len(d) // 2], "damaged archive (cut short)"),
    ("cpio cut in a member's data", "cpio", lambda d: d[:2000], "damaged archive (cut short)"),
    ("ar cut in a member's data", "ar", lambda d: d[:2000], "damaged archive (cut short)"),
]


def zip_data(data):
    """The offset of a byte of the first member's stored data."""
    return 30 + int.from_bytes(data[26:28], "little") + int.from_bytes(data[28:30], "little") + 5


def gzip_times(count):
    data = b"plain words\n"
    for _ in range(count):
        data = gzip.compress(data, mtime=0)
    return data


def run(tool, path):
    proc = subprocess.run([tool, "-z", path], capture_output=True, timeout=120)
    return proc.returncode, proc.stdout.decode("utf-8", "replace").splitlines()


def table(tool, folder):
    """The rows of the table of damage: format, damage, lines given, silent passes."""
    rows = []
    for kind, data in sound(folder).items():
        path = os.path.join(folder, "damaged." + kind)
        ways = [("cut at every 1 %", [data[: len(data) * p // 100] for p in range(1, 100)])]
        if kind == "tar":
            header = 3584  # the second member's header (f2.txt)
            ways += [("one bad byte in header field " + f, [flip(data, header + at)]) for f, at, _ in TAR_FIELDS]
        if kind in ("tar.gz", "gz"):
            ways.append(("one bad byte in the CRC-32 trailer", [flip(data, len(data) - 6)]))
            ways.append(("one bad byte in the deflate data", [flip(data, len(data) // 2)]))
        if kind == "zip":
            ways.append(("one bad byte in a member's stored data", [flip(data, zip_data(data))]))
        for way, damaged in ways:
            said, silent = {}, 0
            for d in damaged:
                with open(path, "wb") as f:
                    f.write(d)
                status, lines = run(tool, path)
                last = lines[-1].split(": ", 1)[-1] if len(lines) > 1 else ""
                if status == 0:
                    silent += 1
                    last = "(silent) " + last
                said[last] = said.get(last, 0) + 1
            text = "; ".join("%s ×%d" % (k or "(no member line)", n) for k, n in sorted(said.items()))
            rows.append((kind, way, text, silent))
    return rows


if __name__ == "__main__":
    print("| format | damage | last line given (× times) | silent |")
    print("|---|---|---|---|")
    for row in table(os.path.abspath(sys.argv[1]), sys.argv[2]):
        print("| %s | %s | %s | %d |" % row)
