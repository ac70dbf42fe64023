#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the public header's list of format identifiers, from the tables
(the built-in families' and the formats' beyond the list), and with --check
fails when include/orvtype/orvtype.h holds another list."""
import importlib
import re
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
# The rows as the table's document reads them, in the order of the groups.
table_doc = importlib.import_module("format-table-doc")


def ids():
    rows = [fid for fid, *_ in table_doc.rows()]
    families = re.findall(r'\.id = "([a-z0-9-]+)"', (ROOT / "src/front/families.h").read_text())
    return [f for f in families if f != "naplps"], rows


def block():
    families, rows = ids()
    wrap = lambda words: [" *     " + line for line in textwrap.wrap(" ".join(words), 72, break_on_hyphens=False)]
    return "\n".join([" * The format identifiers. Every description of an opened source has one",
                      " * of these, and each keeps its meaning once published:",
                      " *   of the source as a whole: text, data, zeros (only zero bytes),",
                      " *   empty, naplps (a NAPLPS picture by its grammar);",
                      " *   of the built-in families (origin ORV_ORIGIN_FAMILY):"] + wrap(families) +
                     [" *   of the formats beyond the built-in list (ORV_ORIGIN_TABLE), and of the",
                      " *   kinds of text (with a charset):"] + wrap(rows)) + "\n"


if __name__ == "__main__":
    text = block()
    if sys.argv[1:] == ["--check"]:
        header = (ROOT / "include/orvtype/orvtype.h").read_text()
        if text not in header:
            print("include/orvtype/orvtype.h: the list of format identifiers is not the tables'; "
                  "run scripts/format-ids.py --write", file=sys.stderr)
            sys.exit(1)
    elif sys.argv[1:] == ["--write"]:
        path = ROOT / "include/orvtype/orvtype.h"
        header = path.read_text()
        start = header.index(" * The format identifiers.")
        end = header.index(" */\nORV_API uint16_t ORVDescribe")
        path.write_text(header[:start] + text + header[end:])
    else:
        sys.stdout.write(text)
