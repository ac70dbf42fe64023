# SPDX-License-Identifier: MIT
"""Tells which graphics or document format a file holds, by its content alone.

A thin ctypes layer over the liborvtype shared library; nothing to compile.

One naming rule: the bare name takes bytes-like data, ``..._file`` a path
(str, bytes or os.PathLike), ``..._stream`` a seekable binary file object.

    >>> import orvtype
    >>> orvtype.identify_file("picture.png")
    Result(code=0x6800, name='PNG image', mime='image/png')
    >>> orvtype.identify(b"GIF89a\\x01\\x00\\x01\\x00\\x00").code == 0x6200
    True
    >>> d = orvtype.describe_file("notes.txt")
    >>> d.code, d.format, d.label, d.media_type
    (4608, 'text', 'text, us-ascii', 'text/plain; charset=us-ascii')
    >>> with open("scan.bmp", "rb") as f:
    ...     orvtype.identify_installed(f, [0x6B00, 0x6100]).index
    1

identify, identify_file and identify_stream return a Result (the code with
the library's name and media type for it), or None when nothing matched.
describe, describe_file and describe_stream return a Description: the same
code, and what the source is called (format, name, mime, extension, charset,
origin, reason), with the one-line ``label`` and the full ``media_type``
that every orvtype surface shows. A description never changes a code.

From the command line, ``python3 -m orvtype FILE...`` prints one line per
file, as the orvtype tool does: ``PATH: LABEL (0xCODE)``.

Errors are exceptions whose message names the file, never the caller's data.

The library is looked for, in this order: the file named by the environment
variable ORVTYPE_LIBRARY (and only there, when it is set); next to this
package; where the installed package notes it lies; through the system's
loader.
"""

import ctypes
import ctypes.util
import errno
import io
import operator
import os
import stat
import struct
import sys
import tempfile
import threading
import warnings
from typing import NamedTuple, Optional

__all__ = [
    "NO_MATCH",
    "OrvtypeError",
    "Result",
    "Description",
    "ORIGINS",
    "identify",
    "identify_file",
    "identify_bytes",
    "identify_stream",
    "identify_installed",
    "describe",
    "describe_file",
    "describe_stream",
    "describe_members",
    "type_name",
    "type_mime",
    "library_path",
]

__version__ = "1.3.0"

#: What the library answers when nothing matched.
NO_MATCH = 0xFFFF

LIBRARY_ENV = "ORVTYPE_LIBRARY"
_ABI_MAJOR = 1


class OrvtypeError(Exception):
    """The library cannot be loaded, or a source cannot be identified."""


class Result:
    """One answer: the type code, its name and MIME type where the library
    knows them, and (from identify_installed) the index of the matching entry
    of the list given."""

    __slots__ = ("code", "name", "mime", "index")

    def __init__(self, code: int, name: Optional[str], mime: Optional[str],
                 index: Optional[int] = None):
        self.code = code
        self.name = name
        self.mime = mime
        self.index = index

    @property
    def family(self) -> int:
        """The code with its subtype (low byte) cleared."""
        return self.code & 0xFF00

    def _key(self):
        return (self.code, self.name, self.mime, self.index)

    def __eq__(self, other):
        if not isinstance(other, Result):
            return NotImplemented
        return self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def __repr__(self):
        text = f"Result(code=0x{self.code:04X}, name={self.name!r}, mime={self.mime!r}"
        if self.index is not None:
            text += f", index={self.index}"
        return text + ")"


#: ORVDescription.origin, by value: where a description's name came from.
ORIGINS = ("none", "family", "table", "text", "naplps", "data", "empty")


class Description(NamedTuple):
    """What describe* returns: the code the library's identifying call
    returns (NO_MATCH when nothing matched) and the source's description.

    opened is False when the source could not be opened (or an empty list
    was given); origin is one of ORIGINS; format (a short stable word such
    as "png", "docx", "text", "data", "empty"), name, mime, extension (no
    dot), charset (for text) and reason (how the name was decided) are str
    or None. With a caller's list, code is the code of the entry that
    matched and index its position, as identify_installed gives them."""

    code: int
    opened: bool
    origin: str
    format: Optional[str]
    name: Optional[str]
    mime: Optional[str]
    extension: Optional[str]
    charset: Optional[str]
    reason: Optional[str]
    index: Optional[int] = None

    @property
    def label(self) -> str:
        """The one-line label: the name, then ", CHARSET" for text."""
        name = self.name if self.name is not None else "unknown"
        return f"{name}, {self.charset}" if self.charset else name

    @property
    def media_type(self) -> str:
        """The full media type: mime (application/octet-stream when there is
        none), then "; charset=CHARSET" for text."""
        mime = self.mime or "application/octet-stream"
        return f"{mime}; charset={self.charset}" if self.charset else mime

    @property
    def family(self) -> int:
        """The code with its subtype (low byte) cleared."""
        return self.code & 0xFF00

    def line(self, path) -> str:
        """The tool's line for this description: PATH: LABEL (0xCODE)."""
        return f"{path}: {self.label} (0x{self.code:04X})"

    def __repr__(self):
        fields = ", ".join(f"{k}={getattr(self, k)!r}" for k in self._fields[1:]
                           if k != "index" or self.index is not None)
        return f"Description(code=0x{self.code:04X}, {fields})"


# --- the C ABI -------------------------------------------------------------

_OP_OPEN, _OP_READ, _OP_WRITE, _OP_SEEK, _OP_CLOSE = 1, 2, 3, 4, 5
_SEEK_SET, _SEEK_CUR, _SEEK_END = 0, 1, 2
_FAIL = (1 << 64) - 1  # (uint64_t)-1
_INT32_MAX = 0x7FFFFFFF

_StreamCallback = ctypes.CFUNCTYPE(ctypes.c_uint64, ctypes.c_uint64, ctypes.c_uint32,
                                   ctypes.c_void_p, ctypes.c_uint32)


_NO_CALLBACK = _StreamCallback()  # a null function pointer


class _MemorySource(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("size", ctypes.c_uint32)]


class _Description(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("code", ctypes.c_uint16), ("origin", ctypes.c_uint16),
                ("opened", ctypes.c_uint32), ("reserved", ctypes.c_uint32),
                ("format", ctypes.c_char_p), ("name", ctypes.c_char_p), ("mime", ctypes.c_char_p),
                ("extension", ctypes.c_char_p), ("charset", ctypes.c_char_p),
                ("reason", ctypes.c_char_p)]


class _Library:
    def __init__(self, cdll, path):
        self.path = path
        self.get_file_type = cdll.ORVGetFileType
        self.get_file_type.restype = ctypes.c_uint16
        self.get_file_type.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p,
                                       _StreamCallback]
        self.get_file_type_installed = cdll.ORVGetFileTypeInstalled
        self.get_file_type_installed.restype = ctypes.c_uint16
        self.get_file_type_installed.argtypes = [ctypes.c_void_p, ctypes.c_char_p,
                                                 ctypes.c_void_p, ctypes.c_int32,
                                                 ctypes.c_void_p, _StreamCallback]
        # Names and MIME types came after the first exports: an older library
        # simply has none to give.
        self.get_type_name = self._optional(cdll, "ORVGetTypeName")
        self.get_type_mime = self._optional(cdll, "ORVGetTypeMime")
        # Descriptions since 1.2.
        self.describe = getattr(cdll, "ORVDescribe", None)
        if self.describe is not None:
            self.describe.restype = ctypes.c_uint16
            self.describe.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p,
                                      ctypes.c_int32, ctypes.c_void_p, _StreamCallback,
                                      ctypes.POINTER(_Description)]
        self.names = {}
        self.mimes = {}

    @staticmethod
    def _optional(cdll, symbol):
        try:
            function = getattr(cdll, symbol)
        except AttributeError:
            return None
        function.restype = ctypes.c_char_p
        function.argtypes = [ctypes.c_uint16]
        return function


_lock = threading.Lock()
_loaded = None


def _library_names():
    if sys.platform == "darwin":
        return [f"liborvtype.{_ABI_MAJOR}.dylib", "liborvtype.dylib"]
    if sys.platform == "win32":
        return ["orvtype.dll", "liborvtype.dll"]
    return [f"liborvtype.so.{_ABI_MAJOR}", "liborvtype.so"]


def _candidates():
    """(path or loader name, where it came from), in the order tried."""
    here = os.path.dirname(os.path.abspath(__file__))
    names = _library_names()
    found = []
    for name in names:
        found.append((os.path.join(here, name), "next to the module"))
    try:
        from . import _location
    except ImportError:
        pass
    else:
        directory = _location.LIBRARY_DIR
        if not os.path.isabs(directory):
            directory = os.path.normpath(os.path.join(here, directory))
        for name in names:
            found.append((os.path.join(directory, name), "installed library folder"))
    found = [(p, why) for p, why in found if os.path.isfile(p)]
    found.append((names[0], "system loader"))
    system = ctypes.util.find_library("orvtype")
    if system:
        found.append((system, "system loader"))
    return found


def _library() -> _Library:
    global _loaded
    if _loaded is not None:
        return _loaded
    with _lock:
        if _loaded is not None:
            return _loaded
        explicit = os.environ.get(LIBRARY_ENV)
        if explicit:
            try:
                _loaded = _Library(ctypes.CDLL(explicit), explicit)
            except (OSError, AttributeError) as error:
                raise OrvtypeError(
                    f"{explicit}: cannot load the orvtype library named by {LIBRARY_ENV}: {error}"
                ) from error
            return _loaded
        failures = []
        for path, why in _candidates():
            try:
                _loaded = _Library(ctypes.CDLL(path), path)
                return _loaded
            except (OSError, AttributeError) as error:
                failures.append(f"{path} ({why}): {error}")
        raise OrvtypeError("cannot load the orvtype library; tried " + "; ".join(failures)
                           + f". Set {LIBRARY_ENV} to its path.")


def library_path() -> str:
    """The path (or loader name) of the shared library in use; loads it."""
    return _library().path


# --- type codes ------------------------------------------------------------

def _cut(text: str, limit: int) -> str:
    """Messages stay short: the caller's data never fills one."""
    return text if len(text) <= limit else text[:limit] + "..."


def _shown(value) -> str:
    return _cut(repr(value), 80)


def _code_arg(code) -> int:
    try:
        value = operator.index(code)
    except TypeError:
        raise TypeError(f"a type code is an int, not {type(code).__name__}") from None
    if not 0 <= value <= 0xFFFF:
        shown = str(value) if value.bit_length() <= 64 else "out of range"
        raise ValueError(f"type code {shown} is not a 16-bit value")
    return value


def _lookup(function, cache, code):
    if function is None:
        return None
    if code not in cache:
        text = function(code)
        cache[code] = text.decode("utf-8", "replace") if text is not None else None
    return cache[code]


def type_name(code) -> Optional[str]:
    """The name of a type code, or None when the code (or, with an older
    library, every code) has none."""
    lib = _library()
    return _lookup(lib.get_type_name, lib.names, _code_arg(code))


def type_mime(code) -> Optional[str]:
    """The MIME type of a type code, or None when there is none."""
    lib = _library()
    return _lookup(lib.get_type_mime, lib.mimes, _code_arg(code))


def _result(code: int, index: Optional[int] = None) -> Result:
    return Result(code, type_name(code), type_mime(code), index)


# --- sources ---------------------------------------------------------------

def _path_arg(path):
    """(the path as given, for messages; its bytes for the library)."""
    if isinstance(path, int):
        raise TypeError("a path is expected, not a file descriptor")
    try:
        text = os.fspath(path)
    except TypeError:
        raise TypeError(f"a path (str, bytes or os.PathLike) is expected, "
                        f"not {type(path).__name__}") from None
    encoded = os.fsencode(text)
    if b"\0" in encoded:
        raise ValueError(f"{_shown(text)}: embedded null character in path")
    return text, encoded


_OPEN_FLAGS = (os.O_RDONLY | getattr(os, "O_NONBLOCK", 0) | getattr(os, "O_NOCTTY", 0)
               | getattr(os, "O_CLOEXEC", 0) | getattr(os, "O_BINARY", 0))


def _check_file(path):
    """Raises the error that keeps the library from reading path. The file
    is opened without blocking (a FIFO, or a file another program swaps for
    one, does not wait for a writer) and the descriptor itself is looked at."""
    fd = os.open(path, _OPEN_FLAGS)  # FileNotFoundError, PermissionError... name the path
    try:
        st = os.fstat(fd)
    finally:
        os.close(fd)
    if stat.S_ISDIR(st.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    if not stat.S_ISREG(st.st_mode):
        raise OrvtypeError(f"{os.fsdecode(path)}: not a regular file")


class _PyBuffer(ctypes.Structure):
    """Py_buffer, as the C API lays it out."""
    _fields_ = [("buf", ctypes.c_void_p), ("obj", ctypes.c_void_p), ("len", ctypes.c_ssize_t),
                ("itemsize", ctypes.c_ssize_t), ("readonly", ctypes.c_int), ("ndim", ctypes.c_int),
                ("format", ctypes.c_void_p), ("shape", ctypes.c_void_p),
                ("strides", ctypes.c_void_p), ("suboffsets", ctypes.c_void_p),
                ("internal", ctypes.c_void_p)]


try:
    _get_buffer = ctypes.pythonapi.PyObject_GetBuffer
    _get_buffer.argtypes = [ctypes.py_object, ctypes.POINTER(_PyBuffer), ctypes.c_int]
    _get_buffer.restype = ctypes.c_int
    _release_buffer = ctypes.pythonapi.PyBuffer_Release
    _release_buffer.argtypes = [ctypes.POINTER(_PyBuffer)]
    _release_buffer.restype = None
except (AttributeError, OSError):  # an interpreter without the C API
    _get_buffer = _release_buffer = None

_PyBUF_SIMPLE = 0


class _MemoryView:
    """A _MemorySource over the caller's bytes, read in place whatever their
    writability (the buffer protocol, held until the call is done); only a
    buffer that is not contiguous is copied. The library sees at most the
    first 0x7FFFFFFF bytes, as for any memory source."""

    def __init__(self, data):
        if isinstance(data, str):
            view = None
        else:
            try:
                view = memoryview(data)
            except TypeError:
                view = None
        if view is None:
            raise TypeError(f"bytes-like data (bytes, bytearray, memoryview, mmap...) is needed, "
                            f"not {type(data).__name__}")
        self._buffer = None
        self._keep = None
        address = None
        if _get_buffer is not None:
            buffer = _PyBuffer()
            try:
                _get_buffer(view, ctypes.byref(buffer), _PyBUF_SIMPLE)
            except BufferError:
                pass  # not contiguous
            else:
                self._buffer = buffer
                address, size = buffer.buf, buffer.len
        if address is None:
            copy = view.tobytes()
            pointer = ctypes.c_char_p(copy)
            self._keep = (copy, pointer)
            address, size = ctypes.cast(pointer, ctypes.c_void_p).value, len(copy)
        self.source = _MemorySource(address, min(size, _INT32_MAX))

    def close(self):
        if self._buffer is not None:
            _release_buffer(ctypes.byref(self._buffer))
            self._buffer = None
        self._keep = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _count(n, room, what) -> int:
    """The count of bytes a read of at most room bytes gave, which must be
    a whole number from 0 to room: anything else (None from a non-blocking
    object, -1, more than was asked) fails the call rather than being read
    as an end or looped on."""
    if isinstance(n, bool):
        raise TypeError(f"{what} gave {n}, not a count of bytes")
    try:
        n = operator.index(n)
    except TypeError:
        raise TypeError(f"{what} gave {type(n).__name__}, not a count of bytes") from None
    if not 0 <= n <= room:
        raise ValueError(f"{what} gave {n} for a read of at most {room} bytes")
    return n


def _label(fileobj) -> str:
    """The file's name for messages, else its type: never its contents."""
    name = getattr(fileobj, "name", None)
    if isinstance(name, (str, bytes, os.PathLike)):
        return os.fsdecode(name)
    if isinstance(name, int):
        return f"<file descriptor {name}>"
    return f"<{type(fileobj).__name__} object>"


class _StreamHost:
    """Serves the library's callback operations from a seekable binary file
    object. The source is the object's bytes from its position at the start
    of the call; that position is restored afterwards. Each handle the
    library opens keeps its own position.

    Nothing raised here may cross into C: the first exception is kept, the
    operation answers -1, and so does every later one (the object is not
    read again: an interrupted call ends at once), and the exception is
    raised once the call is back in Python."""

    def __init__(self, fileobj):
        if isinstance(fileobj, io.TextIOBase):
            raise TypeError(f"{_label(fileobj)}: a binary file object is needed, not a text one")
        for method in ("read", "seek", "tell"):
            if not callable(getattr(fileobj, method, None)):
                raise TypeError(f"{_label(fileobj)}: a file object with {method}() is needed")
        seekable = getattr(fileobj, "seekable", None)
        if seekable is not None and not seekable():
            raise io.UnsupportedOperation(f"{_label(fileobj)}: the stream is not seekable")
        self.file = fileobj
        self.label = _label(fileobj)
        self.start = fileobj.tell()
        self.positions = {}
        self.next_handle = 1
        self.error = None
        self.callback = _StreamCallback(self._dispatch)

    # The C++ hosts (the tool, the tests, the bench) share one adapter of the
    # callback protocol, orvtype::StreamCallback in orvtype_static.h; this one
    # stays Python's own, as it runs in the interpreter over a Python file
    # object, keeps an exception to raise after the call, and gives each open
    # its own handle.
    def _dispatch(self, handle, operation, data, count):
        try:
            if operation == _OP_CLOSE:
                self.positions.pop(handle, None)
                return 0
            if self.error is not None:
                return _FAIL  # failed once: the call is ending
            if operation == _OP_OPEN:
                return self._open()
            if handle not in self.positions:
                return _FAIL
            if operation == _OP_READ:
                return self._read(handle, data, count)
            if operation == _OP_SEEK:
                return self._seek(handle, data, count)
            return _FAIL  # write, or anything unknown
        except BaseException as error:  # noqa: B902 - must not unwind through C
            if self.error is None:
                self.error = error
            return _FAIL

    def _open(self):
        handle = self.next_handle
        self.next_handle += 1
        self.positions[handle] = 0
        return handle

    def _read(self, handle, data, count):
        if count == 0 or data is None:
            return 0
        target = (ctypes.c_char * count).from_address(data)
        out = memoryview(target).cast("B")
        self.file.seek(self.start + self.positions[handle])
        done = 0
        readinto = getattr(self.file, "readinto", None)
        while done < count:
            room = count - done
            if readinto is not None:
                n = _count(readinto(out[done:]), room, "readinto()")
            else:
                chunk = self.file.read(room)
                if not isinstance(chunk, (bytes, bytearray)):
                    raise TypeError(f"read() gave {type(chunk).__name__}, not bytes")
                n = _count(len(chunk), room, "read()")
                out[done:done + n] = chunk
            if n == 0:
                break
            done += n
        self.positions[handle] += done
        return done

    def _size(self):
        end = self.file.seek(0, os.SEEK_END)
        return max(0, end - self.start)

    def _seek(self, handle, data, origin):
        offset = ctypes.c_int32.from_address(data).value
        if origin == _SEEK_SET:
            base = 0
        elif origin == _SEEK_CUR:
            base = self.positions[handle]
        elif origin == _SEEK_END:
            base = self._size()
        else:
            return _FAIL
        position = base + offset
        if position < 0:
            return _FAIL
        self.positions[handle] = position
        # Positions are signed 32-bit values: past that, report the largest,
        # as the library's own file layer does.
        return min(position, _INT32_MAX)

    def finish(self):
        """Restores the object's position and raises what the callback kept."""
        error, self.error = self.error, None
        if error is not None and not isinstance(error, Exception):
            raise error  # KeyboardInterrupt and the like, at once and as they were
        try:
            self.file.seek(self.start)
        except Exception as seek_error:
            if error is None:
                error = seek_error
        if error is None:
            return
        raise OrvtypeError(f"{self.label}: reading the stream failed: "
                           f"{type(error).__name__}: {_cut(str(error), 200)}") from error


# --- the calls -------------------------------------------------------------

def _records(codes):
    """(the codes as ints, the list's records as a ctypes buffer)."""
    values = [_code_arg(code) for code in codes]
    if len(values) > 0xFFFF:
        raise ValueError(f"{len(values)} codes: a list holds at most 65535")
    records = b"".join(struct.pack("<HH", 4, code) for code in values)
    return values, ctypes.create_string_buffer(records, max(1, len(records)))


def _text(value) -> Optional[str]:
    return value.decode("utf-8", "replace") if value is not None else None


def _origin(value: int) -> str:
    return ORIGINS[value] if value < len(ORIGINS) else f"unknown ({value})"


class _Call:
    """One identifying call over one source; kind is "file", "bytes" or
    "stream". With codes, the call is against the caller's list."""

    def __init__(self, kind, source, codes=None):
        self.kind = kind
        self.source = source
        self.values = None
        if codes is not None:
            self.values, self.records = _records(codes)

    def _invoke(self, function):
        """function(path, context, callback) over the source."""
        if self.kind == "file":
            self.text, encoded = _path_arg(self.source)
            return function(encoded, None, _NO_CALLBACK)
        if self.kind == "bytes":
            with _MemoryView(self.source) as memory:
                return function(b"", ctypes.byref(memory.source), _NO_CALLBACK)
        host = _StreamHost(self.source)
        try:
            answer = function(b"", None, host.callback)
        finally:
            host.finish()
        return answer

    def _list_args(self):
        """The list's address and length: none without a list (the built-in
        one is used), and length 0 for an empty list, which the library
        answers without opening the source."""
        if self.values is None:
            return None, 0
        return self.records, 4 * len(self.values)

    def describe(self) -> Description:
        lib = _library()
        if lib.describe is None:
            raise OrvtypeError(f"{lib.path}: the library is older than 1.2 and has no descriptions")
        records, length = self._list_args()
        out = _Description()
        out.size = ctypes.sizeof(_Description)
        answer = self._invoke(lambda path, context, callback: lib.describe(
            None, path, records, length, context, callback, ctypes.byref(out)))
        if not out.opened and self.kind == "file" and (self.values is None or self.values):
            _check_file(self.text)  # raises what kept the library out
            raise OrvtypeError(f"{self.text}: the library could not open the file")
        code, index = answer, None
        if self.values is not None and answer != NO_MATCH:
            code, index = self.values[answer], answer
        return Description(code, bool(out.opened), _origin(out.origin), _text(out.format),
                           _text(out.name), _text(out.mime), _text(out.extension),
                           _text(out.charset), _text(out.reason), index)

    def identify(self) -> Optional[Result]:
        lib = _library()
        if lib.describe is not None and self.kind == "file":
            # The library opens the file (it never waits on a FIFO) and tells
            # whether it could: only then is the cause looked for.
            description = self.describe()
            if description.code == NO_MATCH:
                return None
            return _result(description.code, description.index)
        if self.kind == "file":
            _check_file(_path_arg(self.source)[0])
        if self.values is None:
            code = self._invoke(lambda path, context, callback: lib.get_file_type(
                None, path, context, callback))
            return None if code == NO_MATCH else _result(code)
        if not self.values:
            return None
        records, length = self._list_args()
        index = self._invoke(lambda path, context, callback: lib.get_file_type_installed(
            None, path, records, length, context, callback))
        return None if index == NO_MATCH else _result(self.values[index], index)


def _is_path(source) -> bool:
    return isinstance(source, (str, os.PathLike))


def _kind(source) -> str:
    """How identify_installed and describe_any take a source."""
    if _is_path(source):
        return "file"
    try:
        memoryview(source)
    except TypeError:
        pass
    else:
        return "bytes"
    if callable(getattr(source, "read", None)):
        return "stream"
    raise TypeError(f"cannot identify a {type(source).__name__}: a path, bytes-like data "
                    "or a seekable binary file object is needed")


def _data_kind(data, function, family=None) -> str:
    """"bytes" for bytes-like data; else a TypeError that names the call to
    use (family_file for a str, family_stream for a file object)."""
    if not isinstance(data, str):
        try:
            memoryview(data)
            return "bytes"
        except TypeError:
            pass
    family = family or function
    hint = (f"; use {family}_file() for a path" if isinstance(data, str) else
            f"; use {family}_stream() for a file object" if callable(getattr(data, "read", None))
            else "")
    raise TypeError(f"{function}() takes bytes-like data (bytes, bytearray, memoryview, mmap...), "
                    f"not {type(data).__name__}{hint}")


def identify(data) -> Optional[Result]:
    """Identifies bytes-like data (bytes, bytearray, memoryview, mmap...),
    read in place.

    A path (str or os.PathLike) is still taken, with a DeprecationWarning:
    use identify_file(path)."""
    if _is_path(data):
        warnings.warn("identify(path) is deprecated: use identify_file(path); "
                      "identify() takes bytes-like data", DeprecationWarning, stacklevel=2)
        return _Call("file", data).identify()
    return _Call(_data_kind(data, "identify"), data).identify()


def identify_bytes(data) -> Optional[Result]:
    """identify(data) by its older name: bytes-like data, read in place."""
    return _Call(_data_kind(data, "identify_bytes", "identify"), data).identify()


def identify_file(path) -> Optional[Result]:
    """Identifies the file at path (str, bytes or os.PathLike)."""
    return _Call("file", path).identify()


def identify_stream(fileobj) -> Optional[Result]:
    """Identifies a seekable binary file object from its current position to
    its end, through the library's callback source. The position is restored
    afterwards."""
    return _Call("stream", fileobj).identify()


def identify_installed(source, codes) -> Optional[Result]:
    """Identifies source against a list of type codes (a subtype of 0 accepts
    any subtype of its family) and returns the first entry that matched, with
    its index. source is a path (str or os.PathLike), bytes-like data, or a
    seekable binary file object."""
    return _Call(_kind(source), source, list(codes)).identify()


def describe(data, codes=None) -> Description:
    """Describes bytes-like data, read in place. With codes (a list of type
    codes, as identify_installed takes), against that list."""
    return _Call(_data_kind(data, "describe"), data,
                 None if codes is None else list(codes)).describe()


def describe_file(path, codes=None) -> Description:
    """Describes the file at path (str, bytes or os.PathLike). A file that
    cannot be read raises the error that says why, as identify_file does."""
    return _Call("file", path, None if codes is None else list(codes)).describe()


def describe_stream(fileobj, codes=None) -> Description:
    """Describes a seekable binary file object from its current position to
    its end; the position is restored afterwards."""
    return _Call("stream", fileobj, None if codes is None else list(codes)).describe()


# --- the members of archives -------------------------------------------------
#
# What the tool's -z --json prints, row for row: the archive's own line, then
# a line per member, as liborvtype-archive's walk gives them (the one walk
# the tool makes too), each member's bytes described as a loose file's are.

ARCHIVE_LIBRARY_ENV = "ORVTYPE_ARCHIVE_LIBRARY"
_MAX_DEPTH = 64


class _MembersOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("depth", ctypes.c_uint32), ("list", ctypes.c_void_p),
                ("list_length", ctypes.c_int32), ("spool_folder", ctypes.c_char_p),
                ("source_name", ctypes.c_char_p)]


class _Member(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("chain_length", ctypes.c_uint32),
                ("chain", ctypes.POINTER(ctypes.c_char_p)), ("name", ctypes.c_char_p),
                ("error", ctypes.c_char_p), ("limit", ctypes.c_char_p), ("spooled", ctypes.c_uint32),
                ("answer", ctypes.c_uint16), ("reserved", ctypes.c_uint16),
                ("description", ctypes.POINTER(_Description))]


class _Walker:
    """liborvtype-archive's calls."""

    def __init__(self, cdll, path):
        self.path = path
        p = ctypes.c_void_p
        self.open_descriptor = cdll.ORVMembersOpenDescriptor
        self.open_descriptor.restype = p
        self.open_descriptor.argtypes = [ctypes.c_int, ctypes.c_int64, ctypes.c_int64,
                                         ctypes.POINTER(_MembersOptions)]
        self.next = cdll.ORVMembersNext
        self.next.restype = ctypes.c_int
        self.next.argtypes = [p, ctypes.POINTER(_Member)]
        self.close = cdll.ORVMembersClose
        self.close.restype = None
        self.close.argtypes = [p]


_walker = None


def _archive_library_names():
    if sys.platform == "darwin":
        return ["liborvtype-archive.1.dylib"]
    return ["liborvtype-archive.so.1"]


def _archive_calls() -> _Walker:
    """liborvtype-archive: the file ORVTYPE_ARCHIVE_LIBRARY names (and only
    it, when set); else beside the orvtype library in use, beside this
    package, or through the system's loader."""
    global _walker
    if _walker is not None:
        return _walker
    # liborvtype first: the walk's library needs it loaded, and finds it so.
    library = _library()
    with _lock:
        if _walker is not None:
            return _walker
        explicit = os.environ.get(ARCHIVE_LIBRARY_ENV)
        tried = []
        if explicit:
            candidates = [explicit]
        else:
            beside = os.path.dirname(library.path)
            here = os.path.dirname(os.path.abspath(__file__))
            candidates = []
            for folder in (beside, here):
                for name in _archive_library_names():
                    if folder and os.path.isfile(os.path.join(folder, name)):
                        candidates.append(os.path.join(folder, name))
            candidates += _archive_library_names()
        for candidate in candidates:
            try:
                _walker = _Walker(ctypes.CDLL(candidate), candidate)
                return _walker
            except (OSError, AttributeError) as error:
                tried.append(f"{candidate}: {error}")
        raise ImportError("orvtype.describe_members needs liborvtype-archive "
                          "(Debian: liborvtype-archive1); tried " + "; ".join(tried))


def _lossy(data: bytes) -> str:
    """Every byte that is not part of well-formed UTF-8 becomes U+FFFD, as
    the tool writes names and messages in JSON."""
    out, at = [], 0
    while at < len(data):
        try:
            out.append(data[at:].decode("utf-8"))
            break
        except UnicodeDecodeError as error:
            out.append(data[at:at + error.start].decode("utf-8"))
            out.append("\ufffd")
            at += error.start + 1
    return "".join(out)


def _row_path(row, path: bytes):
    """"path", and "path_bytes" beside it for a name that is not UTF-8."""
    try:
        row["path"] = path.decode("utf-8")
    except UnicodeDecodeError:
        row["path"] = _lossy(path)
        row["path_bytes"] = list(path)


def _described_row(path: bytes, d: Description) -> dict:
    row = {}
    _row_path(row, path)
    name = d.name if d.name is not None else "unrecognised"
    row.update(code=d.code, code_hex=f"0x{d.code:04X}", name=d.name, mime=d.mime, format=d.format,
               origin=d.origin, extension=d.extension, charset=d.charset, reason=d.reason,
               opened=d.opened, label=f"{name}, {d.charset}" if d.charset else name,
               media_type=d.media_type)
    if d.code == 0x1200:
        row["class"] = "text" if d.charset else "naplps" if d.origin == "naplps" else "data"
    return row


def _member_description(member: _Member) -> Description:
    """The walk's description, copied as far as both sides know it."""
    d = _Description()
    d.size = ctypes.sizeof(d)
    ctypes.memmove(ctypes.addressof(d), member.description,
                   min(ctypes.sizeof(d), member.description.contents.size))
    return Description(member.answer, bool(d.opened), _origin(d.origin), _text(d.format), _text(d.name),
                       _text(d.mime), _text(d.extension), _text(d.charset), _text(d.reason))


def _member_row(top: bytes, member: _Member) -> dict:
    chain = [top] + [member.chain[i] for i in range(member.chain_length)]
    name = member.name
    path = b"//".join(chain + ([name] if name is not None else []))
    if member.error is not None:
        row = {}
        _row_path(row, path)
        row.update(error=_lossy(member.error), opened=False, origin="none")
    else:
        row = _described_row(path, _member_description(member))
    row["container"] = [_lossy(c) for c in chain]
    row["member"] = _lossy(name) if name is not None else None
    if member.limit is not None:
        row["limit"] = _lossy(member.limit)
    return row


class _MemberRows:
    """The rows of one walk: the file's own, then one a member, read as they
    are asked for. The descriptor and the walk are freed at the end, when
    the rows are dropped, or by close()."""

    def __init__(self, calls, fd, own, top, walk):
        self._calls, self._fd, self._own, self._top, self._walk = calls, fd, own, top, walk
        self._member = _Member()
        self._member.size = ctypes.sizeof(_Member)

    def __iter__(self):
        return self

    def __next__(self) -> dict:
        if self._own is not None:
            own, self._own = self._own, None
            return own
        if self._walk is None:
            raise StopIteration
        # No Python code runs inside the call: an interrupt that comes during
        # it is raised once it returns, and the walk stays whole.
        status = self._calls.next(self._walk, ctypes.byref(self._member))
        if status == 1:
            return _member_row(self._top, self._member)
        self.close()
        if status < 0:
            raise MemoryError("orvtype.describe_members: out of memory walking the archive")
        raise StopIteration

    def close(self):
        walk, self._walk = self._walk, None
        if walk is not None:
            self._calls.close(walk)
        fd, self._fd = self._fd, None
        if fd is not None:
            os.close(fd)

    def __del__(self):
        try:
            self.close()
        except Exception:  # noqa: BLE001 - the interpreter may be ending
            pass


def describe_members(path, depth=4):
    """The rows ``orvtype -z --json PATH`` prints, as dicts, one at a time:
    the file's own first, then one per member of an archive or of compressed
    data, as liborvtype-archive walks them (ImportError without it). A
    member's row describes its bytes as describe() does a loose file's, with
    "path" ARCHIVE//MEMBER, "container" (the chain of archives, the file
    first) and "member"; archives inside are walked up to depth deep (1 to
    64, the tool's --depth), and one deeper gets "limit" instead. A member
    that cannot be read has "error" in place of a description ("encrypted",
    "cannot read (...)", or a bound the walk keeps per file: 1 GiB
    decompressed, 1000 bytes decompressed per byte stored past 4 MiB,
    100,000 members, 64 MiB of names); a damaged archive has a row of its
    own after the members read from it. The file is opened once, without
    blocking, and that descriptor is both described and walked; a file that
    cannot be read raises, as describe_file does."""
    if isinstance(depth, bool) or not isinstance(depth, int) or not 1 <= depth <= _MAX_DEPTH:
        raise ValueError(f"depth {_shown(depth)}: from 1 to {_MAX_DEPTH}")
    calls = _archive_calls()
    _, encoded = _path_arg(path)
    fd = os.open(encoded, _OPEN_FLAGS)  # FileNotFoundError, PermissionError... name the path
    try:
        st = os.fstat(fd)
        if stat.S_ISDIR(st.st_mode):
            raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
        if not stat.S_ISREG(st.st_mode):
            raise OrvtypeError(f"{os.fsdecode(encoded)}: not a regular file")
        with os.fdopen(fd, "rb", buffering=0, closefd=False) as f:
            own = _described_row(encoded, describe_stream(f))
        options = _MembersOptions(ctypes.sizeof(_MembersOptions), depth, None, 0, None, encoded)
        walk = calls.open_descriptor(fd, 0, st.st_size, ctypes.byref(options))
        if not walk:
            raise MemoryError("orvtype.describe_members: out of memory opening the walk")
    except BaseException:
        os.close(fd)
        raise
    return _MemberRows(calls, fd, own, encoded, walk)
