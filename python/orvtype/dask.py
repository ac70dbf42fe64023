# SPDX-License-Identifier: MIT
"""Identification at scale: objects on a web server or in a bucket, over a
Dask cluster, each read only where the detectors look.

    from dask.distributed import Client
    from orvtype.dask import identify_bag

    client = Client("scheduler:8786")
    urls = ["https://example.org/files/a.png", "s3://bucket/b.tif", ...]
    rows = identify_bag(urls).compute()
    # [{'path': ..., 'code': 0x6800, 'opened': True, 'origin': 'family',
    #   'format': 'png', 'name': 'PNG image', 'mime': 'image/png',
    #   'extension': 'png', 'charset': None, 'reason': ..., 'label': 'PNG image',
    #   'media_type': 'image/png', 'error': None}, ...]

Each task opens its object when it runs, on the worker, reads the ranges
the library asks for, and closes it. A row carries the object's description
(orvtype.describe_stream's fields, its label and media type); a row with an
error has every one of them None and says why in `error` (the HTTP status,
a refused connection, a timeout...); a row with no match has code NO_MATCH.

HTTP and HTTPS objects are read here, with the standard library, in byte
ranges: a server must answer a range request with a 206 whose Content-Range
is the range asked. A server that ignores ranges (a 200 with the whole
body, chunked or not) is read whole instead, in memory up to a few MiB and
in a temporary file beyond, up to `spool_limit` bytes; past that the row
says so. A reply that is neither is never handed to the library. Every
object has `timeout` seconds (30 unless set) for all its requests, one
deadline however the server paces its bytes, and at most `max_requests`
range requests and `max_bytes` bytes in them (a row past either says so).

Other protocols (s3://, gs://, file://...) go through fsspec and the
protocol's own package (s3fs, gcsfs...), in the same ranges and bounds
(each range one cat_file), with that filesystem's own timeouts. Needs dask (and distributed for a cluster); identify_dataframe
also needs pandas.
"""

import collections
import functools
import heapq
import http.client
import itertools
import math
import os
import socket
import tempfile
import threading
import urllib.error
import urllib.parse
import urllib.request
import weakref

import dask.bag

from . import describe_stream

__all__ = ["DEFAULT_BLOCK_SIZE", "DEFAULT_TIMEOUT", "DEFAULT_SPOOL_LIMIT", "MAX_REQUESTS",
           "MAX_BYTES", "FIELDS", "open_object", "identify_url", "identify_bag",
           "identify_dataframe", "partitions_for"]

#: With blocks this small, an object costs a few range requests and about
#: as many bytes as the library reads.
DEFAULT_BLOCK_SIZE = 2048

#: The most range requests, and bytes received in them, for one object:
#: past either its row is an error. A run of reads, each starting where the
#: one before ended (a ZIP's central directory, a chain of sectors), is
#: fetched in ranges that double up to _MAX_RANGE, so that the largest
#: span the library reads (a quarter of a GiB of central directory) takes
#: about a hundred requests.
MAX_REQUESTS = 1000
MAX_BYTES = 512 << 20
_MAX_RANGE = 4 << 20

#: The bytes of fetched blocks an object keeps; the least recently read go
#: first.
_CACHE_BYTES = 8 << 20

#: The runs of reads followed at once (the library reads a stream and the
#: table of its sectors in turn).
_RUNS = 8

#: Seconds an object has for all its requests.
DEFAULT_TIMEOUT = 30

#: The most bytes of a whole reply (a server without ranges) spooled for
#: one object; the first 8 MiB are held in memory, the rest in a temporary
#: file.
DEFAULT_SPOOL_LIMIT = 256 << 20
_SPOOL_IN_MEMORY = 8 << 20

#: The library sees at most this many bytes of any source.
_SOURCE_LIMIT = 0x7FFFFFFF

_DESCRIPTION = ("code", "opened", "origin", "format", "name", "mime", "extension", "charset",
                "reason")
FIELDS = ("path",) + _DESCRIPTION + ("label", "media_type", "error")

#: Rows a partition holds at least, and the most partitions chosen for a
#: list; beyond ROWS_PER_PARTITION * MAX_PARTITIONS rows, partitions grow.
ROWS_PER_PARTITION = 32
MAX_PARTITIONS = 1000


# --- HTTP in byte ranges -----------------------------------------------------

class _Cancelled(OSError):
    pass


_open_objects = weakref.WeakSet()
_cancelled = threading.Event()


def _cancel_all():
    """Interpreter exit (an interrupted computation, say): every object in
    flight stops now, so that no worker thread waits for its timeout."""
    _cancelled.set()
    for obj in list(_open_objects):
        obj.cancel()


# Runs before the interpreter joins its threads (as concurrent.futures'
# own hook does), so the threaded scheduler's workers end at once.
_register = getattr(threading, "_register_atexit", None)
if _register is not None:
    _register(_cancel_all)


def _clock():
    import time
    return time.monotonic()


class _Deadlines:
    """One thread a process that shuts the socket of each object whose
    deadline has passed: a socket's own timeout is per read, which a server
    sending a byte at a time never trips."""

    def __init__(self):
        self._lock = threading.Condition()
        self._heap = []
        self._order = itertools.count()
        self._thread = None

    def watch(self, obj):
        with self._lock:
            heapq.heappush(self._heap, (obj.deadline, next(self._order), weakref.ref(obj)))
            if self._thread is None:
                self._thread = threading.Thread(target=self._run, name="orvtype-deadlines",
                                                daemon=True)
                self._thread.start()
            self._lock.notify()

    def forget_thread(self):
        """In a forked child, where the parent's thread does not run."""
        self._lock = threading.Condition()
        self._thread = None

    def _run(self):
        with self._lock:
            while True:
                if not self._heap:
                    self._lock.wait()
                    continue
                deadline, _, ref = self._heap[0]
                left = deadline - _clock()
                if left > 0:
                    self._lock.wait(left)
                    continue
                heapq.heappop(self._heap)
                obj = ref()
                if obj is not None and not obj.closed:
                    obj.expire()


_deadlines = _Deadlines()
if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_deadlines.forget_thread)


class _Ranged:
    """A seekable, read-only binary file over one object of `size` bytes,
    read in ranges of whole blocks through _fetch (the last few MiB of them
    kept): a run of reads fetched in ranges that double, at most
    max_requests ranges and max_bytes bytes in them."""

    def __init__(self, name, block_size, max_requests, max_bytes):
        self.name = name
        self.block = max(512, int(block_size))
        self.max_requests = max_requests
        self.max_bytes = max_bytes
        self.requests = 0
        self.received = 0
        self.size = None
        self.blocks = collections.OrderedDict()  # index -> bytes, least recently read first
        self.kept = 0
        self.runs = []  # the runs of reads followed, the last used last
        self.spool = None  # the whole object, where it came whole
        self.position = 0
        self.closed = False

    # file object
    def readable(self):
        return True

    def seekable(self):
        return True

    def tell(self):
        return self.position

    def seek(self, offset, whence=0):
        base = {0: 0, 1: self.position, 2: self.size}[whence]
        if base + offset < 0:
            raise ValueError("negative seek position")
        self.position = base + offset
        return self.position

    def read(self, n=-1):
        end = self.size if n is None or n < 0 else min(self.size, self.position + n)
        if end <= self.position:
            return b""
        data = self._bytes(self.position, end)
        self.position += len(data)
        return data

    def close(self):
        self.closed = True
        if self.spool is not None:
            self.spool.close()
        self.blocks.clear()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _charge(self, count):
        """One more range request, of count bytes, within the bounds."""
        self.requests += 1
        if self.requests > self.max_requests:
            raise OSError(f"more than {self.max_requests} range requests for one object")
        self.received += count
        if self.received > self.max_bytes:
            raise OSError(f"more than {self.max_bytes} bytes in range requests for one object")

    def _keep(self, first, data):
        for offset in range(0, len(data), self.block):
            index = (first + offset) // self.block
            piece = data[offset:offset + self.block]
            old = self.blocks.pop(index, None)
            self.kept += len(piece) - (len(old) if old is not None else 0)
            self.blocks[index] = piece
        while self.kept > _CACHE_BYTES and len(self.blocks) > 1:
            self.kept -= len(self.blocks.popitem(last=False)[1])

    def _run(self, start, end):
        """The run of reads this one goes on (starting within an earlier
        read's span or at most a block past it), else a new run: [first,
        end, blocks its next fetch takes at least]."""
        for i, run in enumerate(self.runs):
            if run[0] <= start <= run[1] + self.block:
                del self.runs[i]
                break
        else:
            run = [start, end, 1]
            if len(self.runs) >= _RUNS:
                del self.runs[0]
        run[1] = max(run[1], end)
        self.runs.append(run)
        return run

    def _bytes(self, start, end):
        if self.spool is not None:
            self.spool.seek(start)
            return self.spool.read(end - start)
        first, last = start // self.block, (end - 1) // self.block
        run = self._run(start, end)
        final = (self.size - 1) // self.block
        parts = []
        index = first
        while index <= last:  # each run of missing blocks in one request
            piece = self.blocks.get(index)
            if piece is not None:
                self.blocks.move_to_end(index)
                parts.append(piece)
                index += 1
                continue
            upto = index
            while (upto < final and (upto < last or upto < index + run[2] - 1)
                   and upto + 1 not in self.blocks):
                upto += 1
            data = self._fetch(index, upto)
            if self.spool is not None:
                return self._bytes(start, end)
            run[2] = min(2 * run[2], max(1, _MAX_RANGE // self.block))
            parts.append(data[:(min(upto, last) + 1 - index) * self.block])
            index = upto + 1
        data = b"".join(parts)
        offset = start - first * self.block
        return data[offset:offset + end - start]

    def _fetch(self, first_block, last_block):
        """The bytes of blocks first_block..last_block, kept; None when the
        object came whole instead (into self.spool)."""
        raise NotImplementedError


class _FsspecObject(_Ranged):
    """An object of any protocol fsspec reads (s3://, gs://, file://...),
    in ranges through its filesystem's cat_file, with that filesystem's own
    timeouts."""

    def __init__(self, url, block_size, storage_options, max_requests, max_bytes):
        import fsspec.core
        super().__init__(url, block_size, max_requests, max_bytes)
        self.fs, self.path = fsspec.core.url_to_fs(url, **storage_options)
        size = self.fs.size(self.path)
        if size is None:
            raise OSError("the object's size is not known")
        self.size = size

    def _fetch(self, first_block, last_block):
        first = first_block * self.block
        end = min(self.size, (last_block + 1) * self.block)
        self._charge(end - first)
        data = self.fs.cat_file(self.path, start=first, end=end)
        if len(data) != end - first:
            raise OSError(f"a range of {end - first} bytes came as {len(data)}: the object changed")
        self._keep(first, data)
        return data


class HttpObject(_Ranged):
    """A seekable, read-only binary file over one HTTP(S) object, read in
    ranges of whole blocks (the last few MiB of them kept), or whole when
    the server does not serve ranges. Every request shares one deadline,
    and the object has at most max_requests requests and max_bytes bytes."""

    def __init__(self, url, block_size=DEFAULT_BLOCK_SIZE, timeout=DEFAULT_TIMEOUT,
                 spool_limit=DEFAULT_SPOOL_LIMIT, headers=None, max_requests=MAX_REQUESTS,
                 max_bytes=MAX_BYTES):
        super().__init__(url, block_size, max_requests, max_bytes)
        self.url = url
        self.timeout = timeout
        self.deadline = _clock() + timeout
        self.spool_limit = spool_limit
        self.headers = dict(headers or {})
        self.expired = False
        self._response = None
        self._sock = None  # the connection's socket, while a request is open
        self._opener = urllib.request.build_opener(_HttpHandler(self), _HttpsHandler(self))
        _open_objects.add(self)
        if _cancelled.is_set():
            raise _Cancelled("cancelled: the interpreter is exiting")
        _deadlines.watch(self)
        self._first()

    def close(self):
        super().close()
        _open_objects.discard(self)

    def cancel(self):
        self.closed = True
        self._shut()

    def expire(self):
        """The deadline passed: the request in flight ends now."""
        self.expired = True
        self._shut()

    def _shut(self):
        sock = self._sock
        if sock is not None:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    # requests
    def _remaining(self):
        if self.closed:
            raise _Cancelled("cancelled")
        left = self.deadline - _clock()
        if left <= 0 or self.expired:
            raise TimeoutError(f"timed out after {self.timeout:g} s")
        return left

    def _failed(self, reason):
        """What a failed exchange raises: a cancel or the deadline when the
        socket was shut for them, else the transport's error."""
        self._remaining()
        return _transport_error(reason, self.timeout)

    def _get(self, first=None, last=None):
        """A GET, of bytes first..last when given; the open response."""
        headers = dict(self.headers)
        if first is not None:
            self._charge(last - first + 1)
            headers["Range"] = f"bytes={first}-{last}"
        request = urllib.request.Request(self.url, headers=headers)
        try:
            response = self._opener.open(request, timeout=self._remaining())
        except urllib.error.HTTPError as error:
            error.close()
            if error.code == 416:
                return error  # the range lies past the end
            raise _status_error(error.code, error.reason) from None
        except urllib.error.URLError as error:
            raise self._failed(error.reason) from None
        except (socket.timeout, TimeoutError):
            raise TimeoutError(f"timed out after {self.timeout:g} s") from None
        except (ConnectionError, http.client.HTTPException) as error:
            raise self._failed(error) from None
        self._response = response
        return response

    def _body(self, response, limit, sink=None):
        """Reads a reply's body, at most limit bytes (more is an error the
        caller names); into sink when given, else returned."""
        parts, got = [], 0
        try:
            while True:
                sock = self._sock
                if sock is not None and not response.isclosed():
                    try:
                        sock.settimeout(self._remaining())
                    except OSError:
                        pass  # the reply is read to its end and its socket closed
                piece = response.read(min(1 << 16, limit + 1 - got))
                if not piece:
                    break
                got += len(piece)
                if got > limit:
                    raise _TooLarge()
                if sink is not None:
                    sink.write(piece)
                else:
                    parts.append(piece)
                self._remaining()
            self._remaining()  # a reply cut short by a cancel or the deadline
        except (socket.timeout, TimeoutError):
            raise TimeoutError(f"timed out after {self.timeout:g} s") from None
        except (ConnectionError, http.client.HTTPException) as error:
            raise self._failed(error) from None
        finally:
            response.close()
            self._response = None
        return got if sink is not None else b"".join(parts)

    def _first(self):
        response = self._get(0, self.block - 1)
        if response.status == 416:
            found = _content_range(response.headers.get("Content-Range"))
            if found is not None and found[2] == 0:
                self.size = 0
                return
            raise OSError("HTTP 416 for the object's first bytes")
        if response.status == 200:
            self._spool_from(response)
            return
        found = _content_range(response.headers.get("Content-Range"))
        if response.status != 206 or found is None or found[0] != 0 or found[2] is None:
            response.close()
            self._spool_from(self._whole())
            return
        first, last, total = found
        self.size = total
        data = self._body(response, last - first + 1)
        if len(data) != last - first + 1 or last + 1 != min(self.block, total):
            self._spool_from(self._whole())
            return
        self._keep(0, data)

    def _whole(self):
        response = self._get()
        if response.status != 200:
            response.close()
            raise OSError(f"HTTP {response.status} for the whole object")
        return response

    def _spool_from(self, response):
        """The server sent (or will send) the whole object: kept in a spool,
        the library reading that instead of ranges."""
        length = response.headers.get("Content-Length")
        limit = self.spool_limit
        too_large = OSError(
            f"the server does not serve byte ranges, and the object is larger than the "
            f"spool limit of {limit} bytes")
        if length is not None and length.isdigit() and int(length) > limit:
            response.close()
            self._response = None
            raise too_large
        self.spool = tempfile.SpooledTemporaryFile(_SPOOL_IN_MEMORY)
        try:
            self.size = self._body(response, limit, self.spool)
        except _TooLarge:
            raise too_large from None
        if length is not None and length.isdigit() and int(length) != self.size:
            raise OSError(f"the reply ended after {self.size} of its {length} bytes")
        self.blocks.clear()
        self.kept = 0

    def _fetch(self, first_block, last_block):
        first = first_block * self.block
        last = min(self.size, (last_block + 1) * self.block) - 1
        response = self._get(first, last)
        if response.status == 200:  # ranges no longer served: the whole body came
            self._spool_from(response)
            return None
        found = _content_range(response.headers.get("Content-Range"))
        if response.status != 206 or found != (first, last, self.size):
            response.close()
            self._spool_from(self._whole())
            return None
        data = self._body(response, last - first + 1)
        if len(data) != last - first + 1:
            self._spool_from(self._whole())
            return None
        self._keep(first, data)
        return data


class _TooLarge(Exception):
    pass


class _TellsItsSocket:
    """A connection that tells its owner its socket, so that a cancel can
    shut it."""

    def __init__(self, owner, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._owner = owner

    def connect(self):
        super().connect()
        self._owner._sock = self.sock
        if self._owner.closed or self._owner.expired:
            self._owner._shut()  # cancelled or out of time while connecting


class _HttpConnection(_TellsItsSocket, http.client.HTTPConnection):
    pass


class _HttpsConnection(_TellsItsSocket, http.client.HTTPSConnection):
    pass


class _HttpHandler(urllib.request.HTTPHandler):
    def __init__(self, owner):
        super().__init__()
        self._owner = owner

    def http_open(self, req):
        return self.do_open(functools.partial(_HttpConnection, self._owner), req)


_tls = []


def _tls_context():
    """One TLS context for every object (loading the certificates is slow)."""
    if not _tls:
        import ssl
        _tls.append(ssl.create_default_context())
    return _tls[0]


class _HttpsHandler(urllib.request.HTTPSHandler):
    def __init__(self, owner):
        super().__init__(context=_tls_context())
        self._owner = owner

    def https_open(self, req):
        return self.do_open(functools.partial(_HttpsConnection, self._owner), req,
                            context=self._context)


def _content_range(value):
    """(first, last, total or None) from "bytes F-L/T", (None, None, T) from
    "bytes */T", else None."""
    if not value:
        return None
    unit, _, byte_range = value.strip().partition(" ")
    span, _, total = byte_range.partition("/")
    if unit.lower() != "bytes" or not total:
        return None
    total = int(total) if total.isdigit() else None if total == "*" else -1
    if total == -1:
        return None
    if span == "*":
        return (None, None, total) if total is not None else None
    first, _, last = span.partition("-")
    if not (first.isdigit() and last.isdigit()) or int(first) > int(last):
        return None
    return int(first), int(last), total


def _status_error(code, reason):
    text = f"HTTP {code} {reason}".rstrip()
    if code in (404, 410):
        return FileNotFoundError(text)
    if code in (401, 403):
        return PermissionError(text)
    return OSError(text)


def _transport_error(reason, timeout):
    if isinstance(reason, ConnectionRefusedError):
        return ConnectionRefusedError("connection refused")
    if isinstance(reason, (socket.timeout, TimeoutError)):
        return TimeoutError(f"timed out after {timeout:g} s")
    if isinstance(reason, socket.gaierror):
        return OSError(f"host not found ({reason.strerror or reason})")
    if isinstance(reason, OSError) and reason.strerror:
        return OSError(reason.strerror)
    return OSError(str(reason) or type(reason).__name__)


# --- rows --------------------------------------------------------------------

def _is_http(url):
    return urllib.parse.urlsplit(url).scheme.lower() in ("http", "https")


def open_object(url, block_size=DEFAULT_BLOCK_SIZE, storage_options=None,
                timeout=DEFAULT_TIMEOUT, spool_limit=DEFAULT_SPOOL_LIMIT, *,
                max_requests=MAX_REQUESTS, max_bytes=MAX_BYTES):
    """A context manager giving a seekable binary file over url. HTTP(S) is
    read here in byte ranges (storage_options may give "headers"); any other
    protocol through fsspec's filesystem for it, in ranges as well. Either
    way at most max_requests ranges and max_bytes bytes in them."""
    options = dict(storage_options or {})
    if _is_http(url):
        headers = options.pop("headers", None)
        if options:
            raise ValueError(f"HTTP takes only 'headers' in storage_options, not "
                             f"{', '.join(sorted(map(str, options)))}")
        return _Opening(lambda: HttpObject(url, block_size, timeout, spool_limit, headers,
                                           max_requests, max_bytes))
    return _Opening(lambda: _FsspecObject(url, block_size, options, max_requests, max_bytes))


class _Opening:
    """Opens on entry, closes on exit, as fsspec's OpenFile does."""

    def __init__(self, opener):
        self._opener = opener
        self._file = None

    def __enter__(self):
        self._file = self._opener()
        return self._file

    def __exit__(self, *exc):
        self._file.close()


def _error_row(url, error):
    row = dict.fromkeys(FIELDS)
    row["path"] = url
    text = str(error)
    if isinstance(error, OSError) and error.filename is not None and error.strerror:
        text = error.strerror
    # The cause, then the URL (once: fsspec's own errors are the URL alone).
    row["error"] = f"{type(error).__name__}: " + (url if text == url else f"{text}: {url}")
    return row


def identify_url(url, block_size=DEFAULT_BLOCK_SIZE, storage_options=None,
                 timeout=DEFAULT_TIMEOUT, spool_limit=DEFAULT_SPOOL_LIMIT, *,
                 max_requests=MAX_REQUESTS, max_bytes=MAX_BYTES):
    """Describes one object; returns a dict of FIELDS. Errors (a missing
    object, an HTTP status, a refused connection, a timeout, unreadable
    data) are returned in "error", not raised, so that one object never
    fails a whole computation."""
    try:
        with open_object(url, block_size, storage_options, timeout, spool_limit,
                         max_requests=max_requests, max_bytes=max_bytes) as f:
            d = describe_stream(f)
    except Exception as error:  # noqa: BLE001 - reported in the row
        cause = error.__cause__ if error.__cause__ is not None else error
        return _error_row(url, cause if isinstance(cause, OSError) else error)
    row = {"path": url}
    row.update((field, getattr(d, field)) for field in _DESCRIPTION)
    row.update(label=d.label, media_type=d.media_type, error=None)
    return row


def partitions_for(count):
    """The partitions chosen for count URLs: ROWS_PER_PARTITION rows each at
    least, at most MAX_PARTITIONS of them (larger ones beyond that)."""
    return max(1, min(MAX_PARTITIONS, math.ceil(count / ROWS_PER_PARTITION)))


def identify_bag(urls, npartitions=None, block_size=DEFAULT_BLOCK_SIZE, storage_options=None,
                 timeout=DEFAULT_TIMEOUT, spool_limit=DEFAULT_SPOOL_LIMIT, *,
                 max_requests=MAX_REQUESTS, max_bytes=MAX_BYTES):
    """A dask Bag of identify_url rows, one for each URL. urls is a sequence
    of strings (in partitions_for(len(urls)) partitions unless npartitions
    is given) or a Bag of them (dask.bag.read_text, fs.glob...)."""
    if not isinstance(urls, dask.bag.Bag):
        urls = list(urls)
        count = npartitions or partitions_for(len(urls))
        urls = dask.bag.from_sequence(urls, npartitions=max(1, min(count, len(urls))))
    return urls.map(functools.partial(identify_url, block_size=block_size,
                                      storage_options=storage_options, timeout=timeout,
                                      spool_limit=spool_limit, max_requests=max_requests,
                                      max_bytes=max_bytes))


def identify_dataframe(urls, npartitions=None, block_size=DEFAULT_BLOCK_SIZE,
                       storage_options=None, timeout=DEFAULT_TIMEOUT,
                       spool_limit=DEFAULT_SPOOL_LIMIT, *, max_requests=MAX_REQUESTS,
                       max_bytes=MAX_BYTES):
    """The rows of identify_bag as a dask DataFrame with columns FIELDS;
    code is a nullable integer column (missing where there was an error),
    opened a nullable boolean one."""
    import pandas

    dtypes = {field: object for field in FIELDS}
    dtypes.update(code="Int64", opened="boolean")
    meta = pandas.DataFrame({field: pandas.Series(dtype=dtype) for field, dtype in dtypes.items()})
    bag = identify_bag(urls, npartitions, block_size, storage_options, timeout, spool_limit,
                       max_requests=max_requests, max_bytes=max_bytes)
    return bag.to_dataframe(meta=meta).astype({"code": "Int64", "opened": "boolean"})

