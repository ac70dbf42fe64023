# SPDX-License-Identifier: MIT
"""The archives the tests of -z look inside, made in a folder with Debian's
archivers (or by hand, for the bounds), shared by the tool's tests and the
Python module's. Each builder returns the archive's name in the folder, or
raises Missing naming the archiver that is not installed."""
import gzip
import io
import os
import random
import shutil
import subprocess
import tarfile


class Missing(Exception):
    """An archiver the archive needs is not installed."""


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise Missing(tool + " is not installed")


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    return name


def sh(folder, *args, data=None):
    subprocess.run(args, cwd=folder, check=True, capture_output=True, input=data)


def loose_files(folder, corpus=""):
    """Small files built here and, with the corpus, one of each of its first
    eight folders."""
    names = [write(folder, "note.txt", b"plain words\n"), write(folder, "data.json", b'{"a": [1, 2]}\n'),
             write(folder, "blob.bin", bytes(range(256)) * 4)]
    manifest = os.path.join(corpus, "manifest.tsv")
    if corpus and os.path.exists(manifest):
        seen = set()
        with open(manifest) as f:
            for line in f.read().splitlines()[1:]:
                path = line.split("\t")[0]
                top = path.split("/")[0]
                full = os.path.join(corpus, path)
                if top in seen or not os.path.isfile(full) or os.path.getsize(full) > 200000:
                    continue
                seen.add(top)
                name = "c%d_%s" % (len(seen), os.path.basename(path))
                shutil.copyfile(full, os.path.join(folder, name))
                names.append(name)
                if len(seen) == 8:
                    break
    return names


# Archives of loose files: (name, archiver, command).
MAKERS = [("t.zip", "zip", lambda names: ["zip", "-q", "t.zip"] + names),
          ("t.tar.gz", "tar", lambda names: ["tar", "czf", "t.tar.gz"] + names),
          ("t.tar.xz", "xz", lambda names: ["tar", "cJf", "t.tar.xz"] + names),
          ("t.7z", "7z", lambda names: ["7z", "a", "-bd", "t.7z"] + names),
          ("t.a", "ar", lambda names: ["ar", "rc", "t.a"] + names),
          ("t.cpio", "cpio", None)]


def archive_of(folder, kind, names):
    """The archive `kind` (a name of MAKERS) of the files `names`."""
    archive, tool, command = next(m for m in MAKERS if m[0] == kind)
    need("tar", tool) if kind.startswith("t.tar") else need(tool)
    if command is None:
        sh(folder, "cpio", "-o", "-H", "newc", "-F", archive, data="\n".join(names).encode())
    else:
        sh(folder, *command(names))
    return archive


def lone_gzip(folder):
    """note.txt.gz: compressed data that keeps no name of its own."""
    with gzip.open(os.path.join(folder, "note.txt.gz"), "wb") as f:
        f.write(b"plain words\n")
    return "note.txt.gz"


def nameless_gzip(folder):
    """plain.txt.gz: compressed data that keeps no name: named after the file."""
    return write(folder, "plain.txt.gz", gzip.compress(b"plain words\n", mtime=0))


def nested(folder):
    """outer.zip holding a tarball and a lone gzip."""
    need("zip", "tar")
    write(folder, "note.txt", b"plain words\n")
    lone_gzip(folder)
    sh(folder, "tar", "czf", "inner.tgz", "note.txt")
    sh(folder, "zip", "-q", "outer.zip", "inner.tgz", "note.txt.gz")
    return "outer.zip"


def ratio_bomb(folder):
    """zeros.gz: 64 MiB of zeros, which compress about 1000:1 (tar takes
    them for an empty archive, so they are read again as data)."""
    with gzip.open(os.path.join(folder, "zeros.gz"), "wb", 9) as f:
        for _ in range(64):
            f.write(bytes(1 << 20))
    return "zeros.gz"


def depth_chain(folder, count=5):
    """n5.zip holding n4.zip ... holding n1.zip holding the text n0."""
    need("zip")
    write(folder, "n0", b"plain words\n")
    for i in range(1, count + 1):
        sh(folder, "zip", "-q", "n%d.zip" % i, "n%d.zip" % (i - 1) if i > 1 else "n0")
    return "n%d.zip" % count


def encrypted_zip(folder):
    need("zip")
    write(folder, "note.txt", b"plain words\n")
    sh(folder, "zip", "-q", "-P", "secret", "locked.zip", "note.txt")
    return "locked.zip"


def truncated_tarball(folder):
    """cut.tgz: a text, then noise cut off halfway through."""
    need("tar")
    write(folder, "note.txt", b"plain words\n")
    write(folder, "noise", random.Random(7).randbytes(1 << 20))
    sh(folder, "tar", "czf", "whole.tgz", "note.txt", "noise")
    with open(os.path.join(folder, "whole.tgz"), "rb") as f:
        write(folder, "cut.tgz", f.read()[: 1 << 19])
    return "cut.tgz"


ODD_NAME = "a\nb\x01.txt"


def odd_name(folder):
    """odd.tar: a member whose name holds a newline and a control byte."""
    need("tar")
    write(folder, ODD_NAME, b"plain words\n")
    sh(folder, "tar", "cf", "odd.tar", ODD_NAME)
    return "odd.tar"


def past_bytes(folder):
    """big.gz: 1025 gzip members of 1 MiB each, one stream of 1025 MiB to
    libarchive, at about 335 bytes per byte stored: past the bytes' bound,
    never past the ratio's."""
    line = bytes(random.Random(1).choice(b"abcdefgh") for _ in range(64))
    member = gzip.compress(line * (1 << 14), 9, mtime=0)
    write(folder, "big.gz", member * 1025)
    return "big.gz"


def cpio_of_empty_files(count):
    """A newc cpio of `count` empty files named m000000 on, built in memory."""
    parts = []
    for i in range(count + 1):
        name = b"TRAILER!!!" if i == count else b"m%06d" % i
        fields = (i + 1, 0o100644 if i < count else 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, len(name) + 1, 0)
        entry = b"070701" + b"".join(b"%08X" % v for v in fields) + name + b"\0"
        parts.append(entry + b"\0" * (-len(entry) % 4))
    return b"".join(parts)


def latin_name(folder):
    """latin.tar: a member named in Latin-1, not UTF-8 (caf\xe9.txt)."""
    name = b"caf\xe9.txt".decode("utf-8", "surrogateescape")
    return tar_of(folder, "latin.tar", [(name, b"plain words\n")])


def tar_of(folder, archive, members):
    """A tar (Python's, whatever tar is installed) of (name, bytes) pairs."""
    with tarfile.open(os.path.join(folder, archive), "w", format=tarfile.PAX_FORMAT) as tar:
        for name, content in members:
            info = tarfile.TarInfo(name)
            info.size = len(content)
            tar.addfile(info, io.BytesIO(content))
    return archive


def past_members(folder):
    """outer.tar: a cpio of 100,001 empty files, then note.txt."""
    return tar_of(folder, "outer.tar", [("many.cpio", cpio_of_empty_files(100001)), ("note.txt", b"plain words\n")])


def past_bytes_then_text(folder):
    """big.tar: big.gz, then note.txt."""
    with open(os.path.join(folder, past_bytes(folder)), "rb") as f:
        big = f.read()
    return tar_of(folder, "big.tar", [("big.gz", big), ("note.txt", b"plain words\n")])


def spooled_member(folder):
    """t.zip: big.bin, past the 4 MiB a member is held in memory, and note.txt."""
    need("zip")
    write(folder, "big.bin", bytes(range(256)) * (24 << 10))
    write(folder, "note.txt", b"plain words\n")
    sh(folder, "zip", "-q", "t.zip", "big.bin", "note.txt")
    return "t.zip"


def seek_only_inside(folder):
    """seven.tar: t.7z (noise past 4 MiB, then note.txt), then note.txt.
    7-Zip keeps its directory at the end: t.7z, spooled, is read with seeks."""
    need("7z")
    write(folder, "noise.bin", random.Random(3).randbytes(5 << 20))
    write(folder, "note.txt", b"plain words\n")
    sh(folder, "7z", "a", "-bd", "t.7z", "noise.bin", "note.txt")
    with open(os.path.join(folder, "t.7z"), "rb") as f:
        seven = f.read()
    return tar_of(folder, "seven.tar", [("t.7z", seven), ("note.txt", b"plain words\n")])


def ar_of(members):
    """A System V ar archive of (name, bytes) pairs, built in memory."""
    out = [b"!<arch>\n"]
    for name, data in members:
        out.append(b"%-16s%-12d%-6d%-6d%-8s%-10d`\n" % (name.encode() + b"/", 0, 0, 0, b"644", len(data)))
        out.append(data + (b"\n" if len(data) % 2 else b""))
    return b"".join(out)


def ar_chain(folder, count=70):
    """a70.a holding a69.a ... holding a1.a holding a text: deeper than
    the deepest --depth."""
    data = b"plain words\n"
    name = "note.txt"
    for i in range(1, count + 1):
        data, name = ar_of([(name, data)]), "a%d.a" % i
    return write(folder, name, data)


def names_flood(folder):
    """long.tar: a member with a 60 KiB name, a cpio of 2,000 empty files,
    whose rows carry 120 MB of names."""
    return tar_of(folder, "long.tar", [("n" * 60000, cpio_of_empty_files(2000))])


def header_bomb(folder):
    """dirs.tar.xz: 20,000 headers of one folder, 10 MB of headers in a
    few KB, and no member."""
    import lzma
    info = tarfile.TarInfo("d/")
    info.type = tarfile.DIRTYPE
    header = info.tobuf(tarfile.USTAR_FORMAT)
    return write(folder, "dirs.tar.xz", lzma.compress(header * 20000 + bytes(1024)))


def hole_bomb(folder):
    """holes.tar: a 2 GiB sparse member whose only data is at its end."""
    need("tar", "truncate")
    sh(folder, "truncate", "-s", "2G", "holes")
    with open(os.path.join(folder, "holes"), "r+b") as f:
        f.seek((2 << 30) - 4096)
        f.write(b"plain words\n" * 100)
    sh(folder, "tar", "-cSf", "holes.tar", "holes")
    os.remove(os.path.join(folder, "holes"))
    return "holes.tar"
