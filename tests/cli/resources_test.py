#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every mode of the tool gives back what it took: run under valgrind's
memcheck, no heap block is left and no descriptor is open at exit but the
ones it inherited, whether its inputs were read or failed.

Usage: resources_test.py ORVTYPE
Skipped where valgrind is absent, and for a sanitizer build (whose runtime
keeps blocks and descriptors of its own).
"""
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

BINARY = None
SANITIZED = False

PNG = b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + b"\0" * 40
GIF = b"GIF89a\x01\0\x01\0\0\0\0" + b"\0" * 20


def tar_of(members):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w") as tar:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            tar.addfile(info, io.BytesIO(data))
    return out.getvalue()


@unittest.skipIf(shutil.which("valgrind") is None, "needs valgrind")
class Resources(unittest.TestCase):
    def setUp(self):
        if SANITIZED:
            self.skipTest("the sanitizers' runtime keeps blocks and descriptors of its own")
        self.dir = tempfile.mkdtemp(prefix="orvtype-resources-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.files = os.path.join(self.dir, "files")
        os.makedirs(os.path.join(self.files, "deeper"))
        for name, data in (("a.png", PNG), ("b.gif", GIF), ("deeper/c.txt", b"words\n"), ("empty", b"")):
            with open(os.path.join(self.files, name), "wb") as f:
                f.write(data)
        inner = tar_of([("x.png", PNG), ("y.gif", GIF)])
        self.archive = os.path.join(self.dir, "outer.tar.gz")
        with open(self.archive, "wb") as f:
            f.write(gzip.compress(tar_of([("inner.tar", inner), ("z.png", PNG)])))
        self.cut = os.path.join(self.dir, "cut.tar.gz")
        with open(self.archive, "rb") as f, open(self.cut, "wb") as g:
            g.write(f.read()[:-20])
        self.list = os.path.join(self.dir, "list")
        with open(self.list, "w") as f:
            f.write("\n".join([os.path.join(self.files, "a.png"), os.path.join(self.dir, "missing"), self.files]) + "\n")

    def check(self, label, args, stdin=b""):
        log = os.path.join(self.dir, "memcheck.log")
        proc = subprocess.run(["valgrind", "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=all",
                               "--errors-for-leak-kinds=all", "--track-fds=yes", f"--log-file={log}", BINARY]
                              + args, input=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=120)
        with open(log, encoding="utf-8", errors="replace") as f:
            text = f.read()
        self.assertNotEqual(proc.returncode, 99, f"{label}: memcheck found errors\n{text}")
        self.assertIn("All heap blocks were freed", text, f"{label}\n{text}")
        # Every descriptor listed at exit must have been inherited.
        lines = text.splitlines()
        for i, line in enumerate(lines):
            if re.search(r"== Open [^:]*\d+:", line):
                following = lines[i + 1] if i + 1 < len(lines) else ""
                self.assertIn("<inherited from parent>", following, f"{label}: {line}\n{text}")

    def test_every_mode(self):
        png = os.path.join(self.files, "a.png")
        modes = [
            ("named files", [png, os.path.join(self.files, "b.gif"), os.path.join(self.files, "empty")]),
            ("a missing file and a folder", [os.path.join(self.dir, "missing"), self.files]),
            ("-r", ["-r", self.files]),
            ("-r -j 4 --json", ["-r", "-j", "4", "--json", self.files]),
            ("--files-from", ["--files-from", self.list]),
            ("--mime -b", ["--mime", "-b", png]),
            ("--explain", ["--explain", png]),
            ("--list", ["--list", "0x6800,0x6B00", png, os.path.join(self.files, "b.gif")]),
        ]
        if self.tool_has_archives():
            modes += [
                ("-z into nested archives", ["-z", self.archive]),
                ("-z --json -j 2 on a cut archive", ["-z", "--json", "-j", "2", self.cut, self.archive]),
            ]
        for label, args in modes:
            with self.subTest(label):
                self.check(label, args)
        with self.subTest("standard input"):
            self.check("standard input", ["-"], PNG)
        if self.tool_has_archives():
            with self.subTest("-z from standard input"):
                with open(self.archive, "rb") as f:
                    self.check("-z from standard input", ["-z", "-"], f.read())

    def tool_has_archives(self):
        proc = subprocess.run([BINARY, "-z", os.path.join(self.files, "a.png")], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=60)
        return proc.returncode != 2


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    with open(BINARY, "rb") as binary:
        SANITIZED = b"__asan_init" in binary.read()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Resources)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
