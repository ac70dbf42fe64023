#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Drives the built orvtype tool on small fixtures made here.

Usage: cli_test.py ORVTYPE [TestClass...]
"""
import gzip
import json
import os
import random
import re
import resource
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

BINARY = None
SANITIZED = False  # the tool was built with AddressSanitizer

# Headers of the signature families; padded so that every test has its bytes.
PNG = b"\x89PNG\r\n\x1a\n" + b"\0" * 24
GIF = b"GIF89a" + b"\x01\0\x01\0\0\0\0"
BMP = b"BM" + b"\0" * 30
TIFF = b"II*\0" + b"\x08\0\0\0" + b"\0" * 8
TIFF_LINE = "TIFF image (0x6B00)"


def family_counts():
    """The family table's slots and the built-in list's records, counted in
    the family records and the list (src/front/families.h) the library
    builds them from."""
    import re
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "front", "families.h")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    records = text.split("{.code = ")[1:]
    slots = sum(int(m.group(1)) if (m := re.search(r"\.slots = (\d+)", r)) else 1 for r in records)
    # The built-in list: one line a record.
    listed = re.search(r"kBuiltInList\[\] = \{\n(.*?)\n\};", text, re.S).group(1)
    return slots, len(re.findall(r"^    \{codes::", listed, re.M))


FAMILY_SLOTS, BUILTIN_RECORDS = family_counts()


def run(args, stdin=None, input_bytes=None, cwd=None):
    """Runs the tool; returns (status, stdout bytes, stderr text)."""
    proc = subprocess.run([BINARY] + args, stdin=stdin, input=input_bytes, cwd=cwd,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return proc.returncode, proc.stdout, proc.stderr.decode("utf-8", "replace")


class Fixture(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="orvtype-cli-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def make(self, name, data):
        path = os.path.join(os.fsencode(self.dir), os.fsencode(name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def lines(self, out):
        return out.decode("utf-8", "surrogateescape").splitlines()


class Forms(Fixture):
    def test_each_form_one_line_per_file_in_the_order_given(self):
        self.make("a.png", PNG)
        self.make("b.gif", GIF)
        self.make("empty", b"")
        paths = ["b.gif", "a.png", "empty"]
        cases = [
            ([], ["b.gif: GIF image (0x6200)", "a.png: PNG image (0x6800)",
                  "empty: empty (0xFFFF)"]),
            (["-b"], ["GIF image (0x6200)", "PNG image (0x6800)", "empty (0xFFFF)"]),
            (["--mime"], ["b.gif: image/gif", "a.png: image/png", "empty: application/x-empty"]),
            (["--code"], ["b.gif: 0x6200", "a.png: 0x6800", "empty: 0xFFFF"]),
            (["--code", "--brief"], ["0x6200", "0x6800", "0xFFFF"]),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                status, out, _ = run(options + paths, cwd=self.dir)
                self.assertEqual(self.lines(out), expected)
                self.assertEqual(status, 1)  # "empty" is not recognised

    def test_families_table(self):
        status, out, _ = run(["--families"])
        self.assertEqual(status, 0)
        text = out.decode()
        self.assertIn("0x6800  header  PNG image; image/png", text)
        self.assertIn("NAPLPS picture or unclassified data", text)
        status, out, _ = run(["--families", "--json"])
        objects = [json.loads(line) for line in out.splitlines()]
        self.assertEqual(sum(o["table"] == "family" for o in objects), FAMILY_SLOTS)
        builtin = [o for o in objects if o["table"] == "builtin"]
        self.assertEqual(len(builtin), BUILTIN_RECORDS)
        self.assertTrue(all(o["name"] for o in builtin))
        self.assertEqual(builtin[-1]["code"], 0x1200)

    def test_help_and_version(self):
        status, out, _ = run(["--help"])
        self.assertEqual(status, 0)
        self.assertTrue(out.decode().startswith("Usage: orvtype [OPTIONS] PATH..."))
        status, out, _ = run(["--version"])
        self.assertEqual(status, 0)
        self.assertTrue(out.decode().startswith("orvtype "))


class Json(Fixture):
    def test_objects_read_back_and_paths_round_trip(self):
        names = [b"plain.png", b"new\nline.gif", b"bad\xff\xfe.bmp", "caf\u00e9.tif".encode()]
        datas = [PNG, GIF, BMP, TIFF]
        paths = [self.make(n, d) for n, d in zip(names, datas)]
        missing = os.path.join(os.fsencode(self.dir), b"missing\xff")
        status, out, err = run(["--json"] + [os.fsdecode(p) for p in paths + [missing]])
        self.assertEqual(status, 2)
        objects = [json.loads(line) for line in out.decode("utf-8").splitlines()]
        self.assertEqual(len(objects), 5)
        for obj, path in zip(objects, paths + [missing]):
            exact = bytes(obj["path_bytes"]) if "path_bytes" in obj else obj["path"].encode()
            self.assertEqual(exact, path)
        self.assertNotIn("path_bytes", objects[1])  # valid UTF-8 with a newline
        self.assertIn("path_bytes", objects[2])
        self.assertEqual([o.get("code") for o in objects[:4]], [0x6800, 0x6200, 0x6100, 0x6B00])
        for o in objects[:4]:
            self.assertEqual(int(o["code_hex"], 16), o["code"])
            self.assertTrue(o["name"])
        self.assertEqual(objects[0]["mime"], "image/png")
        self.assertEqual(objects[4]["error"], "No such file or directory")
        self.assertNotIn("code", objects[4])
        self.assertEqual(err, "")  # the failure is told on its line only

    def test_caller_list_index_and_explain(self):
        tif = self.make("scan.tif", TIFF)
        status, out, _ = run(["--json", "--explain", "--list", "0x6800,0x6B00", os.fsdecode(tif)])
        self.assertEqual(status, 0)
        obj = json.loads(out)
        self.assertEqual((obj["index"], obj["code"]), (1, 0x6B00))
        records = obj["explain"]["records"]
        self.assertEqual([r["accepted"] for r in records], [False, True])
        self.assertEqual(obj["explain"]["stopped"], {"index": 1, "reason": "accepted"})
        status, out, _ = run(["--json", "--list", "0x6800", os.fsdecode(tif)])
        self.assertEqual(status, 1)
        obj = json.loads(out)
        self.assertIsNone(obj["index"])
        self.assertEqual(obj["code"], 0xFFFF)


class Recursion(Fixture):
    def test_symlink_loop_is_not_followed_and_broken_entries_do_not_stop_the_walk(self):
        self.make("top/a.png", PNG)
        self.make("top/sub/b.gif", GIF)
        self.make("top/z/c.bmp", BMP)
        top = os.path.join(self.dir, "top")
        os.symlink("..", os.path.join(top, "sub", "up"))       # a loop
        os.symlink(".", os.path.join(top, "z", "self"))        # another
        os.symlink("sub/b.gif", os.path.join(top, "link.gif"))  # a file by link
        os.symlink("nowhere", os.path.join(top, "m-dangling"))
        # -L enters links to folders: the loops are met.
        status, out, err = run(["-r", "-L", "top"], cwd=self.dir)
        self.assertEqual(self.lines(out), [
            "top/a.png: PNG image (0x6800)",
            "top/link.gif: GIF image (0x6200)",
            "top/m-dangling: broken symbolic link",
            "top/sub/b.gif: GIF image (0x6200)",
            "top/z/c.bmp: Windows or OS/2 bitmap (0x6100)",
        ])
        self.assertIn("top/sub/up: folder already walked", err)
        self.assertIn("top/z/self: folder already walked", err)
        self.assertEqual(status, 2)  # the broken link could not be read

    def test_unreadable_folder_is_reported_and_the_walk_goes_on(self):
        self.make("top/a-locked/x.png", PNG)
        self.make("top/b.gif", GIF)
        locked = os.path.join(self.dir, "top", "a-locked")
        os.chmod(locked, 0)
        self.addCleanup(os.chmod, locked, 0o755)
        command = []
        if os.geteuid() == 0:
            # Permissions do not hold for root: walk as nobody.
            if shutil.which("setpriv") is None:
                self.skipTest("running as root without setpriv")
            os.chmod(self.dir, 0o755)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        # With several jobs the folder is read ahead by a worker, which
        # leaves it to the walk when it cannot.
        for jobs in ("1", "8"):
            proc = subprocess.run(command + [BINARY, "-r", "-j", jobs, "top"], cwd=self.dir,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            if os.geteuid() == 0 and proc.returncode == 2 and b"a-locked" not in proc.stdout:
                self.skipTest("nobody cannot run the tool here: " + proc.stderr.decode(errors="replace"))
            self.assertEqual(self.lines(proc.stdout), ["top/a-locked: cannot open folder (Permission denied)",
                                                       "top/b.gif: GIF image (0x6200)"])
            self.assertEqual(proc.returncode, 2)

    def test_folder_without_recursion_is_an_error(self):
        self.make("top/a.png", PNG)
        status, out, err = run(["top"], cwd=self.dir)
        self.assertEqual((status, out, err), (2, b"top: is a directory (-r walks folders)\n", ""))


class FilesFrom(Fixture):
    def test_nul_separated_names_from_stdin(self):
        names = [self.make(b"one\nname.png", PNG), self.make(b"two.gif", GIF)]
        listing = b"".join(n + b"\0" for n in names)
        status, out, _ = run(["--files-from", "-", "-0", "--json"], input_bytes=listing)
        self.assertEqual(status, 0)
        objects = [json.loads(line) for line in out.splitlines()]
        self.assertEqual([o["path"].encode() for o in objects], names)
        self.assertEqual([o["code"] for o in objects], [0x6800, 0x6200])

    def test_newline_separated_names_from_a_file_after_the_arguments(self):
        self.make("a.png", PNG)
        self.make("b.gif", GIF)
        self.make("list", b"b.gif\n\na.png\n")
        status, out, _ = run(["-b", "--files-from", "list", "a.png"], cwd=self.dir)
        self.assertEqual((status, self.lines(out)),
                         (0, ["PNG image (0x6800)", "GIF image (0x6200)", "PNG image (0x6800)"]))

    def test_windows_line_ends_lose_their_cr_but_nul_names_stay_exact(self):
        self.make("a.png", PNG)
        self.make("b.gif", GIF)
        self.make("c.png\r", PNG)
        self.make("list", b"a.png\r\nb.gif\r\n\r\na.png\r")
        status, out, _ = run(["-b", "--files-from", "list"], cwd=self.dir)
        self.assertEqual((status, self.lines(out)),
                         (0, ["PNG image (0x6800)", "GIF image (0x6200)", "PNG image (0x6800)"]))
        status, out, _ = run(["--files-from", "-", "-0"], input_bytes=b"c.png\r\0", cwd=self.dir)
        self.assertEqual((status, out), (0, b"c.png\\015: PNG image (0x6800)\n"))

    def test_a_line_too_long_for_a_name_is_told_on_its_line_and_skipped(self):
        # 128 KiB is a name; a byte more is told by its first 64 bytes, and
        # a line of 300 MiB holds no more memory than a short one.
        png = self.make("a.png", PNG).decode()
        limit = 128 << 10
        feed = ([png.encode() + b"\n", b"n" * limit + b"\n", b"y" * (limit + 1) + b"\n", b"z" * 8]
                + [b"z" * (1 << 20)] * 300 + [b"\n" + png.encode() + b"\n"])
        status, out, err, rss = rss_of_run(["--files-from", "-"], feed)
        lines = self.lines(out)
        self.assertEqual((status, len(lines)), (2, 5), err[:300])
        self.assertEqual([lines[0], lines[4]], [png + ": PNG image (0x6800)"] * 2)
        self.assertTrue(lines[1].startswith("n" * limit + ": "), lines[1][-80:])
        told = ": line longer than %d bytes: no name, not read" % limit
        self.assertEqual(lines[2:4], ["y" * 64 + "..." + told, "z" * 64 + "..." + told])
        if not SANITIZED:
            self.assertLess(rss, 64 * 1024, "peak resident kilobytes")

    def test_missing_list_and_stdin_used_twice(self):
        self.assertEqual(run(["--files-from", os.path.join(self.dir, "none")])[0], 2)
        self.assertEqual(run(["--files-from", "-", "-"], input_bytes=b"")[0], 2)
        self.assertEqual(run(["-0", "x"])[0], 2)


class Stdin(Fixture):
    def test_pipe_is_read_into_memory(self):
        status, out, _ = run(["-"], input_bytes=GIF)
        self.assertEqual((status, out), (0, b"-: GIF image (0x6200)\n"))
        status, out, _ = run(["--code", "-b", "-"], input_bytes=b"")
        self.assertEqual((status, out), (1, b"0xFFFF\n"))

    def test_seekable_stdin_is_read_from_its_offset(self):
        path = self.make("x", b"junk" + TIFF)
        with open(path, "rb") as f:
            _, out, _ = run(["--explain", "-"], stdin=f)
            self.assertIn("source: %d bytes" % (len(TIFF) + 4), out.decode())
            f.seek(4)
            status, out, _ = run(["--explain", "-"], stdin=f)
            self.assertEqual(self.lines(out)[0], "-: " + TIFF_LINE)
            self.assertIn("source: %d bytes" % len(TIFF), out.decode())
            self.assertEqual(status, 0)


    def test_seekable_stdin_is_measured_from_its_end(self):
        # A ZIP archive found only through its central directory, whose offset
        # lies 6 bytes before the end: a stub of 13000 bytes, the member, the
        # directory entry naming the member's offset, the end record.
        member = 13000
        directory = member + 30
        data = (b"\0" * member + b"PK\3\4" + b"\0" * 26
                + b"PK\1\2" + b"\0" * 38 + member.to_bytes(4, "little")
                + b"PK\5\6" + b"\0" * 12 + directory.to_bytes(4, "little") + b"\0\0")
        path = self.make("stub.zip", data)
        with open(path, "rb") as f:
            status, out, _ = run(["-"], stdin=f)
        self.assertEqual((status, out), (0, b"-: ZIP archive (0x1F00)\n"))


class CallerList(Fixture):
    def test_index_and_record_code(self):
        self.make("scan.bmp", BMP)
        self.make("codes", b"# installed filters\n0x6B00\n0x6100, 0x6800\n")
        for options in (["--list", "0x6B00,0x6100,0x6800"], ["--list", "0x6B00", "--list", "0x6100,0x6800"],
                        ["--list-file", "codes"]):
            with self.subTest(options=options):
                status, out, _ = run(options + ["scan.bmp"], cwd=self.dir)
                self.assertEqual((status, self.lines(out)),
                                 (0, ["scan.bmp: [1] Windows or OS/2 bitmap (0x6100)"]))
        status, out, _ = run(["--list", "0x6100", "--code", "-b", "scan.bmp"], cwd=self.dir)
        self.assertEqual(out, b"[0] 0x6100\n")

    def test_malformed_lists(self):
        self.make("a.png", PNG)
        self.make("bare", b"0x6B00 6100\n")
        for options in (["--list", "0x12345"], ["--list", "0x10000"], ["--list", "zz"], ["--list", ","],
                        ["--list", "61"], ["--list", "6100"], ["--list", "0x"], ["--list", "0x6100,68"],
                        ["--list-file", "bare"], ["--list-file", "/nonexistent"],
                        ["--list", "0x1", "--list-file", "x"]):
            with self.subTest(options=options):
                status, out, err = run(options + ["a.png"], cwd=self.dir)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith("orvtype: "), err)
        _, _, err = run(["--list", "61", "a.png"], cwd=self.dir)
        self.assertIn("such as 0x6100", err)

    def test_any_hex_value_with_0x_up_to_0xffff(self):
        self.make("a.png", PNG)
        for codes, index in (("0x61,0x6800", 1), ("0x0000,0X6800", 1), ("0xffff,0x00006800", 1)):
            with self.subTest(codes=codes):
                status, out, _ = run(["--list", codes, "--code", "-b", "a.png"], cwd=self.dir)
                self.assertEqual((status, out), (0, b"[%d] 0x6800\n" % index))


class Explain(Fixture):
    def test_records_rejected_before_one_accepts(self):
        self.make("scan.tif", TIFF)
        status, out, _ = run(["--explain", "scan.tif"], cwd=self.dir)
        self.assertEqual(status, 0)
        lines = self.lines(out)
        self.assertEqual(lines[0], "scan.tif: " + TIFF_LINE)
        self.assertEqual(lines[1].split(), ["source:", str(len(TIFF)), "bytes,", "header",
                                            str(len(TIFF)), "bytes"])
        rows = [line.split(None, 4) for line in lines[3:-2]]
        # The built-in list tries TIFF as record 13: records 0 to 12 first.
        self.assertEqual([int(r[0]) for r in rows], list(range(14)))
        self.assertEqual(rows[0][:4], ["0", "0x6100", "0x00", "rejected"])
        self.assertEqual(rows[2][:4], ["2", "0x6200", "0x00", "rejected"])
        self.assertTrue(all(r[3] != "accepted" for r in rows[:13]))
        self.assertEqual(rows[13], ["13", "0x6B00", "0x01", "accepted", "TIFF image"])
        self.assertEqual(lines[-2].strip(), "walk stopped at record 13: accepted")
        self.assertEqual(lines[-1].strip(), "described as TIFF image (origin family, format tiff): "
                                            "the built-in family's test accepted the source")

    def test_result_no_record_accepts_is_another_subtype(self):
        # A RIFF drawing of version 5 against a record that takes version 3 only.
        self.make("v5", b"RIFF\0\0\0\0VKP5" + b" " * 52)
        status, out, _ = run(["--explain", "--list", "0x0103,0x0105", "v5"], cwd=self.dir)
        self.assertEqual(status, 0)
        rows = self.lines(out)[3:-2]
        self.assertEqual(rows[0].split()[:5], ["0", "0x0103", "0x05", "other", "subtype"])
        self.assertEqual(rows[1].split()[:4], ["1", "0x0105", "0x05", "accepted"])

    def test_walk_that_matches_nothing_says_where_it_ended(self):
        self.make("empty", b"")
        status, out, _ = run(["--explain", "empty"], cwd=self.dir)
        self.assertEqual(status, 1)
        lines = self.lines(out)
        self.assertEqual(len(lines), 3 + BUILTIN_RECORDS + 2)
        self.assertIn("no header", lines[3])  # Header-kind records are not run
        self.assertEqual(lines[-2].strip(),
                         f"walk stopped after record {BUILTIN_RECORDS - 1}: end of list, no match")
        self.assertEqual(lines[-1].strip(), "described as empty (origin empty, format empty): "
                                            "the source holds no bytes")


class ExitStatus(Fixture):
    def test_statuses(self):
        self.make("a.png", PNG)
        self.make("empty", b"")
        cases = [
            (["a.png"], 0),
            (["a.png", "empty"], 1),
            (["a.png", "missing"], 2),
            (["empty", "missing"], 2),
            (["--list", "0x6200", "a.png"], 1),
            ([], 2),
            (["--mime", "--code", "a.png"], 2),
            (["--no-such-option", "a.png"], 2),
            (["-j", "0", "a.png"], 2),
            (["-j", "4096", "a.png"], 0),
            (["-j", "4097", "a.png"], 2),
            (["--families", "a.png"], 2),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                status, _, err = run(args, cwd=self.dir)
                self.assertEqual(status, expected)
                if err:
                    self.assertTrue(err.startswith("orvtype: "), err)
        status, out, err = run(["missing"], cwd=self.dir)
        self.assertEqual((status, out, err), (2, b"missing: cannot open (No such file or directory)\n", ""))


class Jobs(Fixture):
    def test_parallel_output_matches_serial_over_thousands_of_files(self):
        datas = [PNG, GIF, BMP, TIFF, b"", b"\x89PNG", b"II*\0"]
        for i in range(3000):
            self.make("tree/d%02d/f%04d" % (i % 37, i), datas[i % len(datas)] + bytes([i % 251]))
        os.symlink("..", os.path.join(self.dir, "tree", "d05", "loop"))
        serial = run(["-r", "-L", "-j", "1", "tree"], cwd=self.dir)
        parallel = run(["-r", "-L", "-j", "8", "tree"], cwd=self.dir)
        self.assertEqual(len(serial[1].splitlines()), 3000)
        self.assertEqual(parallel, serial)
        self.assertNotIn("\r", serial[2])  # no progress line in a pipe
        serial = run(["-r", "-L", "-j", "1", "--json", "tree"], cwd=self.dir)
        parallel = run(["-r", "-L", "-j", "8", "--json", "tree"], cwd=self.dir)
        self.assertEqual(parallel, serial)

    def test_deep_tree_with_many_jobs_keeps_the_walk_order(self):
        # A chain of nested folders with files, links and errors at every
        # level, more inputs than the tool holds in flight at once, and more
        # jobs than folders at any level.
        datas = [PNG, GIF, b"", TIFF, b"II*\0"]
        path = "deep"
        for depth in range(60):
            for i in range(90):
                self.make("%s/f%02d" % (path, i), datas[(depth + i) % len(datas)])
            os.symlink("nowhere", os.path.join(self.dir, path, "m-dangling"))
            path += "/d%02d" % depth
        os.symlink(os.path.join(self.dir, "deep"), os.path.join(self.dir, path + "-up"))
        serial = run(["-r", "-L", "-j", "1", "deep"], cwd=self.dir)
        self.assertEqual(len(serial[1].splitlines()), 60 * 91)
        self.assertEqual(serial[1].count(b"broken symbolic link"), 60)
        self.assertIn("folder already walked", serial[2])
        for jobs in ("3", "32"):
            self.assertEqual(run(["-r", "-L", "-j", jobs, "deep"], cwd=self.dir), serial)


    def test_the_default_thread_count_prints_what_one_job_prints(self):
        # Folders of every size (read ahead by the workers), links that loop
        # or lead nowhere, a FIFO met by the walk, names from a list that
        # come back to the same files; every run's lines, messages and status.
        datas = [PNG, GIF, b"", TIFF, b"\x89PNG", b"text\n"]
        for i in range(1200):
            self.make("tree/%02d/%03d/f%04d" % (i % 7, i % 41, i), datas[i % len(datas)])
            # A link and a folder below in each folder of the second level:
            # entries of a folder read ahead that the walk reaches through
            # the folder it holds.
            if i < 7 * 41:
                os.symlink("f%04d" % i, os.path.join(self.dir, "tree", "%02d" % (i % 7), "%03d" % (i % 41), "l"))
                self.make("tree/%02d/%03d/sub/g" % (i % 7, i % 41), datas[i % len(datas)])
        for i in range(30):
            os.makedirs(os.path.join(self.dir, "tree", "empty%02d" % i))
        os.symlink("../..", os.path.join(self.dir, "tree", "03", "up"))
        os.symlink("nowhere", os.path.join(self.dir, "tree", "04", "dangling"))
        os.mkfifo(os.path.join(self.dir, "tree", "05", "fifo"))
        names = sorted(os.path.relpath(os.path.join(d, n), self.dir)
                       for d, _, ns in os.walk(os.path.join(self.dir, "tree")) for n in ns if n != "fifo")
        self.make("list", "\n".join(names[::3] + ["missing"] + names[::5]).encode())
        for args in (["-r", "tree"], ["-r", "-L", "--json", "tree"], ["--files-from", "list"]):
            with self.subTest(args=args):
                one = run(["-j", "1"] + args, cwd=self.dir)
                self.assertGreater(len(one[1].splitlines()), 300)
                self.assertEqual(run(args, cwd=self.dir), one)
                self.assertEqual(run(["-j", "2"] + args, cwd=self.dir), one)


class Lines(Fixture):
    def test_every_input_has_one_line_in_order_in_every_form(self):
        self.make("a.png", PNG)
        self.make("empty.bin", b"")
        paths = ["/nonexistent", "a.png", "empty.bin"]
        why = "cannot open (No such file or directory)"
        cases = [
            ([], ["/nonexistent: " + why, "a.png: PNG image (0x6800)", "empty.bin: empty (0xFFFF)"]),
            (["-b"], [why, "PNG image (0x6800)", "empty (0xFFFF)"]),
            (["-b", "--mime"], [why, "image/png", "application/x-empty"]),
            (["--code"], ["/nonexistent: " + why, "a.png: 0x6800", "empty.bin: 0xFFFF"]),
            (["--list", "0x6800"], ["/nonexistent: " + why, "a.png: [0] PNG image (0x6800)",
                                    "empty.bin: empty (0xFFFF)"]),
        ]
        for options in ([], ["-j", "1"]):
            for form, expected in cases:
                with self.subTest(options=options + form):
                    status, out, err = run(options + form + paths, cwd=self.dir)
                    self.assertEqual((status, self.lines(out), err), (2, expected, ""))

    def test_a_folder_and_a_device_get_their_lines(self):
        self.make("top/a.png", PNG)
        status, out, _ = run(["-b", "top", "/dev/null", "top/a.png"], cwd=self.dir)
        self.assertEqual((status, self.lines(out)),
                         (2, ["is a directory (-r walks folders)", "not a regular file", "PNG image (0x6800)"]))


class Messages(Fixture):
    def test_every_usage_error_has_the_prefix(self):
        for args in (["--bogus"], ["-j", "abc", "x"], ["--mime", "--json", "x"], ["--code", "--json", "x"],
                     ["-0", "x"], [], ["--list"], ["--families", "x"], ["-j", "0", "x"],
                     ["--files-from", "/nonexistent"],
                     # Options that only mean something with another are refused without it.
                     ["-L", "x"], ["-x", "x"], ["--families", "--mime"], ["--families", "--code"]):
            with self.subTest(args=args):
                status, out, err = run(args)
                self.assertEqual((status, out), (2, b""))
                self.assertTrue(err.startswith("orvtype: "), err)
                self.assertNotIn("\n\n", err)


# Names a line shows escaped, and one it shows as it is: a backslash, C1
# controls (the raw byte 0x9B and U+009B, CSI on terminals that honour them),
# a bidirectional override; U+00DB, whose second byte is 0x9B, is a letter.
ODD_NAMES = [(b"a\\012b", b"a\\\\012b"), (b"csi\x9b2J", b"csi\\2332J"),
             ("csi\u009b2J".encode(), b"csi\\302\\2332J"), ("rtl\u202egnp".encode(), b"rtl\\342\\200\\256gnp"),
             ("\u00db.png".encode(), "\u00db.png".encode())]


class Names(Fixture):
    def test_backslashes_c1_controls_and_overrides_are_escaped(self):
        for name, _ in ODD_NAMES:
            self.make(name, PNG)
        _, out, _ = run([os.fsdecode(n) for n, _ in ODD_NAMES], cwd=self.dir)
        self.assertEqual(out.splitlines(), [shown + b": PNG image (0x6800)" for _, shown in ODD_NAMES])

    def test_control_bytes_are_escaped_in_text_forms(self):
        self.make(b"new\nline.png", PNG)
        self.make(b"tab\tand\x1b\x7f.png", PNG)
        names = ["new\nline.png", "tab\tand\x1b\x7f.png", "gone\r"]
        cases = [
            ([], [b"new\\012line.png: PNG image (0x6800)", b"tab\\011and\\033\\177.png: PNG image (0x6800)",
                  b"gone\\015: cannot open (No such file or directory)"]),
            (["--mime"], [b"new\\012line.png: image/png", b"tab\\011and\\033\\177.png: image/png",
                          b"gone\\015: cannot open (No such file or directory)"]),
            (["--code"], [b"new\\012line.png: 0x6800", b"tab\\011and\\033\\177.png: 0x6800",
                          b"gone\\015: cannot open (No such file or directory)"]),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                _, out, _ = run(options + names, cwd=self.dir)
                self.assertEqual(out.splitlines(), expected)
        _, out, _ = run(["--raw-names", "-b", "--code"] + names[:1], cwd=self.dir)
        self.assertEqual(out, b"0x6800\n")
        _, out, _ = run(["--raw-names"] + names[:1], cwd=self.dir)
        self.assertEqual(out, b"new\nline.png: PNG image (0x6800)\n")
        _, out, _ = run(["--json"] + names[:1], cwd=self.dir)
        self.assertEqual(json.loads(out)["path"], "new\nline.png")

    def test_notes_escape_names_too(self):
        os.makedirs(os.path.join(self.dir, "top"))
        os.mkfifo(os.path.join(self.dir, "top", "p\nq"))
        status, out, err = run(["-r", "top"], cwd=self.dir)
        self.assertEqual((status, out, err), (0, b"", "orvtype: top/p\\012q: not a regular file, skipped\n"))


def rss_of_run(args, feed, env=None, preexec_fn=None):
    """Runs the tool with `feed` (an iterable of byte chunks) on a pipe;
    returns (status, stdout, stderr, peak resident kilobytes)."""
    proc = subprocess.Popen([BINARY] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env, preexec_fn=preexec_fn)
    # Collected by threads, so that no pipe fills while the data goes in.
    results = {}
    readers = [threading.Thread(target=lambda k=k, f=f: results.__setitem__(k, f.read()))
               for k, f in (("out", proc.stdout), ("err", proc.stderr))]
    for t in readers:
        t.start()
    try:
        for chunk in feed:
            proc.stdin.write(chunk)
    except BrokenPipeError:
        pass  # the tool stopped reading, as it may
    try:
        proc.stdin.close()
    except BrokenPipeError:
        pass
    for t in readers:
        t.join()
    _, wstatus, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(wstatus)
    return proc.returncode, results["out"], results["err"].decode(errors="replace"), usage.ru_maxrss


def resident_kilobytes(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def chunks(head, total, fill=b"\0"):
    yield head
    block = fill * (1 << 20)
    left = total - len(head)
    while left > 0:
        yield block[:left]
        left -= len(block)


class Pipes(Fixture):
    def test_large_pipe_keeps_memory_small_and_answers_as_the_file(self):
        status, out, err, rss = rss_of_run(["-"], chunks(PNG, 300 << 20),
                                           env=dict(os.environ, TMPDIR=self.dir))
        self.assertEqual((status, out, err), (0, b"-: PNG image (0x6800)\n", ""))
        self.assertLess(rss, 64 * 1024, "peak resident kilobytes")

    def test_piped_bytes_answer_as_the_same_file(self):
        # Small inputs stay in memory; a ZIP larger than the part kept in
        # memory is found through its central directory at the end.
        big_zip = os.path.join(self.dir, "big.zip")
        with zipfile.ZipFile(big_zip, "w", zipfile.ZIP_STORED) as z:
            z.writestr("noise.bin", random.Random(1).randbytes(3 << 20))
        paths = [big_zip, self.make("a.png", PNG), self.make("t.txt", b"plain text\n" * 500),
                 self.make("g.gz", GZIP), self.make("empty", b"")]
        corpus = os.environ.get("ORV_CORPUS_DIR", "")
        manifest = os.path.join(corpus, "manifest.tsv")
        if os.path.isfile(manifest):
            with open(manifest, encoding="utf-8") as f:
                paths += [os.path.join(corpus, line.split("\t")[0]) for line in list(f)[1:]]
        for path in paths:
            with self.subTest(path=os.path.basename(path)):
                _, by_path, _ = run(["-b", "--json", path])
                with open(path, "rb") as f:
                    data = f.read()
                _, piped, _ = run(["-b", "--json", "-"], input_bytes=data)
                expected = json.loads(by_path)
                expected["path"] = "-"
                self.assertEqual(json.loads(piped), expected)
        self.assertEqual(json.loads(run(["--json", big_zip])[1])["code"] & 0xFF00, 0x1F00)

    def test_an_endless_writer_is_read_only_as_far_as_can_be_seen(self):
        # The tool spools up to 2 GiB before it stops reading; a machine
        # whose temporary folder cannot hold that cannot run this case.
        if shutil.disk_usage(self.dir).free < 3 << 30:
            self.skipTest("the temporary folder has less than 3 GiB free")
        yes = subprocess.Popen(["yes"], stdout=subprocess.PIPE)
        self.addCleanup(yes.wait)
        self.addCleanup(yes.kill)
        proc = subprocess.Popen([BINARY, "-"], stdin=yes.stdout, stdout=subprocess.PIPE,
                                env=dict(os.environ, TMPDIR=self.dir))
        yes.stdout.close()
        # Watched, so that a tool that reads for ever is stopped before it
        # takes the machine's memory.
        deadline, peak = time.monotonic() + 120, 0
        while proc.poll() is None and peak < 256 * 1024 and time.monotonic() < deadline:
            peak = max(peak, resident_kilobytes(proc.pid))
            time.sleep(0.05)
        if proc.poll() is None:
            proc.kill()
        out = proc.communicate()[0]
        self.assertLess(peak, 64 * 1024, "peak resident kilobytes")
        self.assertEqual((proc.returncode, out), (0, b"-: text, us-ascii (0x1200)\n"))

    def test_temporary_folder_missing_or_full(self):
        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
        missing = os.path.join(self.dir, "none")
        cases = [
            ({"TMPDIR": missing}, None,
             "-: cannot create a temporary file in %s (No such file or directory)" % missing),
            ({"TMPDIR": self.dir}, small_files,
             "-: cannot spool the data to a temporary file in %s (File too large)" % self.dir),
        ]
        for env, preexec, line in cases:
            with self.subTest(line=line):
                status, out, err, _ = rss_of_run(["-"], chunks(PNG, 5 << 20), env=dict(os.environ, **env),
                                                 preexec_fn=preexec)
                self.assertEqual((status, out.decode(), err), (2, line + "\n", ""))
        # Data that fits in memory needs no temporary folder.
        status, out, _, _ = rss_of_run(["-"], [PNG], env=dict(os.environ, TMPDIR=missing))
        self.assertEqual((status, out), (0, b"-: PNG image (0x6800)\n"))


class Fifo(Fixture):
    def writer(self, path, data, delay=0.3):
        def write():
            time.sleep(delay)
            with open(path, "wb") as f:
                f.write(data)
        t = threading.Thread(target=write)
        t.start()
        self.addCleanup(t.join)

    def test_named_fifo_waits_for_its_writer(self):
        fifo = os.path.join(self.dir, "p")
        os.mkfifo(fifo)
        self.writer(fifo, PNG)
        status, out, _ = run(["p"], cwd=self.dir)
        self.assertEqual((status, out), (0, b"p: PNG image (0x6800)\n"))
        self.make("list", b"p\n")
        self.writer(fifo, GIF)
        status, out, _ = run(["--files-from", "list", "-j", "4"], cwd=self.dir)
        self.assertEqual((status, out), (0, b"p: GIF image (0x6200)\n"))

    def test_a_writer_waiting_on_the_fifo_meets_a_reader_to_its_end(self):
        # The writer is let through by the first open of the FIFO, and
        # writes more than the FIFO holds: between the opens of the library
        # and of the tool it would meet no reader and fail with EPIPE.
        fifo = os.path.join(self.dir, "p")
        os.mkfifo(fifo)
        self.make("list", b"p\n")
        for args in (["p"], ["-j", "4", "--files-from", "list"]):
            with self.subTest(args=args):
                result = []

                def write():
                    fd = os.open(fifo, os.O_WRONLY)
                    try:
                        for _ in range(100):
                            os.write(fd, PNG + b"\0" * 4000)
                        result.append("all written")
                    except BrokenPipeError:
                        result.append("EPIPE")
                    finally:
                        os.close(fd)
                t = threading.Thread(target=write)
                t.start()
                time.sleep(0.2)  # the writer waits in its open
                status, out, _ = run(args, cwd=self.dir)
                t.join(30)
                self.assertEqual((status, out, result), (0, b"p: PNG image (0x6800)\n", ["all written"]))

    def test_lines_before_a_fifo_come_while_it_waits(self):
        # The FIFO's writer waits for the line of the file named before it,
        # on a terminal (lines go out as they are made), whatever the jobs;
        # enough files before them that both fall in one worker's share.
        import pty
        files = [os.path.basename(self.make("f%02d.png" % i, PNG)).decode() for i in range(31)]
        self.make("a.png", PNG)
        fifo = os.path.join(self.dir, "p")
        os.mkfifo(fifo)
        for jobs in ("1", "2", "8"):
            with self.subTest(jobs=jobs):
                master, slave = pty.openpty()
                proc = subprocess.Popen([BINARY, "-j", jobs] + files + ["a.png", "p"], cwd=self.dir, stdout=slave,
                                        stderr=subprocess.DEVNULL)
                os.close(slave)
                self.addCleanup(proc.kill)
                seen = b""
                deadline = time.time() + 10
                while b"a.png: PNG" not in seen and time.time() < deadline:
                    ready = select.select([master], [], [], 0.5)[0]
                    if ready:
                        seen += os.read(master, 1024)
                self.assertIn(b"a.png: PNG image (0x6800)", seen)
                # More than the FIFO holds: the writer cannot be done before
                # the tool's reading open (a writer let through by the
                # library's open, done before the tool opens it again,
                # would leave it nothing to read).
                with open(fifo, "wb") as f:
                    f.write(GIF + b"\0" * (256 << 10))
                self.assertEqual(proc.wait(20), 0)
                try:
                    while True:
                        chunk = os.read(master, 1024)
                        if not chunk:
                            break
                        seen += chunk
                except OSError:
                    pass  # the terminal's other end closed with the tool
                os.close(master)
                self.assertIn(b"p: GIF image (0x6200)", seen)

    def test_fifo_met_by_a_walk_is_skipped_without_waiting(self):
        self.make("top/a.png", PNG)
        os.mkfifo(os.path.join(self.dir, "top", "p"))
        status, out, err = run(["-r", "top"], cwd=self.dir)
        self.assertEqual((status, out, err), (0, b"top/a.png: PNG image (0x6800)\n",
                                              "orvtype: top/p: not a regular file, skipped\n"))


# The description of each kind of answer: (file, bytes, code, format,
# origin, name, mime, extension, charset). A file beyond the built-in list
# keeps the catch-all's code and is named by the description.
GZIP = gzip.compress(b"hello\n", mtime=0)
TEXT = b"Plain words,\tone line.\r\n"
DESCRIBED = [
    ("a.png", PNG, 0x6800, "png", "family", "PNG image", "image/png", "png", None),
    ("g.gz", GZIP, 0x1200, "gzip", "table", "gzip compressed data", "application/gzip", "gz", None),
    ("t.txt", TEXT, 0x1200, "text", "text", "text", "text/plain", "txt", "us-ascii"),
    ("u16.txt", b"\xff\xfe" + "Grüße, Αθήνα\n".encode("utf-16-le"), 0x1200, "text", "text", "text",
     "text/plain", "txt", "utf-16le"),
    ("bin", b"\x01\x02\x03\x00\xfe\xed" * 10, 0x1200, "data", "data", "data", "application/octet-stream",
     None, None),
    ("empty", b"", 0xFFFF, "empty", "empty", "empty", "application/x-empty", None, None),
]


def opens_per_path(args, paths, cwd, calls="open,openat,openat2"):
    """Runs the tool under strace; returns how many times each of `paths`
    (as given, relative to `cwd`) was opened (or named in any of `calls`),
    by any thread."""
    trace = os.path.join(cwd, "trace")
    subprocess.run(["strace", "-f", "-qq", "-s", "4096", "-e", "trace=" + calls, "-e",
                    "signal=none", "-o", trace, BINARY] + args, cwd=cwd, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=120, check=False)
    with open(trace, encoding="utf-8", errors="replace") as f:
        opened = re.findall(r'[a-z0-9]+\((?:[^,]*, )?"([^"]*)"', f.read())
    os.unlink(trace)
    # A path opened as given, in full, or by its name in an open folder.
    return {p: sum(o == p or o.endswith("/" + p) or o == os.path.basename(p) for o in opened) for p in paths}


class Description(Fixture):
    def setUp(self):
        super().setUp()
        for row in DESCRIBED:
            self.make(row[0], row[1])
        self.names = [row[0] for row in DESCRIBED]

    def test_json_fields_line_and_media_type_of_each_kind(self):
        status, out, _ = run(["--json"] + self.names + ["missing"], cwd=self.dir)
        self.assertEqual(status, 2)
        objects = [json.loads(line) for line in out.splitlines()]
        for obj, (name, _, code, fmt, origin, label, mime, ext, charset) in zip(objects, DESCRIBED):
            with self.subTest(name=name):
                self.assertEqual(
                    {k: obj[k] for k in ("code", "code_hex", "format", "origin", "name", "mime", "extension",
                                         "charset", "opened")},
                    {"code": code, "code_hex": "0x%04X" % code, "format": fmt, "origin": origin, "name": label,
                     "mime": mime, "extension": ext, "charset": charset, "opened": True})
                self.assertTrue(obj["reason"])
                # The class of older versions: for the catch-all code alone.
                self.assertEqual(obj.get("class"),
                                 None if code != 0x1200 else "text" if charset else "data")
        self.assertEqual(objects[-1], {"path": "missing", "error": "No such file or directory", "errno": "ENOENT",
                                       "opened": False, "origin": "none"})
        _, out, _ = run(self.names, cwd=self.dir)
        self.assertEqual(self.lines(out), ["%s: %s%s (0x%04X)" % (r[0], r[5], ", " + r[8] if r[8] else "", r[2])
                                           for r in DESCRIBED])
        _, out, _ = run(["--mime", "-b"] + self.names, cwd=self.dir)
        self.assertEqual(self.lines(out), ["image/png", "application/gzip", "text/plain; charset=us-ascii",
                                           "text/plain; charset=utf-16le", "application/octet-stream",
                                           "application/x-empty"])
        _, out, _ = run(["--code", "-b"] + self.names, cwd=self.dir)
        self.assertEqual(self.lines(out), ["0x%04X" % r[2] for r in DESCRIBED])

    def test_unreadable_file_keeps_its_failure(self):
        locked = self.make("locked.png", PNG)
        os.chmod(locked, 0)
        command = []
        if os.geteuid() == 0:
            # Permissions do not hold for root: run as nobody.
            if shutil.which("setpriv") is None:
                self.skipTest("running as root without setpriv")
            os.chmod(self.dir, 0o755)
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        cases = [([], b"locked.png: cannot open (Permission denied)\n"),
                 (["--json"], b'{"path":"locked.png","error":"Permission denied","errno":"EACCES",'
                              b'"opened":false,"origin":"none"}\n')]
        for options, expected in cases:
            with self.subTest(options=options):
                proc = subprocess.run(command + [BINARY] + options + ["locked.png"], cwd=self.dir,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                if command and proc.returncode == 2 and b"locked" not in proc.stdout:
                    self.skipTest("nobody cannot run the tool here: " + proc.stderr.decode(errors="replace"))
                self.assertEqual((proc.returncode, proc.stdout), (2, expected))

    def test_caller_list_gives_the_index_and_the_description(self):
        _, out, _ = run(["--list", "0x6800,0x1200", "a.png", "t.txt", "g.gz"], cwd=self.dir)
        self.assertEqual(self.lines(out), ["a.png: [0] PNG image (0x6800)", "t.txt: [1] text, us-ascii (0x1200)",
                                           "g.gz: [1] gzip compressed data (0x1200)"])
        status, out, _ = run(["--json", "--list", "0x6800,0x1200", "g.gz"], cwd=self.dir)
        obj = json.loads(out)
        self.assertEqual((status, obj["index"], obj["code"], obj["format"], obj["origin"]),
                         (0, 1, 0x1200, "gzip", "table"))
        # No record matches: the code is 0xFFFF, and the source is still named.
        status, out, _ = run(["--list", "0x6800", "t.txt", "--json"], cwd=self.dir)
        obj = json.loads(out)
        self.assertEqual((status, obj["index"], obj["code"], obj["format"], obj["charset"]),
                         (1, None, 0xFFFF, "text", "us-ascii"))
        _, out, _ = run(["--list", "0x6800", "t.txt", "-b", "--mime"], cwd=self.dir)
        self.assertEqual(out, b"text/plain; charset=us-ascii\n")

    def test_explain_adds_the_origin_and_the_reason(self):
        for name, origin in (("g.gz", "table"), ("t.txt", "text"), ("a.png", "family")):
            with self.subTest(name=name):
                _, out, _ = run(["--json", "--explain", name], cwd=self.dir)
                obj = json.loads(out)
                self.assertEqual((obj["explain"]["origin"], obj["explain"]["reason"]), (origin, obj["reason"]))
                _, out, _ = run(["--explain", name], cwd=self.dir)
                lines = self.lines(out)
                self.assertTrue(lines[-2].strip().startswith("walk stopped at record"), lines[-2])
                self.assertEqual(lines[-1].strip(), "described as %s%s (origin %s, format %s): %s" % (
                    obj["name"], ", " + obj["charset"] if obj["charset"] else "", origin, obj["format"],
                    obj["reason"]))

    def test_each_readable_file_is_opened_once(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is absent")
        if subprocess.run(["strace", "-o", os.devnull, "true"], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("strace cannot trace here")
        paths = ["top/" + n for n in self.names]
        for n in self.names:
            self.make("top/" + n, dict((r[0], r[1]) for r in DESCRIBED)[n])
        # Named on the command line (looked at first), found by a walk, on
        # one thread and on several, in every form.
        for args in (paths, ["-r", "top"], ["-r", "-j", "4", "--json", "top"], ["--explain"] + paths,
                     ["--list", "0x6800,0x6100", "--mime"] + paths):
            with self.subTest(args=args[:4]):
                self.assertEqual(opens_per_path(args, paths, self.dir), {p: 1 for p in paths})


    def test_named_inputs_go_to_the_library_unmeasured(self):
        if shutil.which("strace") is None:
            self.skipTest("strace is absent")
        if subprocess.run(["strace", "-o", os.devnull, "true"], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("strace cannot trace here")
        # Named or listed, each path is looked up once, by the library's
        # open: no stat before it, and one that cannot be opened keeps the
        # reason the open gave.
        paths = self.names + ["missing"]
        self.make("list", "\n".join(paths).encode())
        calls = "open,openat,openat2,stat,lstat,newfstatat,statx,access,faccessat,faccessat2"
        for args in (paths, ["--files-from", "list"], ["-j", "4", "--json", "--files-from", "list"]):
            with self.subTest(args=args[:4]):
                self.assertEqual(opens_per_path(args, paths, self.dir, calls), {p: 1 for p in paths})
        status, out, _ = run(["-b", "missing"], cwd=self.dir)
        self.assertEqual((status, out), (2, b"cannot open (No such file or directory)\n"))


def limited(nofile=None, nproc=None, address_space=None):
    """A preexec function that lowers the tool's limits before it runs."""
    def apply():
        if address_space is not None:
            resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
        if nofile is not None:
            resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))
        if nproc is not None:
            resource.setrlimit(resource.RLIMIT_NPROC, (nproc, nproc))
    return apply


def as_nobody():
    """setpriv's words to run as nobody when root (limits on processes and
    permissions do not bind root), or none."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv") is None:
        raise unittest.SkipTest("running as root without setpriv")
    return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]


class Faults(Fixture):
    """The tool under faults of its surroundings: limits, races, odd files,
    a full output."""

    def tree(self, count, name="top/f%04d.png"):
        for i in range(count):
            self.make(name % i, PNG)
        return ["%s: PNG image (0x6800)" % (name % i) for i in range(count)]

    def test_a_walk_never_waits_on_an_entry_that_became_a_fifo(self):
        # The folder is read whole before its first entry is identified; the
        # last entry turns into a FIFO while the tool waits on a full pipe.
        self.tree(3000, "top/%04d-with-a-long-name-that-fills-the-output-pipe-soon.png")
        self.make("top/zz", PNG)
        proc = subprocess.Popen([BINARY, "-r", "-j", "1", "top"], cwd=self.dir, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        self.addCleanup(proc.kill)
        first = os.read(proc.stdout.fileno(), 1)
        zz = os.path.join(self.dir, "top", "zz")
        os.unlink(zz)
        os.mkfifo(zz)
        try:
            out, err = proc.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the walk waits on a FIFO it found")
        lines = self.lines(first + out)
        self.assertEqual((proc.returncode, len(lines)), (0, 3000))
        self.assertIn("top/zz: not a regular file, skipped", err.decode())

    def test_threads_that_cannot_be_made_lose_no_result(self):
        if SANITIZED:
            self.skipTest("the sanitizers' runtime needs the threads and address space this limits")
        expected = self.tree(40)
        os.chmod(self.dir, 0o755)
        proc = subprocess.run(as_nobody() + [BINARY, "-r", "-j", "8", "top"], cwd=self.dir,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                              preexec_fn=limited(nproc=1))
        if proc.returncode == 126 or b"setpriv" in proc.stderr:
            self.skipTest("nobody cannot run the tool here")
        self.assertEqual((proc.returncode, self.lines(proc.stdout)), (0, expected))
        self.assertEqual(proc.stderr.decode().count("\n"), 1, proc.stderr)
        self.assertIn("thread", proc.stderr.decode())
        # Threads whose stacks the address space cannot hold.
        expected = self.tree(2000)
        proc = subprocess.run([BINARY, "-r", "-j", "64", "top"], cwd=self.dir, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60, preexec_fn=limited(address_space=200 << 20))
        self.assertEqual((proc.returncode, self.lines(proc.stdout)), (0, expected), proc.stderr[-300:])

    def test_few_descriptors_answer_as_many_whatever_the_jobs(self):
        if SANITIZED:
            self.skipTest("the sanitizers' runtime holds descriptors of its own")
        # Three descriptors are the standard streams: one is left. A leaked
        # descriptor per input, or per folder reached again through a link,
        # fails the run.
        # Many folders, so that the walk opens one while inputs are open.
        expected = self.tree(200, "top/d%04d.png")
        expected += self.tree(400, "top/e%04d/f.png")
        for i in range(20):
            os.symlink(".", os.path.join(self.dir, "top", "loop%02d" % i))
        for jobs in ("1", "8"):
            with self.subTest(jobs=jobs):
                proc = subprocess.run([BINARY, "-r", "-L", "-j", jobs, "top"], cwd=self.dir,
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                                      preexec_fn=limited(nofile=4))
                self.assertEqual((proc.returncode, self.lines(proc.stdout)), (0, expected), proc.stderr[:300])

    def test_names_are_read_as_a_stream(self):
        self.make("a.png", PNG)
        self.make("b.gif", GIF)
        for jobs in ("1", "4"):
            with self.subTest(jobs=jobs):
                proc = subprocess.Popen([BINARY, "--files-from", "-", "-j", jobs], cwd=self.dir,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                self.addCleanup(proc.kill)
                proc.stdin.write(b"a.png\n")
                proc.stdin.flush()
                # The first answer while the list is still being written.
                ready = threading.Event()
                line = []
                t = threading.Thread(target=lambda: (line.append(proc.stdout.readline()), ready.set()))
                t.start()
                answered = ready.wait(10)
                proc.stdin.write(b"b.gif\n")
                proc.stdin.close()
                t.join()
                rest = proc.stdout.read()
                proc.wait(30)
                self.assertTrue(answered, "no answer before the list ended")
                self.assertEqual(line[0] + rest, b"a.png: PNG image (0x6800)\nb.gif: GIF image (0x6200)\n")

    def test_links_entered_only_when_asked(self):
        self.make("top/a.png", PNG)
        self.make("other/b.gif", GIF)
        os.symlink("../other", os.path.join(self.dir, "top", "d"))
        os.symlink("a.png", os.path.join(self.dir, "top", "l"))
        cases = [
            ([], ["top/a.png: PNG image (0x6800)", "top/d: symbolic link to ../other",
                  "top/l: PNG image (0x6800)"]),
            (["-L"], ["top/a.png: PNG image (0x6800)", "top/d/b.gif: GIF image (0x6200)",
                      "top/l: PNG image (0x6800)"]),
            (["-P"], ["top/a.png: PNG image (0x6800)", "top/d: symbolic link to ../other",
                      "top/l: symbolic link to a.png"]),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                status, out, _ = run(["-r"] + options + ["top"], cwd=self.dir)
                self.assertEqual((status, self.lines(out)), (0, expected))
        status, out, _ = run(["-P", "top/l"], cwd=self.dir)
        self.assertEqual((status, out), (0, b"top/l: symbolic link to a.png\n"))

    def test_proc_self_is_not_walked_for_ever(self):
        if not os.path.isdir("/proc/self/fd"):
            self.skipTest("no /proc")
        proc = subprocess.run([BINARY, "-r", "/proc/self/"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=20)
        self.assertIn(proc.returncode, (0, 1, 2))

    def test_one_file_system(self):
        if not os.path.isdir("/proc/self"):
            self.skipTest("no /proc")
        os.makedirs(os.path.join(self.dir, "top"))
        self.make("top/a.png", PNG)
        os.symlink("/proc/self", os.path.join(self.dir, "top", "p"))
        status, out, _ = run(["-r", "-L", "-x", "top"], cwd=self.dir)
        self.assertEqual((status, self.lines(out)), (0, ["top/a.png: PNG image (0x6800)"]))

    def test_deep_and_long_paths(self):
        # 2,000 folders of 3-character names: paths of 8,000 bytes, past
        # what a path may hold in one system call.
        top = os.open(self.dir, os.O_RDONLY)
        fd = os.dup(top)
        for depth in range(2000):
            os.mkdir("d%02d" % (depth % 100), dir_fd=fd)
            nfd = os.open("d%02d" % (depth % 100), os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = nfd
            if depth % 400 == 399:
                with open(os.open("x.png", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
                    f.write(PNG)
        os.close(fd)
        os.close(top)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])
        status, out, err = run(["-r", "-j", "2", "d00"], cwd=self.dir)
        lines = self.lines(out)
        self.assertEqual((status, len(lines)), (0, 5), err[:300])
        for line in lines:
            self.assertTrue(line.endswith("/x.png: PNG image (0x6800)"), line[-80:])
        self.assertEqual(max(len(line) for line in lines),
                         len("d00") + 1999 * 4 + len("/x.png: PNG image (0x6800)"))

    def test_a_chain_of_20000_folders_costs_as_much_as_its_depth(self):
        # Walked by recursion, this chain ran out of stack; each folder
        # reached by its whole path cost time and memory as its depth.
        fd = os.open(self.dir, os.O_RDONLY)
        for _ in range(20000):
            os.mkdir("d", dir_fd=fd)
            nfd = os.open("d", os.O_RDONLY, dir_fd=fd)
            os.close(fd)
            fd = nfd
        with open(os.open("x.png", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
            f.write(PNG)
        os.close(fd)
        self.addCleanup(subprocess.run, ["rm", "-rf", self.dir])
        start = time.monotonic()
        status, out, err, rss = rss_of_run(["-r", "-j", "1", os.path.join(self.dir, "d")], [])
        seconds = time.monotonic() - start
        expected = (self.dir + "/d" * 20000 + "/x.png: PNG image (0x6800)\n").encode()
        self.assertEqual((status, out == expected), (0, True), err[:300])
        if not SANITIZED:
            self.assertLess(rss, 64 * 1024, "peak resident kilobytes")
            self.assertLess(seconds, 3.0)

    def test_a_failed_write_ends_the_run(self):
        self.tree(1500, "top/%04d-with-a-long-name-that-fills-the-output.png")
        fifo = os.path.join(self.dir, "zz")
        os.mkfifo(fifo)
        with open(os.devnull, "wb") as null, open("/dev/full", "wb") as full:
            try:
                proc = subprocess.run([BINARY, "-r", "top", "zz"], cwd=self.dir, stdout=full,
                                      stderr=subprocess.PIPE, timeout=20)
            except subprocess.TimeoutExpired:
                self.fail("the run went on past a failed write")
            self.assertEqual(proc.returncode, 2)
            self.assertEqual(proc.stderr.decode().count("\n"), 1, proc.stderr)
            for args in (["--help"], ["--version"], ["--families"]):
                with self.subTest(args=args):
                    proc = subprocess.run([BINARY] + args, stdout=full, stderr=subprocess.PIPE, timeout=20)
                    self.assertEqual(proc.returncode, 2)
                    self.assertIn("standard output", proc.stderr.decode())
                    proc = subprocess.run([BINARY] + args, stdout=null, timeout=20)
                    self.assertEqual(proc.returncode, 0)

    def test_the_spool_stops_reading_where_it_should(self):
        if shutil.disk_usage(self.dir).free < 3 << 30:
            self.skipTest("the temporary folder has less than 3 GiB free")
        proc = subprocess.Popen([BINARY, "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                env=dict(os.environ, TMPDIR=self.dir))
        self.addCleanup(proc.kill)
        block, taken = b"y\n" * (1 << 19), 0
        try:
            while taken < 5 << 30:
                proc.stdin.write(block)
                taken += len(block)
        except (BrokenPipeError, OSError):
            pass
        out = proc.communicate()[0] if proc.poll() is None else proc.stdout.read()
        proc.wait(60)
        self.assertEqual(out, b"-: text, us-ascii (0x1200)\n")
        # What a source can present, and what the pipe held when it stopped.
        self.assertLessEqual(taken, 0x7FFFFFFF + (4 << 20))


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
