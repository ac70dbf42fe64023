#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The hostile inputs (tests/hostile/write_hostile_inputs DIR) through the
Python module: describe_file, describe_stream over an unbuffered file that
counts its reads, and orvtype.dask over a local range server that counts its
requests and bytes. One process a measure, for its peak memory; one JSON
line each. ORVTYPE_LIBRARY names the library.

    python3 bench/bindings_hostile.py DIR/*.ppt DIR/*.zip
"""
import json
import os
import resource
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class Counting:
    def __init__(self, f):
        self.f, self.reads = f, 0

    def readinto(self, buffer):
        self.reads += 1
        return self.f.readinto(buffer)

    def seek(self, *args):
        return self.f.seek(*args)

    def tell(self):
        return self.f.tell()

    def read(self, n=-1):
        self.reads += 1
        return self.f.read(n)


def measure(how, path):
    sys.path[:0] = [os.path.join(ROOT, "python"), os.path.join(ROOT, "python", "tests")]
    import orvtype
    row = {"source": how, "file": os.path.basename(path)}
    start = time.monotonic()
    if how == "path":
        d = orvtype.describe_file(path)
    elif how == "stream":
        with open(path, "rb", buffering=0) as f:
            counting = Counting(f)
            d = orvtype.describe_stream(counting)
        row["reads"] = counting.reads
    else:
        import orvtype.dask
        from range_server import RangeServer
        with RangeServer(os.path.dirname(os.path.abspath(path)), time_limit=600) as server:
            start = time.monotonic()
            got = orvtype.dask.identify_url(server.url + os.path.basename(path), timeout=600)
            row.update(requests=server.requests, sent=server.sent)
        d = None
        row.update(label=got["label"] or got["error"], code=got["code"])
    row["seconds"] = round(time.monotonic() - start, 2)
    if d is not None:
        row.update(label=d.label, code=d.code)
    row["code"] = f"0x{row['code']:04X}" if isinstance(row["code"], int) else None
    row["peak_MiB"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024
    print(json.dumps(row), flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--one":
        measure(sys.argv[2], sys.argv[3])
        sys.exit(0)
    for file in sys.argv[1:]:
        for how in ("path", "stream", "dask"):
            subprocess.run([sys.executable, __file__, "--one", how, file], check=False)
