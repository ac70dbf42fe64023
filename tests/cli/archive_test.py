# SPDX-License-Identifier: MIT
"""The tool's -z: the members of archives and compressed data, each described
as the loose file with its bytes is, within the walk's bounds. Archives are
made here with Debian's archivers; a test skips where one is absent.
Usage: archive_test.py ORVTYPE [TEST...]"""
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BINARY = None
CORPUS = os.environ.get("ORV_CORPUS_DIR", "")


def run(args, cwd):
    proc = subprocess.run([BINARY] + args, cwd=cwd, capture_output=True, timeout=300)
    return proc.returncode, proc.stdout.decode("utf-8", "surrogateescape"), proc.stderr.decode()


def json_lines(text):
    return [json.loads(line) for line in text.splitlines()]


# The fields a member's JSON shares with a loose file's.
SAME = ("code", "name", "mime", "format", "origin", "extension", "charset", "reason", "label")


def need(*tools):
    for tool in tools:
        if shutil.which(tool) is None:
            raise unittest.SkipTest(tool + " is not installed")


class LookInside(unittest.TestCase):
    def setUp(self):
        status, _, err = run(["-z", os.devnull], ".")
        if status == 2 and "libarchive" in err:
            self.skipTest("the tool is built without libarchive")
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)
        return name

    def sh(self, *args):
        subprocess.run(args, cwd=self.dir, check=True, capture_output=True)

    def members(self):
        """Loose files: small ones built here and a few from the corpus."""
        names = [self.write("note.txt", b"plain words\n"), self.write("data.json", b'{"a": [1, 2]}\n'),
                 self.write("blob.bin", bytes(range(256)) * 4)]
        manifest = os.path.join(CORPUS, "manifest.tsv")
        if CORPUS and os.path.exists(manifest):
            seen = set()
            with open(manifest) as f:
                for line in f.read().splitlines()[1:]:
                    path = line.split("\t")[0]
                    folder = path.split("/")[0]
                    full = os.path.join(CORPUS, path)
                    if folder in seen or not os.path.isfile(full) or os.path.getsize(full) > 200000:
                        continue
                    seen.add(folder)
                    name = "c%d_%s" % (len(seen), os.path.basename(path))
                    shutil.copyfile(full, os.path.join(self.dir, name))
                    names.append(name)
                    if len(seen) == 8:
                        break
        return names

    def test_each_member_is_described_as_the_loose_file(self):
        names = self.members()
        _, out, _ = run(["--json"] + names, self.dir)
        loose = {j["path"]: j for j in json_lines(out)}
        makers = [("t.zip", ["zip", "-q", "t.zip"] + names, "zip"),
                  ("t.tar.gz", ["tar", "czf", "t.tar.gz"] + names, "tar"),
                  ("t.tar.xz", ["tar", "cJf", "t.tar.xz"] + names, "xz"),
                  ("t.7z", ["7z", "a", "-bd", "t.7z"] + names, "7z"),
                  ("t.a", ["ar", "rc", "t.a"] + names, "ar")]
        for archive, command, tool in makers:
            with self.subTest(archive=archive):
                if shutil.which(tool) is None:
                    continue
                self.sh(*command)
                self.check_members(archive, names, loose)
        if shutil.which("cpio"):
            subprocess.run(["cpio", "-o", "-H", "newc", "-F", "t.cpio"], cwd=self.dir, check=True,
                           input="\n".join(names).encode(), capture_output=True)
            self.check_members("t.cpio", names, loose)

    def check_members(self, archive, names, loose):
        status, out, _ = run(["-z", "--json", archive], self.dir)
        lines = json_lines(out)
        self.assertEqual(lines[0]["path"], archive)
        got = {j["member"]: j for j in lines[1:] if j["container"] == [archive]}
        self.assertEqual(sorted(got), sorted(names))
        for name in names:
            self.assertEqual(got[name]["path"], archive + "//" + name)
            self.assertEqual(got[name]["container"], [archive])
            for field in SAME:
                self.assertEqual(got[name][field], loose[name][field], (archive, name, field))
        # Text forms: the loose file's line under the member's name.
        _, text, _ = run(["-z", archive], self.dir)
        _, plain, _ = run(names, self.dir)
        for line in plain.splitlines():
            self.assertIn(archive + "//" + line, text.splitlines())

    def test_without_z_nothing_changes(self):
        self.write("note.txt", b"plain words\n")
        need("zip")
        self.sh("zip", "-q", "t.zip", "note.txt")
        self.assertEqual(run(["t.zip"], self.dir)[1].count("\n"), 1)

    def test_lone_compressed_data_and_nesting(self):
        need("zip", "tar")
        self.write("note.txt", b"plain words\n")
        with gzip.open(os.path.join(self.dir, "note.txt.gz"), "wb") as f:
            f.write(b"plain words\n")
        self.sh("tar", "czf", "inner.tgz", "note.txt")
        self.sh("zip", "-q", "outer.zip", "inner.tgz", "note.txt.gz")
        _, loose, _ = run(["note.txt"], self.dir)
        label = loose.split(": ", 1)[1]
        _, out, _ = run(["-z", "note.txt.gz"], self.dir)
        self.assertEqual(out.splitlines()[1], "note.txt.gz//note.txt: " + label.strip())
        status, out, _ = run(["-z", "--json", "outer.zip"], self.dir)
        self.assertEqual(status, 0)
        paths = [(j["path"], j.get("container"), j.get("member")) for j in json_lines(out)]
        self.assertEqual(paths, [("outer.zip", None, None),
                                 ("outer.zip//inner.tgz", ["outer.zip"], "inner.tgz"),
                                 ("outer.zip//inner.tgz//note.txt", ["outer.zip", "inner.tgz"], "note.txt"),
                                 ("outer.zip//note.txt.gz", ["outer.zip"], "note.txt.gz"),
                                 ("outer.zip//note.txt.gz//note.txt", ["outer.zip", "note.txt.gz"], "note.txt")])
        # Against a caller's list, a member's line has its record's index.
        _, out, _ = run(["-z", "--list", "0x1F00,0x1200", "outer.zip"], self.dir)
        self.assertEqual(out.splitlines()[1], "outer.zip//inner.tgz: [1] gzip compressed data (0x1200)")

    def test_standard_input_and_spooled_members(self):
        need("zip")
        # A member past the memory's bound is spooled; piped input is held as ever.
        self.write("big.bin", bytes(range(256)) * (24 << 10))
        self.write("note.txt", b"plain words\n")
        self.sh("zip", "-q", "t.zip", "big.bin", "note.txt")
        _, loose, _ = run(["big.bin", "note.txt"], self.dir)
        want = ["-: ZIP archive (0x1F00)"] + ["-//" + line for line in loose.splitlines()]
        with open(os.path.join(self.dir, "t.zip"), "rb") as f:
            data = f.read()
        piped = subprocess.run([BINARY, "-z", "-"], input=data, capture_output=True, timeout=60)
        self.assertEqual(piped.stdout.decode().splitlines(), want)
        with open(os.path.join(self.dir, "t.zip"), "rb") as f:
            redirected = subprocess.run([BINARY, "-z", "-"], stdin=f, capture_output=True, timeout=60)
        self.assertEqual(redirected.stdout.decode().splitlines(), want)

    def test_bounds(self):
        need("zip")
        # Zeros compress about 1000:1: past the ratio's bound once past its floor.
        with gzip.open(os.path.join(self.dir, "zeros.gz"), "wb", 9) as f:
            for _ in range(64):
                f.write(bytes(1 << 20))
        status, out, _ = run(["-z", "zeros.gz", "--code"], self.dir)
        self.assertEqual(status, 2)
        self.assertRegex(out.splitlines()[1], r"^zeros\.gz//zeros: not read: more than 1000 bytes decompressed")
        # Nested past --depth: the last one walked names the deeper archive only.
        self.write("n0", b"plain words\n")
        for i in range(1, 6):
            self.sh("zip", "-q", "n%d.zip" % i, "n%d.zip" % (i - 1) if i > 1 else "n0")
        status, out, _ = run(["-z", "--depth", "2", "n5.zip"], self.dir)
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertRegex(lines[2], r"^n5\.zip//n4\.zip//n3\.zip: ZIP archive \(0x1F00\) \[not looked inside: nested deeper than 2\]$")
        self.assertEqual(run(["-z", "--depth", "0", "n5.zip"], self.dir)[0], 2)

    def test_encrypted_damaged_and_odd_names(self):
        need("zip", "tar")
        self.write("note.txt", b"plain words\n")
        self.sh("zip", "-q", "-P", "secret", "locked.zip", "note.txt")
        status, out, _ = run(["-z", "locked.zip"], self.dir)
        self.assertEqual((status, out.splitlines()[1]), (2, "locked.zip//note.txt: encrypted"))

        self.write("noise", os.urandom(1 << 20))
        self.sh("tar", "czf", "whole.tgz", "note.txt", "noise")
        with open(os.path.join(self.dir, "whole.tgz"), "rb") as f:
            self.write("cut.tgz", f.read()[: 1 << 19])
        status, out, _ = run(["-z", "cut.tgz"], self.dir)
        lines = out.splitlines()
        self.assertEqual(status, 2)
        self.assertTrue(lines[1].startswith("cut.tgz//note.txt: text"), lines)
        self.assertTrue(lines[2].startswith("cut.tgz//noise: cannot read ("), lines)
        self.assertRegex(lines[3], r"^cut\.tgz: damaged archive \(.+\)$")

        odd = "a\nb\x01.txt"
        self.write(odd, b"plain words\n")
        self.sh("tar", "cf", "odd.tar", odd)
        _, out, _ = run(["-z", "odd.tar"], self.dir)
        self.assertEqual(out.splitlines()[1], "odd.tar//a\\012b\\001.txt: text, us-ascii (0x1200)")
        _, out, _ = run(["-z", "--json", "odd.tar"], self.dir)
        self.assertEqual(json_lines(out)[1]["member"], odd)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    names = sys.argv[2:]
    loader = unittest.defaultTestLoader
    module = sys.modules[__name__]
    suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
