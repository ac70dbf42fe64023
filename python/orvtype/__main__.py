# SPDX-License-Identifier: MIT
"""python3 -m orvtype FILE...: one line per file, as the orvtype tool prints
them (PATH: NAME (0xCODE)), with the library's own names.

Exit status: 0 when every file was identified, 1 when some were not
recognised, 2 when some could not be read or no file was named.
"""
import os
import re
import sys

from . import NO_MATCH, OrvtypeError, identify, library_path

USAGE = "usage: python3 -m orvtype FILE...\n"


def _escaped(name: str) -> str:
    """Control characters would split a line: shown as \\ooo, as the tool does."""
    return re.sub(r"[\x00-\x1f\x7f]", lambda m: "\\%03o" % ord(m.group()), name)


def line(path) -> "tuple[str, int]":
    """The line for one file and its status (0, 1 or 2)."""
    shown = _escaped(str(path))
    try:
        result = identify(path)
    except OSError as error:
        return f"{shown}: cannot open ({error.strerror or error})", 2
    except OrvtypeError as error:
        return _escaped(str(error)), 2
    except ValueError as error:
        return f"{shown}: {error}", 2
    if result is None:
        return f"{shown}: unrecognised (0x{NO_MATCH:04X})", 1
    return f"{shown}: {result.name or 'unknown family'} (0x{result.code:04X})", 0


def main(argv=None) -> int:
    args = sys.argv[1:] if argv is None else argv
    if args and args[0] in ("-h", "--help"):
        sys.stdout.write(USAGE)
        return 0
    if args and args[0] == "--":
        args = args[1:]
    if not args:
        sys.stderr.write("orvtype: no file given\n" + USAGE)
        return 2
    try:
        library_path()
    except OrvtypeError as error:
        sys.stderr.write(f"orvtype: {error}\n")
        return 2
    status = 0
    out = sys.stdout.buffer  # names are bytes: written back as they came
    for path in args:
        text, code = line(path)
        out.write(os.fsencode(text) + b"\n")
        status = max(status, code)
    out.flush()
    return status


if __name__ == "__main__":
    sys.exit(main())
