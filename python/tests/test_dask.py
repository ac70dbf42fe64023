# SPDX-License-Identifier: MIT
"""orvtype.dask over HTTP: a cluster of two worker processes identifies the
corpus served by a local range-capable server, reading a fraction of it."""
import os
import urllib.parse

import pytest

from conftest import corpus_dir

for _needed in ("dask.bag", "distributed"):
    pytest.importorskip(_needed)

import distributed  # noqa: E402

import orvtype  # noqa: E402
import orvtype.dask  # noqa: E402
from range_server import RangeServer  # noqa: E402


class CountingReader:
    """A local file that counts the bytes read from it."""

    def __init__(self, f):
        self.f = f
        self.read_bytes = 0

    def read(self, n=-1):
        data = self.f.read(n)
        self.read_bytes += len(data)
        return data

    def seek(self, *args):
        return self.f.seek(*args)

    def tell(self):
        return self.f.tell()


def manifest(corpus):
    with open(os.path.join(corpus, "manifest.tsv"), encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t")[:3] for line in f][1:]


@pytest.fixture(scope="module")
def client(tmp_path_factory):
    # The workers are new processes: they find this tree's module and library
    # through the environment.
    here = os.path.dirname(os.path.abspath(__file__))
    path = os.pathsep.join([os.path.join(here, "..")] + [p for p in [os.environ.get("PYTHONPATH")] if p])
    old = os.environ.get("PYTHONPATH")
    os.environ["PYTHONPATH"] = path
    try:
        with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                      host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                      local_directory=str(tmp_path_factory.mktemp("dask"))) as cluster, \
                distributed.Client(cluster) as c:
            yield c
    finally:
        if old is None:
            del os.environ["PYTHONPATH"]
        else:
            os.environ["PYTHONPATH"] = old


def test_corpus_over_http_on_two_worker_processes(client, capsys):
    corpus = corpus_dir()
    if corpus is None:
        pytest.skip("no corpus")
    rows = manifest(corpus)
    total = sum(os.path.getsize(os.path.join(corpus, path)) for path, _, _ in rows)
    library_reads = 0
    for path, _, _ in rows:
        with open(os.path.join(corpus, path), "rb") as f:
            reader = CountingReader(f)
            orvtype.identify_stream(reader)
            library_reads += reader.read_bytes

    workers = client.run(os.getpid)
    assert len(set(workers.values())) == 2 and os.getpid() not in workers.values()

    with RangeServer(corpus, time_limit=120) as server:
        urls = {server.url + urllib.parse.quote(path): (path, int(expected, 16))
                for path, _, expected in rows}
        missing = server.url + "no-such-object"
        answers = orvtype.dask.identify_bag(list(urls) + [missing], npartitions=16).compute()
        served = server.sent

    by_url = {row["path"]: row for row in answers}
    assert len(answers) == len(urls) + 1 and set(by_url) == set(urls) | {missing}
    wrong = []
    for url, (path, expected) in urls.items():
        row = by_url[url]
        d = orvtype.describe_file(os.path.join(corpus, path))
        want = {"path": url, **{field: getattr(d, field) for field in d._fields[:9]},
                "label": d.label, "media_type": d.media_type, "extensions": list(d.extensions),
                "strength": d.strength, "family_code": d.family_code, "family_name": d.family_name,
                "errno": d.errno, "error": None}
        if row != want or row["code"] != expected:
            wrong.append((path, row))
    assert wrong == []
    assert by_url[missing]["code"] is None and by_url[missing]["error"].startswith("FileNotFoundError")

    with capsys.disabled():
        print(f"\norvtype.dask over HTTP: {len(rows)} objects, {total} bytes; "
              f"served {served} bytes ({served / total:.1%}); "
              f"the library reads {library_reads} ({library_reads / total:.1%})")
    assert served <= total / 4


def test_dataframe_of_the_same_rows(client):
    pytest.importorskip("pandas")
    corpus = corpus_dir()
    if corpus is None:
        pytest.skip("no corpus")
    rows = manifest(corpus)[:12]
    with RangeServer(corpus, time_limit=60) as server:
        urls = [server.url + urllib.parse.quote(path) for path, _, _ in rows] + [server.url + "none"]
        frame = orvtype.dask.identify_dataframe(urls, npartitions=3).compute()
    assert list(frame.columns) == list(orvtype.dask.FIELDS)
    assert str(frame["code"].dtype) == "Int64"
    codes = dict(zip(frame["path"], frame["code"]))
    assert [codes[url] for url in urls[:-1]] == [int(expected, 16) for _, _, expected in rows]
    assert frame["code"].isna().tolist() == [False] * len(rows) + [True]
    assert frame["error"].notna().tolist() == [False] * len(rows) + [True]
