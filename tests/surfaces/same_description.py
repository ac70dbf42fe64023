#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One answer, one form: each file of the corpus, and inputs that cannot be
read (a missing file, a folder, a device, a name that is not UTF-8), given
to the tool (--json), to python3 -m orvtype --json and to the Python records
(Description.row), must get the same row, field for field and in the same
order; the JavaScript package in Node (describeFile) must give the same
description fields for the corpus.

  same_description.py TOOL LIBRARY [CORPUS]

TOOL is the orvtype binary, LIBRARY the liborvtype the Python module loads;
the JavaScript package is js/ with its dist/orvtype.wasm built. Exit 0 when
all agree, 1 when any differ. The corpus part is skipped where it is absent.
"""
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The description's fields in the rows, and their names in JavaScript.
NODE_FIELDS = {"code": "code", "opened": "opened", "origin": "origin", "format": "format", "name": "name",
               "mime": "mime", "extension": "extension", "charset": "charset", "reason": "reason",
               "label": "label", "media_type": "mediaType", "extensions": "extensions",
               "strength": "strength", "family_code": "familyCode", "family_name": "familyName",
               "errno": "errno"}

NODE = r"""
import { describeFile } from './js/lib/node.js';
import { readFileSync } from 'node:fs';
const paths = readFileSync(0, 'utf8').split('\n').filter(Boolean);
for (const p of paths) process.stdout.write(JSON.stringify({ path: p, ...(await describeFile(p)) }) + '\n');
"""

RECORDS = r"""
import json, os, sys, orvtype
from orvtype import _failure
for p in sys.stdin.buffer.read().split(b'\n'):
    if not p:
        continue
    try:
        row = orvtype.describe_file(p).row(p)
    except (OSError, orvtype.OrvtypeError, ValueError) as error:
        row = _failure(p, error)[1]
    sys.stdout.write(json.dumps(row, ensure_ascii=False, separators=(',', ':')) + '\n')
"""


def rows(output: bytes):
    """The rows by path, as bytes; each row's text kept as it was written."""
    out = {}
    for line in output.splitlines():
        row = json.loads(line)
        key = bytes(row["path_bytes"]) if "path_bytes" in row else row["path"].encode()
        out[key] = line
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, library = sys.argv[1], sys.argv[2]
    corpus = sys.argv[3] if len(sys.argv) > 3 else os.environ.get(
        "ORV_CORPUS_DIR", os.path.join(ROOT, "..", "shared", "corpus"))
    paths = []
    if os.path.isdir(corpus):
        paths = sorted(os.path.join(d, f).encode() for d, _, fs in os.walk(corpus) for f in fs
                       if f not in ("manifest.tsv", "README.md"))
    else:
        print(f"no corpus at {corpus}: its files skipped")
    scratch = tempfile.mkdtemp()
    odd = os.path.join(os.fsencode(scratch), b"name\xff.txt")
    with open(odd, "wb") as f:
        f.write(b"plain words\n")
    failing = [odd, os.path.join(os.fsencode(scratch), b"missing.png"), os.fsencode(scratch), b"/dev/null"]
    every = paths + failing
    listing = b"".join(p + b"\0" for p in every)

    env = dict(os.environ, ORVTYPE_LIBRARY=library, PYTHONPATH=os.path.join(ROOT, "python"))
    views = {
        "tool": rows(subprocess.run([tool, "--json", "-0", "--files-from", "-"], input=listing,
                                    capture_output=True).stdout),
        "python -m": rows(subprocess.run([sys.executable, "-m", "orvtype", "--json", "--", *every],
                                         capture_output=True, env=env).stdout),
        "records": rows(subprocess.run([sys.executable, "-c", RECORDS], input=b"\n".join(every),
                                       capture_output=True, env=env, check=True).stdout),
    }
    node = {}
    if paths:
        out = subprocess.run(["node", "--input-type=module", "-e", NODE], input=b"\n".join(paths),
                             capture_output=True, cwd=ROOT, check=True).stdout
        for line in out.splitlines():
            row = json.loads(line)
            node[row["path"].encode()] = {k: row.get(js) for k, js in NODE_FIELDS.items()}

    differ = 0
    for p in every:
        seen = {name: view.get(p) for name, view in views.items()}
        same = None not in seen.values() and len(set(seen.values())) == 1
        if same and p in node:
            same = node[p] == {k: json.loads(seen["tool"]).get(k) for k in NODE_FIELDS}
        if same:
            continue
        differ += 1
        print(f"{p!r}:")
        for name, line in seen.items():
            print(f"  {name:9} {line}")
        if p in node:
            print(f"  {'node':9} {node[p]}")
    os.remove(odd)
    os.rmdir(scratch)
    print(f"same description: {len(every)} inputs ({len(failing)} that fail), {len(every) - differ} agree, "
          f"{differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
