# SPDX-License-Identifier: MIT
import array
import gc
import io
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading

import pytest

import orvtype
from conftest import ROOT, corpus_dir

PNG = b"\x89PNG\r\n\x1a\n" + b"\x00\x00\x00\x0dIHDR" + bytes(17)
GIF = b"GIF89a\x01\x00\x01\x00\x80\x00\x00" + bytes(8)
BMP = b"BM" + bytes(60)
JPEG = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00" + bytes(16)

# (name, bytes, type code)
SAMPLES = [
    ("png", PNG, 0x6800),
    ("gif", GIF, 0x6200),
    ("bmp", BMP, 0x6100),
    ("jpeg", JPEG, 0x6500),
]

# The name and media type the library gives each sample's code.
NAMES = {
    0x6800: ("PNG image", "image/png"),
    0x6200: ("GIF image", "image/gif"),
    0x6100: ("Windows or OS/2 bitmap", "image/bmp"),
    0x6500: ("JPEG image", "image/jpeg"),
}


@pytest.fixture
def sample_files(tmp_path):
    paths = {}
    for name, data, _ in SAMPLES:
        path = tmp_path / f"sample.{name}"
        path.write_bytes(data)
        paths[name] = path
    return paths


class ShortReads(io.RawIOBase):
    """A seekable raw stream that hands out at most 3 bytes a read."""

    def __init__(self, data, name="short-reads"):
        self.inner = io.BytesIO(data)
        self.name = name
        self.reads = 0

    def readable(self):
        return True

    def seekable(self):
        return True

    def readinto(self, buffer):
        self.reads += 1
        chunk = self.inner.read(min(3, len(buffer)))
        buffer[:len(chunk)] = chunk
        return len(chunk)

    def seek(self, offset, whence=io.SEEK_SET):
        return self.inner.seek(offset, whence)

    def tell(self):
        return self.inner.tell()


class ReadOnly:
    """A file-like object with read/seek/tell only (no readinto, no seekable)."""

    def __init__(self, data):
        self.inner = io.BytesIO(data)

    def read(self, n=-1):
        return self.inner.read(n)

    def seek(self, offset, whence=0):
        return self.inner.seek(offset, whence)

    def tell(self):
        return self.inner.tell()


def every_way(path, data):
    """The answers for one source through each route."""
    with open(path, "rb") as f:
        stream = orvtype.identify_stream(f)
    return {
        "path": orvtype.identify_file(path),
        "bytes": orvtype.identify(data),
        "bytes (older name)": orvtype.identify_bytes(data),
        "bytearray": orvtype.identify_bytes(bytearray(data)),
        "stream": stream,
        "short reads": orvtype.identify_stream(ShortReads(data)),
        "read only": orvtype.identify_stream(ReadOnly(data)),
    }


@pytest.mark.parametrize("name,data,code", SAMPLES, ids=[s[0] for s in SAMPLES])
def test_every_source_gives_the_code(sample_files, name, data, code):
    answers = every_way(sample_files[name], data)
    for route, result in answers.items():
        assert result is not None, route
        assert (route, result.code) == (route, code)
        assert result.index is None
        assert (result.name, result.mime) == NAMES[code]


def test_path_forms(sample_files):
    path = sample_files["png"]
    for form in (str(path), os.fsencode(str(path)), pathlib.Path(path)):
        assert orvtype.identify_file(form).code == 0x6800
        assert orvtype.describe_file(form).format == "png"


def test_one_naming_rule(sample_files):
    # The bare name takes bytes, ..._file a path, ..._stream a file object.
    path = sample_files["png"]
    with pytest.warns(DeprecationWarning, match="identify_file"):
        assert orvtype.identify(str(path)).code == 0x6800
    with pytest.warns(DeprecationWarning, match="identify_file"):
        assert orvtype.identify(pathlib.Path(path)).code == 0x6800
    # bytes are data, whatever they hold: never a path, never quoted back.
    secret = b"secret-\0-" + bytes(100)
    for call in (orvtype.identify, orvtype.describe):
        assert call(secret).code == 0x1200
    for call, words in ((lambda: orvtype.describe(str(path)), "describe_file"),
                        (lambda: orvtype.identify(io.BytesIO(PNG)), "identify_stream"),
                        (lambda: orvtype.describe(secret.decode()), "describe_file"),
                        (lambda: orvtype.describe_file(b"bad\0path"), "null"),
                        (lambda: orvtype.identify_file(12.5), "path")):
        with pytest.raises((TypeError, ValueError), match=words) as caught:
            call()
        assert "secret" not in str(caught.value)


def test_buffer_forms():
    forms = [
        memoryview(GIF),                        # read-only view
        memoryview(bytearray(GIF)),             # writable: read in place
        array.array("B", GIF),
        memoryview(b"x" + GIF)[1:],             # offset view
        memoryview(bytes(b for c in GIF for b in (c, 0)))[::2],  # not contiguous
    ]
    for form in forms:
        assert orvtype.identify_bytes(form) == orvtype.Result(0x6200, *NAMES[0x6200], None), form


def test_empty_sources_match_nothing(tmp_path):
    empty = tmp_path / "empty"
    empty.write_bytes(b"")
    assert orvtype.identify_file(empty) is None
    assert orvtype.identify_bytes(b"") is None
    assert orvtype.identify_bytes(bytearray()) is None
    assert orvtype.identify_stream(io.BytesIO()) is None
    assert orvtype.identify_installed(empty, [0x6800]) is None


def test_stream_starts_at_current_position_and_is_restored():
    f = io.BytesIO(b"junk" + PNG)
    f.seek(4)
    assert orvtype.identify_stream(f).code == 0x6800
    assert f.tell() == 4
    f.seek(0)
    whole = orvtype.identify_stream(f)
    assert whole is None or whole.code != 0x6800
    assert f.tell() == 0


def test_source_larger_than_positions_reach(tmp_path):
    # A sparse 3 GiB file: its size is past the 32-bit positions, and the
    # stream route reports the largest position as the file layer does.
    path = tmp_path / "huge.png"
    with open(path, "wb") as f:
        f.write(PNG)
        f.truncate(3 << 30)
    with open(path, "rb") as f:
        assert orvtype.identify_stream(f) == orvtype.identify_file(path)
    assert orvtype.identify_file(path).code == 0x6800


def test_unbuffered_file(sample_files):
    with open(sample_files["bmp"], "rb", buffering=0) as f:
        assert orvtype.identify_stream(f).code == 0x6100


def test_installed_list_every_source(sample_files):
    codes = [0x6B00, 0x6100]
    path = sample_files["bmp"]
    with open(path, "rb") as f:
        answers = [
            orvtype.identify_installed(path, codes),
            orvtype.identify_installed(str(path), codes),
            orvtype.identify_installed(BMP, codes),
            orvtype.identify_installed(bytearray(BMP), codes),
            orvtype.identify_installed(f, codes),
            orvtype.identify_installed(ShortReads(BMP), codes),
        ]
    for result in answers:
        assert (result.index, result.code) == (1, 0x6100)
        assert result.name == "Windows or OS/2 bitmap"


@pytest.mark.parametrize("codes,index", [
    ([], None),                      # empty list: nothing is tried
    ([0x6B00], None),
    ([0x6800, 0x6800], 0),           # the first of equal records
    (iter([0x6200, 0x6800]), 1),     # any iterable
])
def test_installed_list_walk(codes, index):
    result = orvtype.identify_installed(PNG, codes)
    if index is None:
        assert result is None
    else:
        assert result.index == index
        assert result.family == 0x6800


def test_installed_subtype_must_match():
    # The PNG test answers subtype 1: a record for subtype 2 does not accept it.
    assert orvtype.identify_installed(PNG, [0x6802]) is None
    assert orvtype.identify_installed(PNG, [0x6802, 0x6801]).index == 1


@pytest.mark.parametrize("codes,error", [
    ([-1], ValueError),
    ([0x10000], ValueError),
    (["0x6800"], TypeError),
    ([1.5], TypeError),
    ([0x6800] * 0x10000, ValueError),  # index 0xFFFF would read as no match
])
def test_installed_bad_lists(codes, error):
    with pytest.raises(error):
        orvtype.identify_installed(PNG, codes)


def test_errors_name_the_path(tmp_path):
    missing = tmp_path / "no-such-file.png"
    with pytest.raises(FileNotFoundError, match="no-such-file.png"):
        orvtype.identify_file(missing)
    with pytest.raises(FileNotFoundError, match="no-such-file.png"):
        orvtype.identify_installed(missing, [0x6800])
    with pytest.raises(FileNotFoundError, match="no-such-file.png"):
        orvtype.describe_file(missing)
    with pytest.raises(IsADirectoryError, match=str(tmp_path.name)):
        orvtype.identify_file(tmp_path)
    fifo = tmp_path / "a-fifo"
    os.mkfifo(fifo)
    for call in (orvtype.identify_file, orvtype.describe_file):
        errors = []

        def attempt():
            try:
                call(fifo)
            except Exception as error:  # noqa: BLE001 - looked at below
                errors.append(error)

        worker = threading.Thread(target=attempt)
        worker.start()
        worker.join(10)
        if worker.is_alive():  # waiting for a writer: be one, so that it ends
            os.close(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK))
            worker.join()
            pytest.fail(f"{call.__name__} waited on a FIFO")
        assert len(errors) == 1 and isinstance(errors[0], orvtype.OrvtypeError)
        assert "a-fifo: not a regular file" in str(errors[0])
    with pytest.raises(ValueError, match="null"):
        orvtype.identify_file("bad\0path")


def test_unreadable_file(tmp_path, library_file):
    if os.geteuid() != 0:
        path = tmp_path / "locked.png"
        path.write_bytes(PNG)
        path.chmod(0)
        with pytest.raises(PermissionError, match="locked.png"):
            orvtype.identify_file(path)
        return
    # Root reads every file: the check runs in a child that has dropped to an
    # unprivileged user, over a copy of the module and library it can read.
    import pwd
    try:
        nobody = pwd.getpwnam("nobody")
        uid, gid = nobody.pw_uid, nobody.pw_gid
    except KeyError:
        uid = gid = 65534
    place = pathlib.Path(tempfile.mkdtemp(prefix="orvtype-unprivileged-"))
    try:
        place.chmod(0o755)
        shutil.copytree(os.path.join(ROOT, "python", "orvtype"), place / "orvtype",
                        ignore=shutil.ignore_patterns("__pycache__", "_location.py", "*.so*"))
        shutil.copy(library_file, place / "orvtype" / "liborvtype.so.1")
        for folder, dirs, files in os.walk(place):
            for name in dirs:
                os.chmod(os.path.join(folder, name), 0o755)
            for name in files:
                os.chmod(os.path.join(folder, name), 0o644)
        locked = place / "locked.png"
        locked.write_bytes(PNG)
        locked.chmod(0)
        probe = ("import orvtype\ntry:\n    orvtype.identify_file(%r)\n"
                 "except PermissionError as e:\n    print('PermissionError', e)\n" % str(locked))
        env = {k: v for k, v in os.environ.items() if k not in ("ORVTYPE_LIBRARY", "LD_LIBRARY_PATH")}
        done = subprocess.run([sys.executable, "-c", probe], cwd=place, env=env, user=uid, group=gid,
                              extra_groups=[], capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        assert done.stdout.startswith("PermissionError") and "locked.png" in done.stdout, done.stdout
    finally:
        shutil.rmtree(place, ignore_errors=True)


def test_wrong_argument_types():
    with pytest.raises(TypeError):
        orvtype.identify_bytes("text is not bytes")
    with pytest.raises(TypeError):
        orvtype.identify_file(3)
    with pytest.raises(TypeError, match="binary"):
        orvtype.identify_stream(io.StringIO("GIF89a"))
    with pytest.raises(TypeError):
        orvtype.identify_installed(12345, [0x6800])


def test_unseekable_stream_is_refused():
    read, write = os.pipe()
    with os.fdopen(write, "wb") as w:
        w.write(PNG)
    with os.fdopen(read, "rb") as r:
        with pytest.raises(io.UnsupportedOperation, match="not seekable"):
            orvtype.identify_stream(r)


class Failing(io.BytesIO):
    """Raises from read (or seek) once the library is reading."""

    def __init__(self, data, fail_on, error):
        super().__init__(data)
        self.name = "broken-stream.bin"
        self.fail_on = fail_on
        self.error = error
        self.armed = False

    def readinto(self, buffer):
        if self.fail_on == "read":
            raise self.error
        return super().readinto(buffer)

    def seek(self, offset, whence=0):
        if self.armed and self.fail_on == "seek":
            raise self.error
        self.armed = True  # lets the first seek through
        return super().seek(offset, whence)

    def tell(self):
        return super().tell()


@pytest.mark.parametrize("fail_on", ["read", "seek"])
def test_callback_exceptions_stay_in_python(fail_on, capfd):
    f = Failing(PNG, fail_on, OSError(5, "Input/output error"))
    with pytest.raises(orvtype.OrvtypeError, match="broken-stream.bin") as caught:
        orvtype.identify_stream(f)
    assert isinstance(caught.value.__cause__, OSError)
    # Nothing was printed as an exception ignored inside a callback.
    assert "Exception ignored" not in capfd.readouterr().err
    # The module still works afterwards.
    assert orvtype.identify_stream(io.BytesIO(PNG)).code == 0x6800


class Lying(io.BytesIO):
    """Gives `count(room)` from readinto (or, with read only, the bytes
    `count(room)` makes) once the library is reading."""

    def __init__(self, data, count, by_read=False):
        super().__init__(data)
        self.name = "lying-stream.bin"
        self.count = count
        if by_read:
            self.readinto = None  # the host falls back on read()

    def readinto(self, buffer):
        super().readinto(buffer)
        return self.count(len(buffer))

    def read(self, n=-1):
        return self.count(n)


@pytest.mark.parametrize("count,by_read,kind", [
    (lambda room: -1, False, ValueError),
    (lambda room: room + 1, False, ValueError),
    (lambda room: None, False, TypeError),       # a non-blocking object with no data
    (lambda room: True, False, TypeError),
    (lambda room: room / 2, False, TypeError),
    (lambda room: None, True, TypeError),
    (lambda room: bytes(room + 1), True, ValueError),
], ids=["minus one", "more than asked", "None", "True", "float", "read None", "read too much"])
def test_a_read_that_gives_no_sane_count_fails_the_call(count, by_read, kind):
    # Each read: an error raised after the call, never a loop (-1 once
    # spun for ever), an end of data or a silent cut.
    outcome = []

    def call():
        try:
            orvtype.describe_stream(Lying(PNG + bytes(100_000), count, by_read))
        except BaseException as error:  # noqa: B902 - the outcome is the test
            outcome.append(error)

    worker = threading.Thread(target=call, daemon=True)
    worker.start()
    worker.join(10)
    assert not worker.is_alive(), "the call never ended"
    error, = outcome
    assert isinstance(error, orvtype.OrvtypeError) and "lying-stream.bin" in str(error), error
    assert isinstance(error.__cause__, kind), repr(error.__cause__)


def test_interrupt_in_callback_is_raised_as_itself():
    f = Failing(PNG, "read", KeyboardInterrupt())
    with pytest.raises(KeyboardInterrupt):
        orvtype.identify_stream(f)


def test_callback_survives_collection_during_call():
    class Collecting(io.BytesIO):
        def readinto(self, buffer):
            gc.collect()
            return super().readinto(buffer)

    assert orvtype.identify_stream(Collecting(GIF)).code == 0x6200


def test_concurrent_calls():
    failures = []

    def work(data, code):
        for _ in range(25):
            for result in (orvtype.identify_stream(ShortReads(data)),
                           orvtype.identify_bytes(data)):
                if result is None or result.code != code:
                    failures.append((code, result))

    threads = [threading.Thread(target=work, args=(data, code))
               for _ in range(2) for _, data, code in SAMPLES]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert failures == []


def test_type_names_and_mime_types():
    for code in (-1, 0x10000):
        with pytest.raises(ValueError):
            orvtype.type_name(code)
        with pytest.raises(ValueError):
            orvtype.type_mime(code)
    if orvtype._library().get_type_name is None:
        # A library without the name exports: no names, no failure.
        assert orvtype.type_name(0x6800) is None
        assert orvtype.type_mime(0x6800) is None
        return
    assert orvtype.type_mime(0x6800) == "image/png"
    assert orvtype.type_mime(0x6200) == "image/gif"
    assert "PNG" in orvtype.type_name(0x6800)
    assert orvtype.type_name(0x00AB) is None  # no family 0x00
    assert orvtype.identify_bytes(PNG).mime == "image/png"


def test_result_object():
    result = orvtype.identify_installed(PNG, [0x6B00, 0x6800])
    assert result == orvtype.Result(0x6800, "PNG image", "image/png", 1)
    assert "code=0x6800" in repr(result) and "index=1" in repr(result)
    assert result.family == 0x6800
    assert hash(result) == hash(orvtype.identify_installed(PNG, [0x6B00, 0x6800]))


def test_corpus_every_route_gives_the_expected_code():
    corpus = corpus_dir()
    if corpus is None:
        pytest.skip("no corpus")
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as manifest:
        rows = [line.rstrip("\n").split("\t") for line in manifest][1:]
    disagreements = []
    for row in rows:
        path = os.path.join(corpus, row[0])
        expected = int(row[2], 16)
        with open(path, "rb") as f:
            data = f.read()
        answers = every_way(path, data)
        codes = {route: (r.code if r else 0xFFFF) for route, r in answers.items()}
        if set(codes.values()) != {expected}:
            disagreements.append((row[0], hex(expected), codes))
        if expected == 0xFFFF:
            continue
        # The expected code as the second record of a caller list.
        installed = orvtype.identify_installed(path, [0x0400, expected])
        if installed is None or (installed.index, installed.code) != (1, expected):
            disagreements.append((row[0], "caller list", installed))
    assert len(rows) > 200
    assert disagreements == []


# --- finding the library ----------------------------------------------------

def run_python(code, env_changes, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("ORVTYPE_LIBRARY", "LD_LIBRARY_PATH")}
    env.update(env_changes)
    return subprocess.run([sys.executable, "-c", code], cwd=cwd, env=env,
                          capture_output=True, text=True, timeout=60)


@pytest.fixture
def module_copy(tmp_path):
    """A copy of the module alone, outside this tree."""
    shutil.copytree(os.path.join(ROOT, "python", "orvtype"), tmp_path / "orvtype",
                    ignore=shutil.ignore_patterns("__pycache__", "_location.py", "*.so*"))
    return tmp_path


PROBE = "import orvtype; print(orvtype.library_path()); print(hex(orvtype.identify_bytes(%r).code))" % PNG


def test_library_next_to_module(module_copy, library_file):
    shutil.copy(library_file, module_copy / "orvtype" / "liborvtype.so.1")
    done = run_python(PROBE, {}, module_copy)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == [str(module_copy / "orvtype" / "liborvtype.so.1"), "0x6800"]


def test_library_through_environment(module_copy, library_file):
    done = run_python(PROBE, {"ORVTYPE_LIBRARY": library_file}, module_copy)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == [library_file, "0x6800"]


def test_library_through_system_loader(module_copy, library_file, tmp_path):
    libs = tmp_path / "libs"
    libs.mkdir()
    shutil.copy(library_file, libs / "liborvtype.so.1")
    done = run_python(PROBE, {"LD_LIBRARY_PATH": str(libs)}, module_copy)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["liborvtype.so.1", "0x6800"]


def test_library_named_but_missing(module_copy, tmp_path):
    missing = str(tmp_path / "nowhere" / "liborvtype.so.1")
    done = run_python("import orvtype\ntry:\n    orvtype.identify_bytes(b'x')\n"
                      "except orvtype.OrvtypeError as e:\n    print(e)\n",
                      {"ORVTYPE_LIBRARY": missing}, module_copy)
    assert done.returncode == 0, done.stderr
    assert missing in done.stdout and "ORVTYPE_LIBRARY" in done.stdout


def test_library_search_order_on_windows(module_copy):
    # No Windows interpreter here: the platform is set before the module is
    # imported. The DLL next to the module comes first, then the name a MinGW
    # build gives it by default, then the loader's search; a Linux name is
    # never tried.
    here = module_copy / "orvtype"
    for name in ("orvtype.dll", "liborvtype.dll", "liborvtype.so.1"):
        (here / name).write_bytes(b"")
    code = ("import sys, ctypes.util\nsys.platform = 'win32'\nctypes.util.find_library = lambda name: None\n"
            "import orvtype\nfor path, why in orvtype._candidates(): print(path, why, sep='|')\n")
    done = run_python(code, {}, module_copy)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [
        f"{here / 'orvtype.dll'}|next to the module",
        f"{here / 'liborvtype.dll'}|next to the module",
        "orvtype.dll|system loader",
    ]


# --- descriptions -----------------------------------------------------------

def sfx_zip(stub=40000):
    """A self-extracting ZIP: a program stub, then the archive; found only
    through the end record, read from the source's end."""
    import zipfile
    f = io.BytesIO()
    f.write(b"MZ" + bytes(stub))
    with zipfile.ZipFile(f, "a") as z:
        z.writestr("a.txt", "hello " * 100)
    return f.getvalue()


# (name, bytes, code, format, label, media type)
DESCRIPTIONS = [
    ("png", PNG, 0x6800, "png", "PNG image", "image/png"),
    ("text", b"plain text\n", 0x1200, "text", "text, us-ascii", "text/plain; charset=us-ascii"),
    ("utf-8", "caf\u00e9 cr\u00e8me\n".encode(), 0x1200, "text", "text, utf-8",
     "text/plain; charset=utf-8"),
    ("data", bytes(range(256)) * 4, 0x1200, "data", "data", "application/octet-stream"),
    ("empty", b"", orvtype.NO_MATCH, "empty", "empty", "application/x-empty"),
    ("sfx zip", sfx_zip(), 0x1F00, None, None, None),
]


@pytest.mark.parametrize("name,data,code,fmt,label,media", DESCRIPTIONS,
                         ids=[d[0] for d in DESCRIPTIONS])
def test_description_on_every_route(tmp_path, name, data, code, fmt, label, media):
    path = tmp_path / "sample"
    path.write_bytes(data)
    with open(path, "rb") as f:
        answers = [orvtype.describe(data), orvtype.describe(bytearray(data)),
                   orvtype.describe_file(path), orvtype.describe_stream(f),
                   orvtype.describe_stream(ShortReads(data))]
    first = answers[0]
    assert answers == [first] * len(answers)
    assert first.code == code and first.opened and first.origin in orvtype.ORIGINS
    assert first.index is None and first.reason
    if fmt is not None:
        assert (first.format, first.label, first.media_type) == (fmt, label, media)
    # The code is the identifying call's, whatever the description says.
    plain = orvtype.identify(data)
    assert (plain.code if plain else orvtype.NO_MATCH) == code
    assert first.line("x") == f"x: {first.label} (0x{code:04X})"


def test_description_record():
    d = orvtype.describe(PNG)
    assert isinstance(d, tuple) and d._fields[:9] == (
        "code", "opened", "origin", "format", "name", "mime", "extension", "charset", "reason")
    assert (d.format, d.name, d.mime, d.extension, d.charset) == (
        "png", "PNG image", "image/png", "png", None)
    with pytest.raises(AttributeError):
        d.code = 1
    assert "code=0x6800" in repr(d) and "format='png'" in repr(d)
    # The rendering rules, whatever the fields hold.
    bare = d._replace(name="x", mime=None, charset=None)
    assert (bare.label, bare.media_type) == ("x", "application/octet-stream")
    text = d._replace(name="JSON text", mime="application/json", charset="us-ascii")
    assert (text.label, text.media_type) == ("JSON text, us-ascii",
                                              "application/json; charset=us-ascii")


@pytest.mark.parametrize("codes,index,code", [
    ([0x6B00, 0x6800], 1, 0x6800),
    ([0x6800, 0x6800], 0, 0x6800),
    ([0x6B00], None, orvtype.NO_MATCH),
])
def test_description_against_a_list(tmp_path, codes, index, code):
    path = tmp_path / "a.png"
    path.write_bytes(PNG)
    with open(path, "rb") as f:
        answers = [orvtype.describe(PNG, codes), orvtype.describe_file(path, codes),
                   orvtype.describe_stream(f, iter(codes))]
    for d in answers:
        assert (d.code, d.index, d.opened) == (code, index, True)
    assert orvtype.describe_file(path, []) == orvtype.describe(PNG, []) == answers[0]._replace(
        opened=False, origin="none", format=None, name=None, mime=None, extension=None,
        charset=None, reason=orvtype.describe(PNG, []).reason, code=orvtype.NO_MATCH, index=None)


def test_corpus_descriptions_agree_on_every_route():
    corpus = corpus_dir()
    if corpus is None:
        pytest.skip("no corpus")
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as manifest:
        rows = [line.rstrip("\n").split("\t") for line in manifest][1:]
    wrong = []
    for row in rows:
        path = os.path.join(corpus, row[0])
        with open(path, "rb") as f:
            data = f.read()
            f.seek(0)
            answers = {orvtype.describe_file(path), orvtype.describe(data),
                       orvtype.describe_stream(f)}
        if len(answers) != 1 or answers.pop().code != int(row[2], 16):
            wrong.append(row[0])
    assert wrong == []


# --- faults found -----------------------------------------------------------

def test_stream_measured_from_the_calls_start():
    # The library finds this archive from the source's end: a size taken from
    # offset 0 rather than the call's start would miss it.
    data = sfx_zip()
    f = io.BytesIO(bytes(64) + data)
    f.seek(64)
    assert orvtype.identify_stream(f).code == 0x1F00
    f.seek(64)
    assert orvtype.describe_stream(f) == orvtype.describe(data)
    assert f.tell() == 64


def test_interrupted_stream_is_not_read_again():
    class Interrupted(io.BytesIO):
        def __init__(self, data):
            super().__init__(data)
            self.interrupted = False
            self.after = 0

        def readinto(self, buffer):
            if self.interrupted:
                self.after += 1
            else:
                self.interrupted = True
                raise KeyboardInterrupt
            return super().readinto(buffer)

        def seek(self, *args):
            if self.interrupted:
                self.after += 1
            return super().seek(*args)

    for call in (orvtype.identify_stream, orvtype.describe_stream):
        f = Interrupted(bytes(5000) + sfx_zip())
        with pytest.raises(KeyboardInterrupt):
            call(f)
        assert f.after == 0


def test_path_swapped_for_a_fifo_never_blocks(tmp_path):
    # Another process swaps a regular file and a FIFO under one name: the
    # module must never wait on the FIFO, whichever it finds.
    code = """
import os, sys, threading, time, orvtype
place = sys.argv[1]
regular, fifo, name = (os.path.join(place, n) for n in ("regular", "fifo", "name"))
open(regular, "wb").write(b"GIF89a" + bytes(20))
os.mkfifo(fifo)
stop = False
def swap():
    flip = 0
    while not stop:
        tmp = name + ".new"
        os.symlink(fifo if flip else regular, tmp)
        os.replace(tmp, name)
        flip ^= 1
threading.Thread(target=swap, daemon=True).start()
time.sleep(0.05)
seen = set()
end = time.monotonic() + 2
while time.monotonic() < end:
    for call in (orvtype.identify_file, orvtype.describe_file):
        try:
            call(name)
            seen.add("read")
        except orvtype.OrvtypeError:
            seen.add("fifo")
        except FileNotFoundError:
            pass
stop = True
print(" ".join(sorted(seen)))
"""
    try:
        done = subprocess.run([sys.executable, "-c", code, str(tmp_path)], capture_output=True,
                              text=True, timeout=20, cwd=os.path.join(ROOT, "python"))
    except subprocess.TimeoutExpired:
        pytest.fail("identify_file blocked on a FIFO")
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["fifo", "read"]


@pytest.mark.skipif(not os.path.exists("/proc/self/status"), reason="needs /proc")
def test_large_read_only_buffer_read_in_place(tmp_path):
    # Sparse files mapped read-only, past 2 GiB and past 4 GiB: read in place
    # (no copy: little time and memory), and seen as their first 0x7FFFFFFF
    # bytes as any memory source is.
    code = """
import mmap, sys, time, orvtype
out = []
for name in sys.argv[1:]:
    with open(name, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as m:
        start = time.monotonic()
        a = orvtype.identify(m)
        b = orvtype.describe(memoryview(m))
        c = orvtype.identify_installed(m, [0x6800])
        out.append(f"{a.code:04X} {b.format} {c.index} {time.monotonic() - start < 5}")
print(";".join(out))
# This process's own peak (getrusage's would count the parent's, from before exec).
with open("/proc/self/status") as status:
    print([int(l.split()[1]) // 1024 for l in status if l.startswith("VmHWM:")][0])
"""
    names = []
    for size in (3 << 30, 5 << 30):
        path = tmp_path / f"sparse-{size >> 30}g.png"
        with open(path, "wb") as f:
            f.write(PNG)
            f.truncate(size)
        names.append(str(path))
    done = subprocess.run([sys.executable, "-c", code, *names], capture_output=True, text=True,
                          timeout=120, cwd=os.path.join(ROOT, "python"))
    assert done.returncode == 0, done.stderr[-2000:]
    lines, peak_mib = done.stdout.split("\n")[:2]
    assert lines == "6800 png 0 True;6800 png 0 True"
    assert int(peak_mib) < 300


def test_interrupt_during_a_slow_stream_is_raised_at_once():
    # ^C while the library reads a slow stream: raised at once, not after the
    # library's further reads.
    code = """
import io, os, signal, threading, time, orvtype
from test_orvtype import sfx_zip
class Slow(io.BytesIO):
    reads = 0
    def readinto(self, buffer):
        self.reads += 1
        time.sleep(0.01)
        return super().readinto(memoryview(buffer)[:64])
f = Slow(bytes(5000) + sfx_zip())
sent = []
def interrupt():
    sent.append(time.monotonic())
    os.kill(os.getpid(), signal.SIGINT)
threading.Timer(0.05, interrupt).start()
try:
    orvtype.identify_stream(f)
except KeyboardInterrupt:
    print(round(time.monotonic() - sent[0], 2), f.reads)
"""
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          timeout=60, cwd=os.path.join(ROOT, "python"),
                          env={**os.environ, "PYTHONPATH": os.path.dirname(__file__)})
    assert done.returncode == 0, done.stderr[-2000:]
    delay, reads = done.stdout.split()
    assert float(delay) < 0.1, done.stdout  # 0.2 s and more when the stream is read on
