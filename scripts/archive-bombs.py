#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The bombs inside archives, each walked by the tool's -z and by Python's
describe_members: peak resident memory, bytes written to the spool (what
the process wrote, less its output) and seconds, the table in
docs/hostile-input.md. Usage: archive-bombs.py BUILD FOLDER (BUILD a build
folder: its cli/orvtype, src/liborvtype.so.1, archive/liborvtype-archive.so.1)."""
import io
import lzma
import os
import subprocess
import sys
import tarfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "cli"))
import archive_builders as make  # noqa: E402


def tar_bytes(members):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            tar.addfile(info, io.BytesIO(data))
    return out.getvalue()


def bombs(folder):
    empty_ar = make.ar_of([("m%06d" % i, b"") for i in range(100000)])
    inner = lzma.compress(empty_ar)
    yield "100 copies of an xz'd ar of 100,000 empty members", [make.write(
        folder, "flood.tar.xz", lzma.compress(tar_bytes([("c%03d.a.xz" % i, inner) for i in range(100)])))], 1
    yield "a 60 KiB name holding 20,000 members", [make.tar_of(
        folder, "names.tar", [("n" * 61440, make.cpio_of_empty_files(20000))])], 1
    info = tarfile.TarInfo("d/")
    info.type = tarfile.DIRTYPE
    headers = lzma.compress(info.tobuf(tarfile.USTAR_FORMAT) * 400000 + bytes(1024))
    yield "200 MB of tar headers in %d bytes of xz" % len(headers), [make.write(folder, "dirs.tar.xz", headers)], 1
    make.ar_chain(folder)
    yield "70 ar archives each holding the next (--depth 64)", ["a70.a"], 1
    make.sh(folder, "truncate", "-s", "20G", "holes")
    with open(os.path.join(folder, "holes"), "r+b") as f:
        f.seek((20 << 30) - 4096)
        f.write(b"plain words\n" * 100)
    make.sh(folder, "tar", "-cSf", "holes.tar", "holes")
    os.remove(os.path.join(folder, "holes"))
    yield "a 20 GiB sparse member, data at its end", ["holes.tar"], 1
    yield "six of those at -j 6", ["holes.tar"] * 6, 6


def measure(command, folder, env=None):
    """(peak resident MB, MB written but not output, seconds). time(1)
    runs the command: a child of this big process would keep its peak."""
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M %e"] + command, cwd=folder, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    out, written = 0, 0
    os.set_blocking(proc.stdout.fileno(), False)
    while proc.poll() is None:
        try:
            child = open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)).read().split()
            with open("/proc/%s/io" % child[0]) as f:
                written = max(written, int(f.read().split("wchar: ")[1].split()[0]))
        except (OSError, IndexError):
            pass
        out += len(proc.stdout.read() or b"")
        time.sleep(0.005)
    out += len(proc.stdout.read() or b"")
    peak, seconds = proc.stderr.read().decode().split()[-2:]
    return int(peak) / 1024, max(0, written - out) / 1e6, float(seconds)


def main():
    build, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    tool = os.path.join(build, "cli", "orvtype")
    os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, ORVTYPE_LIBRARY=os.path.join(build, "src", "liborvtype.so.1"),
               ORVTYPE_ARCHIVE_LIBRARY=os.path.join(build, "archive", "liborvtype-archive.so.1"),
               PYTHONPATH=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
    walk = "import sys, orvtype\nfor p in sys.argv[1:]:\n    for r in orvtype.describe_members(p, depth=64): pass"
    print("| bomb | tool: MB resident, MB spooled, s | Python: MB resident, MB spooled, s |")
    print("|---|---|---|")
    for name, inputs, jobs in bombs(folder):
        t = measure([tool, "-z", "--depth", "64", "-j", str(jobs)] + inputs, folder)
        p = measure(["/usr/bin/python3", "-c", walk] + inputs[:1], folder, env) if jobs == 1 else None
        py = "%.0f, %.1f, %.2f" % p if p else "(one input at a time)"
        print("| %s | %.0f, %.1f, %.2f | %s |" % ((name,) + t + (py,)))


if __name__ == "__main__":
    main()
