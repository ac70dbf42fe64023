# SPDX-License-Identifier: MIT
"""describe_members gives the rows the tool's -z --json prints, archive by
archive; the archives are the tool's tests' own (tests/cli/archive_builders.py)."""
import json
import os
import subprocess
import sys

import pytest

import orvtype
from conftest import ROOT, corpus_dir

sys.path.insert(0, os.path.join(ROOT, "tests", "cli"))
import archive_builders as make  # noqa: E402
import damage  # noqa: E402


def tool_path():
    """ORVTYPE_TOOL, else the tool built beside the library in use."""
    path = os.environ.get("ORVTYPE_TOOL")
    if not path and os.environ.get("ORVTYPE_LIBRARY"):
        build = os.path.dirname(os.path.dirname(os.environ["ORVTYPE_LIBRARY"]))
        path = os.path.join(build, "cli", "orvtype")
    if not path or not os.path.isfile(path):
        pytest.skip("no built orvtype tool beside the library")
    probe = subprocess.run([path, "-z", os.devnull], capture_output=True)
    if probe.returncode == 2 and b"libarchive" in probe.stderr:
        pytest.skip("the tool is built without libarchive")
    return path


def need_walk():
    try:
        orvtype._archive_calls()
    except ImportError as missing:
        pytest.skip(str(missing))


def loose_archive(kind):
    return lambda folder: make.archive_of(folder, kind, make.loose_files(folder, corpus_dir() or ""))


# (case, builder, depth): each archive the tool's tests look inside.
CASES = [(kind.split(".", 1)[1], loose_archive(kind), 4) for kind, _, _ in make.MAKERS] + [
    ("lone gzip", make.lone_gzip, 4),
    ("gzip that keeps no name", make.nameless_gzip, 4),
    ("nested", make.nested, 4),
    ("ratio bomb", make.ratio_bomb, 4),
    ("depth", make.depth_chain, 2),
    ("encrypted zip", make.encrypted_zip, 4),
    ("truncated tarball", make.truncated_tarball, 4),
    ("control bytes in a name", make.odd_name, 4),
    ("a name not UTF-8", make.latin_name, 4),
    ("spooled member", make.spooled_member, 4),
    ("spooled 7z read with seeks", make.seek_only_inside, 4),
    ("past 1 GiB", make.past_bytes_then_text, 4),
    ("past 100,000 members", make.past_members, 4),
    ("64 deep", make.ar_chain, 64),
    ("64 MiB of names", make.names_flood, 4),
    ("headers past the ratio", make.header_bomb, 4),
    ("25 times gzip", lambda folder: make.write(folder, "g26.gz", damage.gzip_times(26)), 4),
]


def damaged(case):
    def build(folder):
        _, kind, spoil, _ = case
        sound = damage.sound(folder)
        if kind not in sound:
            raise make.Missing(kind + " cannot be made here")
        return make.write(folder, "bad", spoil(sound[kind]))
    return build


CASES += [(case[0], damaged(case), 4) for case in damage.CASES]


@pytest.mark.parametrize("build, depth", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_rows_are_the_tools(build, depth, tmp_path, monkeypatch):
    need_walk()
    tool = tool_path()
    try:
        archive = build(str(tmp_path))
    except make.Missing as missing:
        pytest.skip(str(missing))
    monkeypatch.chdir(tmp_path)
    printed = subprocess.run([tool, "-z", "--json", "--depth", str(depth), archive], capture_output=True,
                             timeout=300).stdout.decode()
    want = [json.loads(line) for line in printed.splitlines()]
    got = orvtype.describe_members(archive, depth=depth)
    assert not isinstance(got, list)  # rows come one at a time
    got = list(got)
    assert len(got) == len(want)
    for row, line in zip(got, want):
        assert row == line
    assert len(want) > 1


def test_rows_name_members_and_errors(tmp_path, monkeypatch):
    need_walk()
    monkeypatch.chdir(tmp_path)
    make.nested(str(tmp_path))
    rows = list(orvtype.describe_members("outer.zip"))
    assert [(r["path"], r.get("container"), r.get("member")) for r in rows] == [
        ("outer.zip", None, None),
        ("outer.zip//inner.tgz", ["outer.zip"], "inner.tgz"),
        ("outer.zip//inner.tgz//note.txt", ["outer.zip", "inner.tgz"], "note.txt"),
        ("outer.zip//note.txt.gz", ["outer.zip"], "note.txt.gz"),
        ("outer.zip//note.txt.gz//note.txt", ["outer.zip", "note.txt.gz"], "note.txt")]
    loose = orvtype.describe_file("note.txt")
    assert rows[2]["label"] == loose.label and rows[2]["code"] == loose.code
    make.encrypted_zip(str(tmp_path))
    assert list(orvtype.describe_members("locked.zip"))[1] == {
        "path": "locked.zip//note.txt", "error": "encrypted", "opened": False, "origin": "none",
        "container": ["locked.zip"], "member": "note.txt"}
    # A member name that is not UTF-8: the path's exact bytes beside it.
    make.latin_name(str(tmp_path))
    row = list(orvtype.describe_members("latin.tar"))[1]
    assert row["member"] == "caf\ufffd.txt"
    assert bytes(row["path_bytes"]) == b"latin.tar//caf\xe9.txt"


def test_arguments_and_files_that_cannot_be_read(tmp_path):
    need_walk()
    make.lone_gzip(str(tmp_path))
    for depth in (0, 65, "2", True):
        with pytest.raises(ValueError):
            orvtype.describe_members(str(tmp_path / "note.txt.gz"), depth=depth)
    with pytest.raises(FileNotFoundError):
        orvtype.describe_members(str(tmp_path / "absent.zip"))
    # A file that is no archive has its own row only.
    plain = tmp_path / "plain.txt"
    plain.write_bytes(b"plain words\n")
    assert [r["path"] for r in orvtype.describe_members(str(plain))] == [str(plain)]


def test_without_the_walk_only_describe_members_fails(monkeypatch):
    monkeypatch.setenv(orvtype.ARCHIVE_LIBRARY_ENV, os.devnull)
    monkeypatch.setattr(orvtype, "_walker", None)
    with pytest.raises(ImportError, match="liborvtype-archive"):
        orvtype.describe_members(os.devnull)
    assert orvtype.describe(b"plain words\n").format == "text"


INTERRUPTED = r"""
import os, signal, sys
import orvtype
path = sys.argv[1]
whole = list(orvtype.describe_members(path))
seen = 0
for _ in range(20):
    rows = []
    signal.setitimer(signal.ITIMER_REAL, 0.02)
    signal.signal(signal.SIGALRM, lambda *_: os.kill(os.getpid(), signal.SIGINT))
    try:
        for row in orvtype.describe_members(path):
            rows.append(row)
    except KeyboardInterrupt:
        seen += 1
    signal.setitimer(signal.ITIMER_REAL, 0)
    assert rows == whole[:len(rows)], "a row lost"
print(seen)
"""


def test_an_interrupt_inside_the_walk_is_raised_after_it(tmp_path):
    need_walk()
    # A 30 MB member, spooled: the walk spends its time inside the C call.
    big = os.urandom(1 << 20) * 30
    make.tar_of(str(tmp_path), "big.tar", [("big.bin", big), ("note.txt", b"plain words\n")])
    proc = subprocess.run([sys.executable, "-c", INTERRUPTED, str(tmp_path / "big.tar")], capture_output=True,
                          timeout=300, env=dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(orvtype.__file__))))
    assert proc.returncode == 0, proc.stderr.decode()[-2000:]
    assert int(proc.stdout) >= 10  # interrupted, never swallowed
