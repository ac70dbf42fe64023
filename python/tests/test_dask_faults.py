# SPDX-License-Identifier: MIT
"""orvtype.dask against servers that do not serve what was asked: no range
support, chunked replies, misplaced ranges, errors, refusals and silence.
Every server listens on 127.0.0.1, for a bounded time and number of requests."""
import io
import os
import subprocess
import sys
import time
import urllib.parse

import pytest

from conftest import ROOT, corpus_dir

for _needed in ("dask.bag", "fsspec"):
    pytest.importorskip(_needed)

import orvtype  # noqa: E402
import orvtype.dask  # noqa: E402
from range_server import HostileServer, RangeServer, refused_url  # noqa: E402
from test_orvtype import PNG, sfx_zip  # noqa: E402

FILES = {
    "sfx.exe": sfx_zip(),                       # found from its end
    "a.png": PNG,
    "notes.txt": b"plain text\n" * 500,         # more than one block
    "empty": b"",
}


def want(url, data):
    d = orvtype.describe(data)
    row = {"path": url, **{field: getattr(d, field) for field in d._fields[:9]},
           "label": d.label, "media_type": d.media_type, "error": None}
    return row


@pytest.mark.parametrize("mode", ["whole", "chunked", "misplaced"])
def test_a_reply_that_is_not_the_range_never_feeds_the_library(mode):
    with HostileServer(FILES, mode, time_limit=30) as server:
        rows = {name: orvtype.dask.identify_url(server.url + name, timeout=10)
                for name in FILES}
    for name, data in FILES.items():
        assert rows[name] == want(server.url + name, data), name
    assert tuple(rows["a.png"]) == orvtype.dask.FIELDS


def test_a_whole_reply_beyond_the_spool_limit_is_an_error():
    for mode in ("whole", "chunked"):
        with HostileServer(FILES, mode, time_limit=30) as server:
            row = orvtype.dask.identify_url(server.url + "sfx.exe", timeout=10, spool_limit=10_000)
        assert row["code"] is None
        assert "byte ranges" in row["error"] and "10000" in row["error"], row["error"]


def test_a_range_server_is_read_in_ranges():
    data = sfx_zip(400_000)
    import tempfile
    with tempfile.TemporaryDirectory() as place:
        with open(os.path.join(place, "big.exe"), "wb") as f:
            f.write(data)
        with RangeServer(place, time_limit=30) as server:
            row = orvtype.dask.identify_url(server.url + "big.exe", timeout=10)
            sent = server.sent
    assert row == want(server.url + "big.exe", data)
    assert sent < len(data) / 10


def directory_zip(entries, name_length=4060):
    """A ZIP of one empty member whose central directory holds `entries`
    entries of long names, each about 4 KiB: the library reads every name."""
    import struct
    local = b"PK\x03\x04" + struct.pack("<5H3I2H", 20, 0, 0, 0, 0, 0, 0, 0, 1, 0) + b"a"
    entry = (b"PK\x01\x02" + struct.pack("<6H3I5H2I", 20, 20, 0, 0, 0, 0, 0, 0, 0,
                                           name_length, 0, 0, 0, 0, 0, 0)
             + b"n" * name_length)
    directory = entry * entries
    end = b"PK\x05\x06" + struct.pack("<4H2IH", 0, 0, entries, entries, len(directory),
                                        len(local), 0)
    return local + directory + end


def test_a_large_central_directory_takes_a_few_ranges(tmp_path):
    # Read in 4 KiB steps by the library: once two or three requests a
    # step, now ranges that double up to 4 MiB.
    data = directory_zip(8000)
    (tmp_path / "big.zip").write_bytes(data)
    with RangeServer(str(tmp_path), time_limit=60) as server:
        row = orvtype.dask.identify_url(server.url + "big.zip", timeout=30)
        requests, sent = server.requests, server.sent
    assert row == want(server.url + "big.zip", data)
    assert requests <= 30, requests
    assert sent <= 2 * len(data), sent


def test_other_protocols_take_the_same_ranges():
    # Through fsspec: once a file it opened, read in the library's small
    # steps (remote, one request a 2 KiB block); now ranges of the
    # filesystem's cat_file that double.
    import fsspec
    data = directory_zip(2000)
    fetches = []

    class File(io.BytesIO):
        def readinto(self, buffer):
            fetches.append(len(buffer))
            return super().readinto(buffer)

    class Store(fsspec.AbstractFileSystem):
        protocol = "orvtest"

        def info(self, path, **kwargs):
            return {"name": path, "size": len(data), "type": "file"}

        def _open(self, path, mode="rb", block_size=None, autocommit=True, cache_options=None,
                  **kwargs):
            return File(data)

        def cat_file(self, path, start=None, end=None, **kwargs):
            fetches.append(end - start)
            return data[start:end]

    fsspec.register_implementation("orvtest", Store, clobber=True)
    row = orvtype.dask.identify_url("orvtest://big.zip")
    assert row == want("orvtest://big.zip", data)
    assert len(fetches) <= 30 and sum(fetches) <= 2 * len(data), (len(fetches), sum(fetches))


@pytest.mark.parametrize("bound,words", [
    ({"max_requests": 5}, "more than 5 range requests"),
    ({"max_bytes": 1 << 20}, f"more than {1 << 20} bytes"),
])
def test_an_object_past_its_bounds_is_an_error(tmp_path, bound, words):
    (tmp_path / "big.zip").write_bytes(directory_zip(8000))
    with RangeServer(str(tmp_path), time_limit=60) as server:
        row = orvtype.dask.identify_url(server.url + "big.zip", timeout=30, **bound)
        sent = server.sent
    assert row["code"] is None and words in row["error"], row["error"]
    assert sent <= (1 << 20) + (4 << 20)


def test_the_timeout_is_a_deadline_for_the_whole_object():
    # A byte each tenth of a second never trips a socket's own timeout:
    # the first 2 KiB block alone would take 3.5 minutes with timeout=1.
    start = time.monotonic()
    with HostileServer(FILES, "dribble", time_limit=10) as server:
        row = orvtype.dask.identify_url(server.url + "notes.txt", timeout=1)
    assert row["code"] is None and "timed out after 1 s" in row["error"], row["error"]
    assert time.monotonic() - start < 3


@pytest.mark.parametrize("case,words", [
    ("500", "HTTP 500"),
    ("404", "FileNotFoundError: HTTP 404"),
    ("refused", "refused"),
    ("silent", "timed out after 1 s"),
])
def test_errors_name_their_cause(case, words):
    start = time.monotonic()
    if case == "refused":
        url = refused_url()
        row = orvtype.dask.identify_url(url, timeout=1)
    else:
        mode = "silent" if case == "silent" else "status"
        with HostileServer(FILES, mode, status=int(case) if case.isdigit() else 500,
                           time_limit=10) as server:
            url = server.url + "a.png"
            row = orvtype.dask.identify_url(url, timeout=1)
    assert row["path"] == url and row["code"] is None and row["format"] is None
    assert words in row["error"] and url in row["error"], row["error"]
    assert time.monotonic() - start < 5


def test_the_timeout_defaults_to_30_seconds():
    import inspect
    for function in (orvtype.dask.identify_url, orvtype.dask.identify_bag,
                     orvtype.dask.identify_dataframe):
        assert inspect.signature(function).parameters["timeout"].default == 30


@pytest.mark.parametrize("count,most", [(1, 1), (50, 2), (1000, 32), (2_000_000, 1000)])
def test_partitions_follow_the_input_size(count, most):
    urls = [f"http://127.0.0.1:9/{i}" for i in range(count)]
    bag = orvtype.dask.identify_bag(urls)
    assert 1 <= bag.npartitions <= most
    assert bag.npartitions >= min(count // 1000, 1000)  # 2000 rows a partition at most
    if count == 50:
        pytest.importorskip("pandas")
        assert orvtype.dask.identify_dataframe(urls).npartitions <= 2
    assert orvtype.dask.identify_bag(urls[:4], npartitions=4).npartitions == min(4, count)


def test_corpus_from_a_server_without_ranges():
    corpus = corpus_dir()
    if corpus is None:
        pytest.skip("no corpus")
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        paths = [line.split("\t")[0] for line in f][1:]
    files = {}
    for path in paths:
        with open(os.path.join(corpus, path), "rb") as f:
            files[urllib.parse.quote(path)] = f.read()
    with HostileServer(files, "whole", time_limit=120, max_requests=10 * len(files)) as server:
        rows = orvtype.dask.identify_bag([server.url + name for name in files]).compute(
            scheduler="threads", num_workers=4)
    wrong = [row["path"] for row in rows
             if row != want(row["path"], files[row["path"][len(server.url):]])]
    assert wrong == []


def test_an_interrupt_ends_a_threaded_computation_at_once(tmp_path):
    # A server that never answers, the threaded scheduler, and ^C after a
    # second: the process ends at once, not when the timeouts run out.
    code = f"""
import os, signal, sys, threading, time
sys.path[:0] = [{os.path.join(ROOT, "python")!r}, {os.path.dirname(__file__)!r}]
import orvtype.dask
from range_server import HostileServer
server = HostileServer({{"a": b"x"}}, "silent", time_limit=60).__enter__()
threading.Timer(1, os.kill, (os.getpid(), signal.SIGINT)).start()
start = time.monotonic()
try:
    orvtype.dask.identify_bag([server.url + "a"] * 40).compute(scheduler="threads", num_workers=8)
except KeyboardInterrupt:
    print("interrupted", round(time.monotonic() - start), flush=True)
"""
    start = time.monotonic()
    try:
        done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                              timeout=40)
    except subprocess.TimeoutExpired:
        pytest.fail("the process did not end after the interrupt")
    assert done.stdout.startswith("interrupted 1"), done.stdout + done.stderr[-2000:]
    assert time.monotonic() - start < 10


def test_pythons_own_http_server(tmp_path):
    # What python3 -m http.server --bind 127.0.0.1 runs: Range is ignored.
    import functools
    import http.server
    import threading
    for name, data in FILES.items():
        (tmp_path / name).write_bytes(data)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    httpd = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=str(tmp_path)))
    httpd.daemon_threads = True
    url = f"http://127.0.0.1:{httpd.server_address[1]}/"
    timer = threading.Timer(30, httpd.shutdown)
    thread = threading.Thread(target=httpd.serve_forever, daemon=True)
    thread.start()
    timer.start()
    try:
        rows = orvtype.dask.identify_bag([url + name for name in FILES]).compute(scheduler="sync")
    finally:
        timer.cancel()
        httpd.shutdown()
        httpd.server_close()
        thread.join()
    assert rows == [want(url + name, data) for name, data in FILES.items()]
