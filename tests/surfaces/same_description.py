#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""One description on every surface: each file of the corpus described by
the tool (--json), the Python module (describe_file) and the JavaScript
package in Node (describeFile) must get the same fields.

  same_description.py TOOL LIBRARY [CORPUS]

TOOL is the orvtype binary, LIBRARY the liborvtype the Python module loads;
the JavaScript package is js/ with its dist/orvtype.wasm built. Exit 0 when
all agree, 1 when any differ, 77 (skipped) when the corpus is absent.
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FIELDS = ("code", "opened", "origin", "format", "name", "mime", "extension", "charset", "reason", "label",
          "media_type")

NODE = r"""
import { describeFile } from './js/lib/node.js';
import { readFileSync } from 'node:fs';
const paths = readFileSync(0, 'utf8').split('\n').filter(Boolean);
for (const p of paths) {
  const d = await describeFile(p);
  process.stdout.write(JSON.stringify({ path: p, ...d, media_type: d.mediaType }) + '\n');
}
"""


def rows(lines):
    out = {}
    for line in lines.splitlines():
        row = json.loads(line)
        out[row["path"]] = {k: row.get(k) for k in FIELDS}
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, library = sys.argv[1], sys.argv[2]
    corpus = sys.argv[3] if len(sys.argv) > 3 else os.environ.get(
        "ORV_CORPUS_DIR", os.path.join(ROOT, "..", "shared", "corpus"))
    if not os.path.isdir(corpus):
        print(f"no corpus at {corpus}: skipped")
        return 77
    paths = sorted(os.path.join(d, f) for d, _, fs in os.walk(corpus) for f in fs
                   if f not in ("manifest.tsv", "README.md"))
    listing = "".join(p + "\n" for p in paths)

    by_tool = rows(subprocess.run([tool, "--json", "--files-from", "-"], input=listing, capture_output=True,
                                  text=True).stdout)
    env = dict(os.environ, ORVTYPE_LIBRARY=library, PYTHONPATH=os.path.join(ROOT, "python"))
    script = ("import json, sys, orvtype\n"
              "for p in sys.stdin.read().split('\\n'):\n"
              "    if not p: continue\n"
              "    d = orvtype.describe_file(p)\n"
              "    row = dict(d._asdict(), label=d.label, media_type=d.media_type, path=p)\n"
              "    print(json.dumps(row))\n")
    by_python = rows(subprocess.run([sys.executable, "-c", script], input=listing, capture_output=True, text=True,
                                    env=env, check=True).stdout)
    by_node = rows(subprocess.run(["node", "--input-type=module", "-e", NODE], input=listing, capture_output=True,
                                  text=True, cwd=ROOT, check=True).stdout)

    differ = 0
    for p in paths:
        views = {"tool": by_tool.get(p), "python": by_python.get(p), "node": by_node.get(p)}
        if None not in views.values() and views["tool"] == views["python"] == views["node"]:
            continue
        differ += 1
        print(f"{p}:")
        for k, v in views.items():
            print(f"  {k:6} {v}")
    print(f"same description: {len(paths)} files, {len(paths) - differ} agree, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
