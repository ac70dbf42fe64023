# SPDX-License-Identifier: MIT
"""The tool's -z: the members of archives and compressed data, each described
as the loose file with its bytes is, within the walk's bounds. Archives are
made here with Debian's archivers; a test skips where one is absent.
Usage: archive_test.py ORVTYPE [TEST...]"""
import json
import os
import resource
import signal
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import archive_builders as make
import damage

BINARY = None
SANITIZED = False
CORPUS = os.environ.get("ORV_CORPUS_DIR", "")


def run(args, cwd):
    proc = subprocess.run([BINARY] + args, cwd=cwd, capture_output=True, timeout=300)
    return proc.returncode, proc.stdout.decode("utf-8", "surrogateescape"), proc.stderr.decode()


def json_lines(text):
    return [json.loads(line) for line in text.splitlines()]


# The fields a member's JSON shares with a loose file's.
SAME = ("code", "name", "mime", "format", "origin", "extension", "charset", "reason", "label")


def need(*tools):
    try:
        make.need(*tools)
    except make.Missing as missing:
        raise unittest.SkipTest(str(missing))


class Base(unittest.TestCase):
    def setUp(self):
        status, _, err = run(["-z", os.devnull], ".")
        if status == 2 and "libarchive" in err:
            self.skipTest("the tool is built without libarchive")
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def write(self, name, data):
        return make.write(self.dir, name, data)

    def sh(self, *args):
        make.sh(self.dir, *args)

class LookInside(Base):
    def test_each_member_is_described_as_the_loose_file(self):
        names = make.loose_files(self.dir, CORPUS)
        _, out, _ = run(["--json"] + names, self.dir)
        loose = {j["path"]: j for j in json_lines(out)}
        for kind, _, _ in make.MAKERS:
            with self.subTest(archive=kind):
                try:
                    archive = make.archive_of(self.dir, kind, names)
                except make.Missing:
                    continue
                self.check_members(archive, names, loose)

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
        make.nested(self.dir)
        _, loose, _ = run(["note.txt"], self.dir)
        label = loose.split(": ", 1)[1]
        _, out, _ = run(["-z", "note.txt.gz"], self.dir)
        self.assertEqual(out.splitlines()[1], "note.txt.gz//note.txt: " + label.strip())
        make.nameless_gzip(self.dir)
        _, out, _ = run(["-z", "plain.txt.gz"], self.dir)
        self.assertEqual(out.splitlines()[1], "plain.txt.gz//plain.txt: " + label.strip())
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
        make.spooled_member(self.dir)
        _, loose, _ = run(["big.bin", "note.txt"], self.dir)
        want = ["-: ZIP archive (0x1F00)"] + ["-//" + line for line in loose.splitlines()]
        with open(os.path.join(self.dir, "t.zip"), "rb") as f:
            data = f.read()
        piped = subprocess.run([BINARY, "-z", "-"], input=data, capture_output=True, timeout=60)
        self.assertEqual(piped.stdout.decode().splitlines(), want)
        with open(os.path.join(self.dir, "t.zip"), "rb") as f:
            redirected = subprocess.run([BINARY, "-z", "-"], stdin=f, capture_output=True, timeout=60)
        self.assertEqual(redirected.stdout.decode().splitlines(), want)

    def test_spooled_member_lines_of_many_inputs(self):
        # Past 1 MiB an input's member lines wait in a spool file, opened by
        # the worker that walks the input and read by whichever thread prints.
        # Sixteen inputs make two shares of eight: one worker prints the
        # other's.
        archive = make.cpio_of_empty_files(40000)
        names = [self.write("s%02d.cpio" % i, archive) for i in range(16)]
        want = []
        for name in names:
            want += ["%s: cpio archive (new ASCII) (0x1200)" % name]
            want += ["%s//m%06d: empty (0xFFFF)" % (name, i) for i in range(40000)]
        self.assertGreater(len("\n".join(want)) // len(names), 1 << 20)
        for jobs in ("1", "4"):
            status, out, err = run(["-z", "-j", jobs] + names, self.dir)
            self.assertEqual((status, err), (1, ""), jobs)  # empty members are unrecognised
            self.assertTrue(out.splitlines() == want, jobs)

    def test_spooled_archive_is_read_with_seeks(self):
        # 7-Zip's directory is at its end: past the bytes held in memory, nested
        # or piped, it is spooled and read back with seeks.
        need("7z")
        make.seek_only_inside(self.dir)
        status, out, err = run(["-z", "--stats", "seven.tar"], self.dir)
        self.assertEqual((status, out.splitlines()), (0, [
            "seven.tar: POSIX tar archive (0x1200)",
            "seven.tar//t.7z: 7-zip archive (0x1200)",
            "seven.tar//t.7z//noise.bin: data (0x1200)",
            "seven.tar//t.7z//note.txt: text, us-ascii (0x1200)",
            "seven.tar//note.txt: text, us-ascii (0x1200)"]))
        self.assertEqual(err, "orvtype: 1 input, 4 members, 2 spooled to a temporary file\n")
        with open(os.path.join(self.dir, "t.7z"), "rb") as f:
            piped = subprocess.run([BINARY, "-z", "-"], input=f.read(), capture_output=True, timeout=60)
        self.assertEqual(piped.stdout.decode().splitlines(), [
            "-: 7-zip archive (0x1200)", "-//noise.bin: data (0x1200)", "-//note.txt: text, us-ascii (0x1200)"])

    def test_bounds(self):
        need("zip")
        # Zeros compress about 1000:1: past the ratio's bound once past its floor.
        make.ratio_bomb(self.dir)
        status, out, _ = run(["-z", "zeros.gz", "--code"], self.dir)
        self.assertEqual(status, 2)
        self.assertRegex(out.splitlines()[1], r"^zeros\.gz//zeros: not read: more than 1000 bytes decompressed")
        # Nested past --depth: the last one walked names the deeper archive only.
        make.depth_chain(self.dir)
        status, out, _ = run(["-z", "--depth", "2", "n5.zip"], self.dir)
        self.assertEqual(status, 0)
        lines = out.splitlines()
        self.assertEqual(len(lines), 3)
        self.assertRegex(lines[2], r"^n5\.zip//n4\.zip//n3\.zip: ZIP archive \(0x1F00\) \[not looked inside: nested deeper than 2\]$")
        self.assertEqual(run(["-z", "--depth", "0", "n5.zip"], self.dir)[0], 2)

    def test_bounds_of_bytes_and_members(self):
        if SANITIZED:
            self.skipTest("a GiB decompressed and 100,000 members take the sanitizers' build too long")
        # Past 1 GiB (and under the ratio): the rest of that input is not
        # read, the next input is.
        make.past_bytes_then_text(self.dir)
        make.lone_gzip(self.dir)
        status, out, _ = run(["-z", "big.tar", "note.txt.gz"], self.dir)
        self.assertEqual(status, 2)
        self.assertEqual(out.splitlines(), [
            "big.tar: POSIX tar archive (0x1200)",
            "big.tar//big.gz: gzip compressed data (0x1200)",
            "big.tar//big.gz//big: not read: more than 1 GiB decompressed from the input",
            "note.txt.gz: gzip compressed data (0x1200)",
            "note.txt.gz//note.txt: text, us-ascii (0x1200)"])
        # Past 100,000 members of the input (many.cpio one of them): a line
        # for the archive, and nothing more of that input is read.
        make.past_members(self.dir)
        status, out, _ = run(["-z", "outer.tar"], self.dir)
        lines = out.splitlines()
        self.assertEqual(status, 2)
        self.assertEqual(len(lines), 100002)
        self.assertEqual(lines[:3], ["outer.tar: POSIX tar archive (0x1200)",
                                     "outer.tar//many.cpio: cpio archive (new ASCII) (0x1200)",
                                     "outer.tar//many.cpio//m000000: empty (0xFFFF)"])
        self.assertEqual(lines[-2:], ["outer.tar//many.cpio//m099998: empty (0xFFFF)",
                                      "outer.tar//many.cpio: members past 100000 not read"])

    def test_encrypted_damaged_and_odd_names(self):
        need("zip", "tar")
        make.encrypted_zip(self.dir)
        status, out, _ = run(["-z", "locked.zip"], self.dir)
        self.assertEqual((status, out.splitlines()[1]), (2, "locked.zip//note.txt: encrypted"))

        make.truncated_tarball(self.dir)
        status, out, _ = run(["-z", "cut.tgz"], self.dir)
        lines = out.splitlines()
        self.assertEqual(status, 2)
        self.assertTrue(lines[1].startswith("cut.tgz//note.txt: text"), lines)
        self.assertTrue(lines[2].startswith("cut.tgz//noise: cannot read ("), lines)
        self.assertRegex(lines[3], r"^cut\.tgz: damaged archive \(.+\)$")

        odd = make.ODD_NAME
        make.odd_name(self.dir)
        _, out, _ = run(["-z", "odd.tar"], self.dir)
        self.assertEqual(out.splitlines()[1], "odd.tar//a\\012b\\001.txt: text, us-ascii (0x1200)")
        _, out, _ = run(["-z", "--json", "odd.tar"], self.dir)
        self.assertEqual(json_lines(out)[1]["member"], odd)


class Damage(Base):
    def test_each_damage_gives_its_line(self):
        sound = damage.sound(self.dir)
        for case, kind, spoil, want in damage.CASES:
            if kind not in sound:
                continue
            with self.subTest(case):
                self.write("bad", spoil(sound[kind]))
                status, out, _ = run(["-z", "bad"], self.dir)
                self.assertEqual(status, 2)
                self.assertTrue(out.splitlines()[-1].startswith("bad: " + want), out)
                # libarchive's own words never reach a line.
                self.assertNotRegex(out, r"INTERNAL|archive_|state '")
        # Sound files that only begin as tar or compressed data do: no line.
        for name, data in (("pict", bytes(512) + b"\x00\x11\x02\xff" * 64), ("words", b"BZh, said the text\n")):
            self.write(name, data)
            self.assertEqual(run(["-z", "--code", name], self.dir)[1].count("\n"), 1, name)
        self.write("g26.gz", damage.gzip_times(26))
        self.assertEqual(run(["-z", "g26.gz"], self.dir)[1].splitlines()[1:],
                         ["g26.gz: cannot look inside (compressed more than 25 times)"])


class Bombs(Base):
    def test_every_depth_to_the_deepest(self):
        make.ar_chain(self.dir)
        status, out, _ = run(["-z", "-j", "1", "--depth", "64", "a70.a"], self.dir)
        lines = out.splitlines()
        self.assertEqual((status, len(lines)), (0, 65))
        self.assertTrue(lines[-1].endswith("a6.a: ar archive (0x1200) [not looked inside: nested deeper than 64]"))

    def test_names_and_headers_count_toward_the_input(self):
        # 120 MB of names in the rows of one input: cut at 64 MiB.
        make.names_flood(self.dir)
        status, out, _ = run(["-z", "long.tar"], self.dir)
        lines = out.splitlines()
        self.assertEqual(status, 2)
        self.assertLess(len(lines), 1200)
        self.assertTrue(lines[-1].endswith(": members past 64 MiB of names not read"))
        # 10 MB of headers in 2 KB, and no member: past the ratio.
        make.header_bomb(self.dir)
        self.assertEqual(run(["-z", "dirs.tar.xz"], self.dir)[:2], (2, "dirs.tar.xz: XZ compressed data (0x1200)\n"
                         "dirs.tar.xz: not read: more than 1000 bytes decompressed per byte stored\n"))

    def test_sparse_holes_are_counted_never_written(self):
        need("tar", "truncate")
        make.hole_bomb(self.dir)
        # Under a 16 MiB limit of file size, a hole written to the spool would fail.
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (16 << 20, 16 << 20))  # noqa: E731
        proc = subprocess.run([BINARY, "-z", "holes.tar"], cwd=self.dir, capture_output=True, timeout=60,
                              preexec_fn=limit)
        self.assertEqual(proc.stdout.decode().splitlines()[1:],
                         ["holes.tar//holes: not read: more than 1 GiB decompressed from the input"])

    def test_the_input_is_opened_once_without_waiting(self):
        # A file that blocks a reader: -z walks the descriptor it described.
        if not os.access("/proc/kmsg", os.R_OK):
            self.skipTest("/proc/kmsg cannot be read here")
        status, out, _ = run(["-z", "/proc/kmsg"], ".")
        self.assertEqual(out, "/proc/kmsg: empty (0xFFFF)\n")

    def test_a_signal_leaves_whole_lines(self):
        names = []
        for i in range(8):
            names.append(self.write("m%d.cpio" % i, make.cpio_of_empty_files(20000)))
        for form, jobs in ((["--json"], "1"), ([], "1"), (["--json"], "3")):
            proc = subprocess.Popen([BINARY, "-z", "-j", jobs] + form + names, cwd=self.dir, stdout=subprocess.PIPE)
            got = proc.stdout.read(300000)
            # Unread, the pipe fills and the tool waits inside a write, part
            # of it out: the signal comes there.
            time.sleep(0.5)
            proc.send_signal(signal.SIGINT)
            got += proc.stdout.read()
            self.assertEqual(proc.wait(), -signal.SIGINT)
            self.assertTrue(got.endswith(b"\n"), got[-200:])
            if form:
                for line in got.splitlines():
                    json.loads(line)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    with open(BINARY, "rb") as binary:
        SANITIZED = b"__asan_init" in binary.read()
    names = sys.argv[2:]
    loader = unittest.defaultTestLoader
    module = sys.modules[__name__]
    suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
