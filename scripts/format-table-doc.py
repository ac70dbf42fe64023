#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints docs/descriptions.md's table of the formats beyond the built-in
list, made from the rows of src/detect/formats/ (each family's file, in the
order of format_table.cpp's groups); --write puts it into the
document, and --check fails when the document holds another table or when a
count the documents state is not the tree's: the formats beyond the list,
the built-in type codes (of docs/c-api.md's table, which
tests/front/families_test.cpp ties to the family records) and, where the
corpus is present, its files."""
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DOC = ROOT / "docs/descriptions.md"
BEGIN = "<!-- format table: made by scripts/format-table-doc.py --write from the rows of src/detect/formats/ -->\n"
END = "<!-- end of the format table -->\n"

FORMATS = ROOT / "src/detect/formats"
# One C string literal, or nullptr.
STRING = r'(nullptr|"(?:[^"\\]|\\.)*")'
# A row may end with its magic number, Magic([offset,] "..." ...) or a named
# one, and its strength.
PIECES = r'(?:\s*"(?:[^"\\]|\\.)*")+'
MAGIC = r'(?:,\s*(?:Magic\((?:(?:0x[0-9A-Fa-f]+|\d+),\s*)?' + PIECES + r'(?:,' + PIECES + r')*\)|k\w+|\{\}))?'
STRENGTH = r'(?:,\s*ORV_STRENGTH_(\w+))?'
ROW = re.compile(r'^    \{' + r',\s*'.join([STRING] * 4) + r',\s*S::(\w+),\s*(?:nullptr|[\w:]+(?:<[^<>]*>)?),\s*' + STRING + MAGIC +
                 STRENGTH + r'\},?\s*$', re.M)


def group_files():
    """Each family's file, in the order format_table.cpp tries its group."""
    order = re.findall(r"&(k\w+Formats)", (FORMATS / "format_table.cpp").read_text())
    where = {}
    for path in sorted(FORMATS.glob("*.cpp")):
        for name in re.findall(r"^extern const FormatGroup (k\w+) =", path.read_text(), re.M):
            where[name] = path
    missing = [name for name in order if name not in where]
    if missing:
        sys.exit(f"format-table-doc.py: no file exports {', '.join(missing)}")
    return [where[name] for name in order]


def row_texts():
    for path in group_files():
        text = path.read_text()
        start = text.index("kRows[] = {")
        yield path, text[start:text.index("\n};", start)]


def unquote(literal):
    if literal == "nullptr":
        return None
    # The rows use \" and \\ only; \n and \0 stay as written, as the rule means them.
    return re.sub(r'\\(["\\])', r"\1", literal[1:-1])


def rows():
    found = []
    for path, body in row_texts():
        matched = [m.groups() for m in ROW.finditer(body)]
        starts = len(re.findall(r'^    \{"', body, re.M))
        if len(matched) != starts:
            sys.exit(f"format-table-doc.py: {starts - len(matched)} rows of {path.name} do not parse")
        found += matched
    return [(unquote(i), unquote(n), unquote(m), extensions(e), stage.lower(), unquote(r))
            for i, n, m, e, stage, r, _strength in found]


def extensions(literal):
    """A row's extension list ("tif\\0tiff\\0") as the docs show it: "tif, tiff"."""
    value = unquote(literal)
    return None if value is None else ", ".join(e for e in value.split("\\0") if e)


def cell(value):
    if value is None:
        return "–"
    return value.replace("|", "\\|").replace("<", "&lt;").replace("*", "\\*")


def table():
    lines = ["| id | name | media type | extensions | stage | how it is recognised |", "|---|---|---|---|---|---|"]
    for fid, name, mime, ext, stage, rule in rows():
        lines.append(f"| `{fid}` | {cell(name)} | {cell(mime)} | {cell(ext)} | {stage} | {cell(rule)} |")
    return BEGIN + "\n".join(lines) + "\n" + END


def builtin_codes():
    text = (ROOT / "docs/c-api.md").read_text()
    section = text[text.index("## Built-in type codes"):]
    end = section.find("\n## ", 1)
    count = 0
    for line in section[:end if end > 0 else None].splitlines():
        if not line.startswith("| 0x"):
            continue
        for m in re.finditer(r"0x([0-9A-F]{4})(?:(?:\u2013| to )0x([0-9A-F]{4}))?", line.split("|")[1]):
            first = int(m[1], 16)
            count += (int(m[2], 16) if m[2] else first) - first + 1
    return count


def corpus_files():
    corpus = Path(os.environ.get("ORV_CORPUS_DIR", ROOT.parent / "shared/corpus"))
    manifest = corpus / "manifest.tsv"
    if not manifest.is_file():
        return None
    return sum(1 for line in manifest.read_text().splitlines()[1:] if line.strip())


# Each figure: the file, a pattern whose group is the number stated, the true number.
def figures():
    formats = len(rows())
    codes = builtin_codes()
    checks = [("README.md", r"\((\d+) distinct type codes\)", codes),
              ("README.md", r"one of (\d+) formats beyond the list", formats),
              ("docs/c-api.md", r"The built-in list's (\d+) distinct type codes", codes),
              ("docs/descriptions.md", r"The (\d+) formats beyond the built-in list", formats)]
    files = corpus_files()
    if files is not None:
        checks.append(("docs/checks.md", r"The corpus holds (\d+) files", files))
    return checks


def check():
    failures = []
    text = DOC.read_text()
    if table() not in text:
        failures.append("docs/descriptions.md: the format table is not the rows'; "
                        "run scripts/format-table-doc.py --write")
    for name, pattern, true in figures():
        m = re.search(pattern, " ".join((ROOT / name).read_text().split()))
        if m is None:
            failures.append(f"{name}: no figure matching {pattern!r}")
        elif int(m[1]) != true:
            failures.append(f"{name}: states {m[1]} in {m[0]!r}, the tree has {true}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


def write():
    """The table, and the count of formats wherever a document states it."""
    text = DOC.read_text()
    start, end = text.index(BEGIN), text.index(END) + len(END)
    DOC.write_text(text[:start] + table() + text[end:])
    formats = len(rows())
    for name, pattern, true in figures():
        if "formats" not in pattern:
            continue
        path = ROOT / name
        loose = re.compile(pattern.replace(" ", r"\s+"))
        path.write_text(loose.sub(lambda m: m[0].replace(m[1], str(formats)), path.read_text(), count=1))


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    elif sys.argv[1:] == ["--write"]:
        write()
    else:
        sys.stdout.write(table())
