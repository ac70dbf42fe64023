# SPDX-License-Identifier: MIT
"""Identification at scale: objects on a web server or in a bucket, over a
Dask cluster, each read through fsspec only where the detectors look.

    from dask.distributed import Client
    from orvtype.dask import identify_bag

    client = Client("scheduler:8786")
    urls = ["https://example.org/files/a.png", "s3://bucket/b.tif", ...]
    rows = identify_bag(urls, npartitions=256).compute()
    # [{'path': ..., 'code': 0x6800, 'name': 'PNG image', 'mime': 'image/png',
    #   'error': None}, ...]

Each task opens its object when it runs, on the worker, reads the ranges
the library asks for, and closes it. A row with an error has code None; a
row with no match has code NO_MATCH. Needs dask (and distributed for a
cluster) and fsspec with the protocol's own package (aiohttp for HTTP,
s3fs, gcsfs...); identify_dataframe also needs pandas.
"""

import functools

import dask.bag
import fsspec

from . import NO_MATCH, identify_stream

__all__ = ["DEFAULT_BLOCK_SIZE", "open_object", "identify_url", "identify_bag", "identify_dataframe"]

#: fsspec's own default (5 MiB) would fetch most objects whole. With blocks
#: this small and fsspec's block cache (kept blocks are read again, not
#: fetched), an object costs a few range requests and about as many bytes as
#: the library reads.
DEFAULT_BLOCK_SIZE = 2048

FIELDS = ("path", "code", "name", "mime", "error")


def open_object(url, block_size=DEFAULT_BLOCK_SIZE, storage_options=None):
    """An fsspec OpenFile for url, read in small cached blocks. Use it in a
    with statement: the object is opened on entry and closed on exit."""
    return fsspec.open(url, "rb", block_size=block_size, cache_type="block",
                       **(storage_options or {}))


def identify_url(url, block_size=DEFAULT_BLOCK_SIZE, storage_options=None):
    """Identifies one object; returns a dict of FIELDS. Errors (missing
    object, refused request, unreadable data) are returned, not raised, so
    that one object never fails a whole computation."""
    try:
        with open_object(url, block_size, storage_options) as f:
            result = identify_stream(f)
    except Exception as error:  # noqa: BLE001 - reported in the row
        return {"path": url, "code": None, "name": None, "mime": None,
                "error": f"{type(error).__name__}: {error}"}
    if result is None:
        return {"path": url, "code": NO_MATCH, "name": None, "mime": None, "error": None}
    return {"path": url, "code": result.code, "name": result.name, "mime": result.mime,
            "error": None}


def identify_bag(urls, npartitions=None, block_size=DEFAULT_BLOCK_SIZE, storage_options=None):
    """A dask Bag of identify_url rows, one for each URL. urls is a sequence
    of strings or a Bag of them (dask.bag.read_text, fs.glob...)."""
    if not isinstance(urls, dask.bag.Bag):
        urls = list(urls)
        urls = dask.bag.from_sequence(urls, npartitions=npartitions or max(1, min(len(urls), 100)))
    return urls.map(functools.partial(identify_url, block_size=block_size,
                                      storage_options=storage_options))


def identify_dataframe(urls, npartitions=None, block_size=DEFAULT_BLOCK_SIZE,
                       storage_options=None):
    """The rows of identify_bag as a dask DataFrame with columns FIELDS;
    code is a nullable integer column (missing where there was an error)."""
    import pandas

    meta = pandas.DataFrame({
        "path": pandas.Series(dtype=object),
        "code": pandas.Series(dtype="Int64"),
        "name": pandas.Series(dtype=object),
        "mime": pandas.Series(dtype=object),
        "error": pandas.Series(dtype=object),
    })
    bag = identify_bag(urls, npartitions, block_size, storage_options)
    return bag.to_dataframe(meta=meta).astype({"code": "Int64"})
