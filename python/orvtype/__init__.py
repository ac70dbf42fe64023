# SPDX-License-Identifier: MIT
"""Tells which graphics or document format a file holds, by its content alone.

A thin ctypes layer over the liborvtype shared library; nothing to compile.

    >>> import orvtype
    >>> orvtype.identify("picture.png")
    Result(code=0x6800, name='PNG image', mime='image/png')
    >>> orvtype.identify_bytes(b"GIF89a\\x01\\x00\\x01\\x00\\x00").code == 0x6200
    True
    >>> with open("scan.bmp", "rb") as f:
    ...     orvtype.identify_installed(f, [0x6B00, 0x6100]).index
    1

From the command line, ``python3 -m orvtype FILE...`` prints one line per
file, as the orvtype tool does, with the library's own names.

Every identify function returns a Result, or None when nothing matched.
Errors are exceptions whose message names the file.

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
import threading
from typing import Optional

__all__ = [
    "NO_MATCH",
    "OrvtypeError",
    "Result",
    "identify",
    "identify_bytes",
    "identify_stream",
    "identify_installed",
    "type_name",
    "type_mime",
    "library_path",
]

__version__ = "1.2.0"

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
    text = os.fspath(path)
    encoded = os.fsencode(text)
    if b"\0" in encoded:
        raise ValueError(f"{_shown(text)}: embedded null character in path")
    return text, encoded


def _check_file(path):
    """Raises the error that keeps the library from reading path."""
    st = os.stat(path)  # FileNotFoundError, PermissionError... name the path
    if stat.S_ISDIR(st.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    if not stat.S_ISREG(st.st_mode):
        raise OrvtypeError(f"{os.fsdecode(path)}: not a regular file")
    with open(path, "rb"):
        pass


def _memory_source(data):
    """A _MemorySource over data, and the objects to keep alive with it."""
    try:
        view = memoryview(data) if not isinstance(data, str) else None
    except TypeError:
        view = None
    if view is None:
        raise TypeError(f"identify_bytes needs bytes-like data (bytes, bytearray, memoryview...), "
                        f"not {type(data).__name__}")
    size = view.nbytes
    if size > 0xFFFFFFFF:
        raise ValueError(f"{size} bytes are more than a memory source can hold")
    if isinstance(data, bytes):
        pointer = ctypes.c_char_p(data)  # the bytes object's own buffer
        keep = (data, pointer)
        address = ctypes.cast(pointer, ctypes.c_void_p).value
    elif size and not view.readonly and view.c_contiguous:
        array = (ctypes.c_char * size).from_buffer(view)  # in place, no copy
        keep = (view, array)
        address = ctypes.addressof(array)
    else:
        copy = view.tobytes()
        pointer = ctypes.c_char_p(copy)
        keep = (copy, pointer)
        address = ctypes.cast(pointer, ctypes.c_void_p).value
    return _MemorySource(address, size), keep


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
    operation answers -1, and the exception is raised once the call is back
    in Python."""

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

    def _dispatch(self, handle, operation, data, count):
        try:
            if operation == _OP_OPEN:
                return self._open()
            if handle not in self.positions:
                return _FAIL
            if operation == _OP_READ:
                return self._read(handle, data, count)
            if operation == _OP_SEEK:
                return self._seek(handle, data, count)
            if operation == _OP_CLOSE:
                del self.positions[handle]
                return 0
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
            if readinto is not None:
                n = readinto(out[done:])
                if not n:
                    break
                n = min(n, count - done)
            else:
                chunk = self.file.read(count - done)
                if not chunk:
                    break
                if not isinstance(chunk, (bytes, bytearray)):
                    raise TypeError(f"read() gave {type(chunk).__name__}, not bytes")
                n = min(len(chunk), count - done)
                out[done:done + n] = chunk[:n]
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
        try:
            self.file.seek(self.start)
        except Exception as error:
            if self.error is None:
                self.error = error
        error, self.error = self.error, None
        if error is None:
            return
        if not isinstance(error, Exception):
            raise error  # KeyboardInterrupt and the like, as they were
        raise OrvtypeError(f"{self.label}: reading the stream failed: "
                           f"{type(error).__name__}: {_cut(str(error), 200)}") from error


def _run(call, source):
    """Runs call(path, context, callback) over source: a path (str or
    os.PathLike), bytes-like data, or a seekable binary file object."""
    if isinstance(source, (str, os.PathLike)):
        text, encoded = _path_arg(source)
        _check_file(text)
        return call(encoded, None, _NO_CALLBACK)
    try:
        memoryview(source)
    except TypeError:
        pass
    else:
        memory, keep = _memory_source(source)
        answer = call(b"", ctypes.byref(memory), _NO_CALLBACK)
        del keep
        return answer
    if callable(getattr(source, "read", None)):
        host = _StreamHost(source)
        try:
            answer = call(b"", None, host.callback)
        finally:
            host.finish()
        return answer
    raise TypeError(f"cannot identify a {type(source).__name__}: a path, bytes-like data "
                    "or a seekable binary file object is needed")


def identify(path) -> Optional[Result]:
    """Identifies the file at path (str, bytes or os.PathLike)."""
    text, encoded = _path_arg(path)
    _check_file(text)
    code = _library().get_file_type(None, encoded, None, _NO_CALLBACK)
    return None if code == NO_MATCH else _result(code)


def identify_bytes(data) -> Optional[Result]:
    """Identifies bytes-like data, read in place where it is writable or bytes."""
    memory, keep = _memory_source(data)
    code = _library().get_file_type(None, b"", ctypes.byref(memory), _NO_CALLBACK)
    del keep
    return None if code == NO_MATCH else _result(code)


def identify_stream(fileobj) -> Optional[Result]:
    """Identifies a seekable binary file object from its current position to
    its end, through the library's callback source. The position is restored
    afterwards."""
    host = _StreamHost(fileobj)
    try:
        code = _library().get_file_type(None, b"", None, host.callback)
    finally:
        host.finish()
    return None if code == NO_MATCH else _result(code)


def identify_installed(source, codes) -> Optional[Result]:
    """Identifies source against a list of type codes (a subtype of 0 accepts
    any subtype of its family) and returns the first entry that matched, with
    its index. source is a path (str or os.PathLike), bytes-like data, or a
    seekable binary file object."""
    values = [_code_arg(code) for code in codes]
    if len(values) > 0xFFFF:
        raise ValueError(f"{len(values)} codes: a list holds at most 65535")
    records = b"".join(struct.pack("<HH", 4, code) for code in values)
    records_buffer = ctypes.create_string_buffer(records, len(records))
    lib = _library()

    def call(path, context, callback):
        if not values:
            return NO_MATCH
        return lib.get_file_type_installed(None, path, records_buffer, len(records),
                                           context, callback)

    index = _run(call, source)
    if index == NO_MATCH:
        return None
    return _result(values[index], index)
