#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""orvtype.exe under wine: the corpus against its manifest, and what only the
Windows tool does its own way, in one table.

Usage: windows_tool.py WINE64 ORVTYPE_EXE [CORPUS]
The caller sets WINEPREFIX (and WINEDEBUG); names are passed as UTF-8, so the
locale must be a UTF-8 one.
"""
import csv
import json
import os
import shutil
import subprocess
import sys
import tempfile

WINE, EXE = sys.argv[1], os.path.abspath(sys.argv[2])
CORPUS = sys.argv[3] if len(sys.argv) > 3 else ""

BMP = b"BM" + b"\0" * 30  # the bitmap signature, padded
BMP_CODE = "0x6100"


def tool(args, input_bytes=None, cwd=None):
    proc = subprocess.run([WINE, EXE] + args, input=input_bytes, cwd=cwd, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300)
    return proc.returncode, proc.stdout.decode("utf-8"), proc.stderr.decode("utf-8", "replace")


def corpus():
    with open(os.path.join(CORPUS, "manifest.tsv"), newline="") as f:
        expected = {row["path"]: row["expected"].lower() for row in csv.DictReader(f, delimiter="\t")}
    names = "".join(p + "\n" for p in expected).encode()
    failures = []
    for jobs in ("1", "4"):
        status, out, err = tool(["--json", "-j", jobs, "--files-from", "-"], names, cwd=CORPUS)
        got = {}
        for line in out.splitlines():
            record = json.loads(line)
            got[record["path"]] = record["code_hex"].lower()
        for path, code in expected.items():
            if got.get(path) != code:
                failures.append(f"-j {jobs} {path}: {got.get(path)} (expected {code})")
        if status not in (0, 1) or err:
            failures.append(f"-j {jobs}: status {status}, {err.strip()}")
    print(f"corpus: {len(expected)} files, {len(failures)} disagreements")
    return failures


def cases(folder):
    name = os.path.join(folder, "bild-\u00e4\u00f6\u00fc-\u65e5\u672c.bmp")
    with open(name, "wb") as f:
        f.write(BMP)
    listing = os.path.join(folder, "names.txt")
    with open(listing, "w", encoding="utf-8") as f:
        f.write(name + "\r\n")
    large = BMP + os.urandom(3 << 20)  # past what is kept in memory: spooled to a temporary file
    large_file = os.path.join(folder, "large.bin")
    with open(large_file, "wb") as f:
        f.write(large)
    _, large_line, _ = tool([large_file])
    large_answer = large_line.split(": ", 1)[1]
    sub = os.path.join(folder, "sub")
    os.mkdir(sub)
    shutil.copy(name, sub)
    # A link to a folder that leads back above itself: seen from Windows a
    # symbolic link, entered with -L only.
    os.symlink("..", os.path.join(sub, "up"))
    folder_win = "Z:" + folder.replace("/", "\\")

    # (what, arguments, standard input, status, text the output holds)
    table = [
        ("a name beyond the ANSI code page", [name], None, 0, f"{name}: Windows or OS/2 bitmap ({BMP_CODE})"),
        ("the same name from a list with CR LF", ["--files-from", listing], None, 0, f"({BMP_CODE})"),
        ("a folder walked, names joined with backslashes", ["-r", folder_win], None, 0,
         f"{folder_win}\\sub\\bild-\u00e4\u00f6\u00fc-\u65e5\u672c.bmp: Windows or OS/2 bitmap"),
        ("a link to a folder is not entered", ["-r", folder_win], None, 0,
         f"{folder_win}\\sub\\up: symbolic link to {folder_win}\n"),
        ("a link back up entered with -L ends the walk with a note", ["-r", "-L", folder_win], None, 0,
         f"{folder_win}\\sub\\up: folder already walked"),
        ("a folder without -r", [folder_win], None, 2, "is a directory"),
        ("the null device", ["NUL"], None, 2, "NUL: not a regular file"),
        ("the console", ["CONIN$"], None, 2, "CONIN$: "),
        ("a named pipe that does not exist", ["\\\\.\\pipe\\orvtype-none"], None, 2, "cannot open"),
        ("standard input from a pipe", ["-"], BMP, 0, f"-: Windows or OS/2 bitmap ({BMP_CODE})"),
        ("a large pipe, spooled", ["-"], large, None, "-: " + large_answer),
        ("-z refused: built without libarchive", ["-z", name], None, 2, "without libarchive"),
    ]
    failures = []
    for what, args, stdin, status, text in table:
        got_status, out, err = tool(args, stdin)
        shown = out + err
        if (status is not None and got_status != status) or text not in shown:
            failures.append(f"{what}: status {got_status}, output {shown!r}, expected {status} with {text!r}")
    print(f"Windows cases: {len(table)}, {len(failures)} failed")
    return failures


def main():
    failures = []
    if CORPUS and os.path.isfile(os.path.join(CORPUS, "manifest.tsv")):
        failures += corpus()
    else:
        print("no corpus: its run skipped")
    folder = tempfile.mkdtemp(prefix="orvtype-win-")
    try:
        failures += cases(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for f in failures[:40]:
        print("FAIL", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
