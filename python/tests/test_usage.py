# SPDX-License-Identifier: MIT
"""The module as people use it: its command form, its messages, and an
install from a clone with pip."""
import io
import json
import os
import shutil
import subprocess
import sys

import pytest

import orvtype
from conftest import ROOT

SYSTEM_PYTHON = "/usr/bin/python3"
PNG = b"\x89PNG\r\n\x1a\n" + b"\x00\x00\x00\x0dIHDR" + bytes(17)


def clean_env(**changes):
    env = {k: v for k, v in os.environ.items()
           if k not in ("ORVTYPE_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")}
    env.update(changes)
    return env


def command(library_file, *args, cwd, **options):
    """python3 -m orvtype ARGS... with this tree's module and library."""
    options.setdefault("capture_output", True)
    return subprocess.run([sys.executable, "-m", "orvtype", *args], cwd=cwd, timeout=60,
                          env=clean_env(ORVTYPE_LIBRARY=library_file,
                                        PYTHONPATH=os.path.join(ROOT, "python")), **options)


def test_command_form_prints_the_tools_lines(tmp_path, library_file):
    (tmp_path / "a.png").write_bytes(PNG)
    (tmp_path / "empty").write_bytes(b"")
    (tmp_path / "new\nline.png").write_bytes(PNG)
    (tmp_path / "notes.txt").write_bytes(b"plain text\n")
    done = command(library_file, "a.png", "empty", "missing", "new\nline.png", "notes.txt",
                   cwd=tmp_path)
    assert done.stdout.decode().splitlines() == [
        "a.png: PNG image (0x6800)",
        "empty: empty (0xFFFF)",
        "missing: cannot open (No such file or directory)",
        "new\\012line.png: PNG image (0x6800)",
        "notes.txt: text, us-ascii (0x1200)",  # the description's label
    ]
    assert (done.returncode, done.stderr) == (2, b"")


def test_command_escapes_names_as_the_tool_does(tmp_path, library_file):
    # A backslash, C1 controls (the raw byte 0x9B and U+009B), an override;
    # U+00DB, whose second byte is 0x9B, is a letter (tests/cli/cli_test.py's ODD_NAMES).
    names = [(b"a\\012b", b"a\\\\012b"), (b"csi\x9b2J", b"csi\\2332J"),
             ("csi\u009b2J".encode(), b"csi\\302\\2332J"), ("rtl\u202egnp".encode(), b"rtl\\342\\200\\256gnp"),
             ("\u00db.png".encode(), "\u00db.png".encode())]
    for name, _ in names:
        (tmp_path / os.fsdecode(name)).write_bytes(PNG)
    done = command(library_file, *[os.fsdecode(n) for n, _ in names], cwd=tmp_path)
    assert done.stdout.splitlines() == [shown + b": PNG image (0x6800)" for _, shown in names]


@pytest.mark.parametrize("args,stdin,lines,status", [
    (["-"], PNG, ["-: PNG image (0x6800)"], 0),
    (["-b", "-", "a.png"], b"plain text\n", ["text, us-ascii (0x1200)", "PNG image (0x6800)"], 0),
    (["--mime", "notes.txt", "a.png"], b"", ["notes.txt: text/plain; charset=us-ascii",
                                               "a.png: image/png"], 0),
    (["--code", "a.png"], b"", ["a.png: 0x6800"], 0),
    (["--list", "0x6B00,0x6800", "a.png", "notes.txt"], b"",
     ["a.png: [1] PNG image (0x6800)", "notes.txt: text, us-ascii (0xFFFF)"], 1),
    (["--", "-r"], b"", ["-r: cannot open (No such file or directory)"], 2),
], ids=["stdin", "brief", "mime", "code", "list", "dash name"])
def test_command_options(tmp_path, library_file, args, stdin, lines, status):
    (tmp_path / "a.png").write_bytes(PNG)
    (tmp_path / "notes.txt").write_bytes(b"plain text\n")
    done = command(library_file, *args, cwd=tmp_path, input=stdin)
    assert done.stdout.decode().splitlines() == lines
    assert (done.returncode, done.stderr) == (status, b"")


def test_command_json(tmp_path, library_file):
    (tmp_path / "notes.txt").write_bytes(b"plain text\n")
    done = command(library_file, "--json", "notes.txt", "missing", cwd=tmp_path)
    first, second = [json.loads(line) for line in done.stdout.splitlines()]
    assert first == {"path": "notes.txt", "code": 0x1200, "code_hex": "0x1200", "opened": True,
                     "origin": "text", "format": "text", "name": "text", "mime": "text/plain",
                     "extension": "txt", "charset": "us-ascii", "reason": first["reason"],
                     "label": "text, us-ascii", "media_type": "text/plain; charset=us-ascii",
                     "extensions": ["txt"], "strength": "strong", "family_code": None,
                     "family_name": None, "errno": None, "class": "text"}
    # The tool's rows, in its order; a failure as the tool reports it.
    assert list(first)[:3] == ["path", "code", "code_hex"] and list(first)[-1] == "class"
    assert second == {"path": "missing", "error": "No such file or directory", "errno": "ENOENT",
                      "opened": False, "origin": "none"}
    assert done.returncode == 2


@pytest.mark.parametrize("args", [["-r", "a.png"], ["--mime", "--code", "a.png"], [],
                                  ["--list", "6800", "a.png"], ["-", "-"]])
def test_command_usage_errors(tmp_path, library_file, args):
    (tmp_path / "a.png").write_bytes(PNG)
    done = command(library_file, *args, cwd=tmp_path)
    assert (done.returncode, done.stdout) == (2, b"")
    assert done.stderr.startswith(b"orvtype: ") and b"Traceback" not in done.stderr


def test_command_closed_pipe_and_full_disk(tmp_path, library_file):
    (tmp_path / "a.png").write_bytes(PNG)
    many = ["a.png"] * 5000  # more than a pipe holds
    with subprocess.Popen([sys.executable, "-m", "orvtype", *many], cwd=tmp_path,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=clean_env(ORVTYPE_LIBRARY=library_file,
                                        PYTHONPATH=os.path.join(ROOT, "python"))) as reader:
        assert reader.stdout.readline() == b"a.png: PNG image (0x6800)\n"
        reader.stdout.close()  # as | head -1 does
        err = reader.stderr.read()
        reader.wait(timeout=60)
    assert err == b""
    assert reader.returncode != 0
    if os.path.exists("/dev/full"):
        with open("/dev/full", "wb") as full:
            done = command(library_file, "a.png", cwd=tmp_path, stdout=full, stderr=subprocess.PIPE,
                           capture_output=False)
        assert done.returncode == 2
        assert done.stderr.decode() == "orvtype: standard output: No space left on device\n"


@pytest.mark.parametrize("call,error,words", [
    (lambda: orvtype.identify_bytes(None), TypeError, "bytes-like data"),
    (lambda: orvtype.identify_bytes(12), TypeError, "not int"),
    (lambda: orvtype.identify_stream(b"\0" * 10_000_000), TypeError, "read()"),
    (lambda: orvtype.identify_stream(io.StringIO("x" * 1_000_000)), TypeError, "binary"),
    (lambda: orvtype.identify_file("x" * 1_000_000 + "\0"), ValueError, "null"),
    (lambda: orvtype.identify_installed(PNG, [10 ** 100]), ValueError, "16-bit"),
    (lambda: orvtype.identify_installed(PNG, [b"\0" * 100_000]), TypeError, "not bytes"),
], ids=["none", "int", "bytes as stream", "text stream", "long path", "huge code", "bytes code"])
def test_errors_are_clear_and_short(call, error, words):
    with pytest.raises(error) as caught:
        call()
    message = str(caught.value)
    assert words in message
    assert "memoryview:" not in message
    assert len(message) < 200


def test_pip_install_from_a_clone_into_a_venv(tmp_path):
    if not os.path.exists(SYSTEM_PYTHON) or shutil.which("cmake") is None:
        pytest.skip("needs /usr/bin/python3 and cmake")
    clone = tmp_path / "clone"
    shutil.copytree(ROOT, clone, ignore=shutil.ignore_patterns(
        ".git", "build", "build-*", "dist", "*.egg-info", "__pycache__", "node_modules", "corpus-work"))
    venv = tmp_path / "venv"
    made = subprocess.run([SYSTEM_PYTHON, "-m", "venv", "--system-site-packages", str(venv)],
                          capture_output=True, text=True, timeout=120)
    if made.returncode != 0:
        pytest.skip("no venv module: " + made.stderr[-300:])
    python = str(venv / "bin" / "python")
    done = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index",
                           "--disable-pip-version-check", "-q", "."],
                          cwd=clone, capture_output=True, text=True, timeout=300, env=clean_env())
    assert done.returncode == 0, done.stdout[-2000:] + done.stderr[-2000:]
    shutil.rmtree(clone)  # the installed package stands alone
    probe = ("import orvtype; print(orvtype.library_path()); "
             "print(hex(orvtype.identify_bytes(%r).code))" % PNG)
    done = subprocess.run([python, "-c", probe], cwd=tmp_path, capture_output=True, text=True,
                          timeout=60, env=clean_env())
    assert done.returncode == 0, done.stderr
    where, code = done.stdout.split()
    assert code == "0x6800"
    assert where.startswith(str(venv)) and where.endswith("liborvtype.so.1")
    (tmp_path / "a.png").write_bytes(PNG)
    done = subprocess.run([python, "-m", "orvtype", "a.png"], cwd=tmp_path, capture_output=True,
                          text=True, timeout=60, env=clean_env())
    assert (done.returncode, done.stdout) == (0, "a.png: PNG image (0x6800)\n")
