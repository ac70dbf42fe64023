# SPDX-License-Identifier: MIT
"""python3 -m orvtype [OPTIONS] PATH...: one line per file, as the orvtype
tool prints them, from the library's description of each file:

    PATH: LABEL (0xCODE)          e.g. notes.txt: text, us-ascii (0x1200)

A PATH of "-" is standard input. Options (a part of the tool's own):
  -b, --brief          leave the path out of each line
  --mime               print the full media type instead of the label
  --code               print only the type code
  --json               print JSON Lines, the tool's rows field for field
                       (docs/tool.md lists them)
  --list CODE[,CODE]   identify against these type codes, in order; the line
                       shows the index of the record that matched as [N]
  --raw-names          print control bytes in paths as they are, not \\ooo
  -h, --help, --version
Any other option is refused (exit 2); "--" ends the options.

Exit status: 0 when every file was identified, 1 when some were not
recognised (0xFFFF), 2 when some could not be read, the arguments were wrong
or the output could not be written. On a closed pipe (| head) it stops
quietly, as the tool does.
"""
import argparse
import errno
import json
import os
import re
import signal
import sys
import tempfile

from . import (NO_MATCH, OrvtypeError, __version__, _code_arg, _failure, describe_file,
               describe_stream, library_path)

_INT32_MAX = 0x7FFFFFFF
_SPOOL_IN_MEMORY = 8 << 20


class _Usage(Exception):
    pass


class _Parser(argparse.ArgumentParser):
    def error(self, message):
        raise _Usage(message)


def _parser():
    parser = _Parser(prog="python3 -m orvtype", add_help=False,
                     usage="python3 -m orvtype [OPTIONS] PATH...")
    parser.add_argument("paths", nargs="*")
    parser.add_argument("-h", "--help", action="store_true")
    parser.add_argument("--version", action="store_true")
    parser.add_argument("-b", "--brief", action="store_true")
    form = parser.add_mutually_exclusive_group()
    form.add_argument("--mime", action="store_true")
    form.add_argument("--code", action="store_true")
    form.add_argument("--json", action="store_true")
    parser.add_argument("--list", action="append", metavar="CODE[,CODE...]")
    parser.add_argument("--raw-names", action="store_true")
    return parser


# What the tool shows as \ooo a byte: C0 controls and DEL, C1 controls (as
# U+0080 to U+009F, or as bytes 0x80 to 0x9F that are not UTF-8, which the
# file-system decoding holds as lone surrogates), the bidirectional marks,
# embeddings, overrides and isolates; a backslash is doubled.
_UNSAFE = re.compile("[\\\\\x00-\x1f\x7f-\x9f\u200e\u200f\u202a-\u202e\u2066-\u2069\udc80-\udc9f]")


def _escaped(name: str) -> str:
    """A name as the tool shows it on a line: what a terminal would act on,
    or what changes how the line reads, as \\ooo for each of its bytes."""
    def shown(m):
        char = m.group()
        if char == "\\":  # a separator on Windows, where no name holds a control
            return "\\" if os.name == "nt" else "\\\\"
        return "".join("\\%03o" % b for b in os.fsencode(char))
    return _UNSAFE.sub(shown, name)


def _codes(texts):
    codes = []
    for text in texts:
        for token in re.split(r"[,\s]+", text.strip()):
            if not token:
                continue
            if not re.fullmatch(r"0[xX][0-9A-Fa-f]+", token) or int(token, 16) > 0xFFFF:
                shown = token if len(token) <= 40 else token[:40] + "..."
                raise _Usage(f'not a type code: "{shown}" (expected 0x and a hexadecimal '
                             "value up to 0xFFFF, such as 0x6100)")
            codes.append(_code_arg(int(token, 16)))
    if not codes:
        raise _Usage("the type list is empty")
    return codes


def _describe_stdin(codes):
    """Standard input: read where it lies when it is a seekable file, else
    spooled (to a temporary file beyond a few MiB) up to the most bytes the
    library sees."""
    stdin = sys.stdin.buffer
    try:
        if stdin.seekable():
            return describe_stream(stdin, codes)
    except OSError:
        pass
    with tempfile.SpooledTemporaryFile(_SPOOL_IN_MEMORY) as spool:
        left = _INT32_MAX
        while left > 0:
            chunk = stdin.read(min(left, 1 << 20))
            if not chunk:
                break
            spool.write(chunk)
            left -= len(chunk)
        spool.seek(0)
        return describe_stream(spool, codes)


def _describe(path, codes):
    if path == "-":
        return _describe_stdin(codes)
    return describe_file(path, codes)


def _json(row) -> str:
    """A row as the tool writes it: compact, UTF-8."""
    return json.dumps(row, ensure_ascii=False, separators=(",", ":"))


def _line(path, args, codes):
    """The line for one file and its status (0, 1 or 2)."""
    shown = path if args.raw_names else _escaped(path)
    head = "" if args.brief else f"{shown}: "
    try:
        d = _describe(path, codes)
    except (OSError, OrvtypeError, ValueError) as error:
        line, row = _failure(path, error)
        return (_json(row) if args.json else f"{head}{_escaped(line)}"), 2
    status = 1 if d.code == NO_MATCH else 0
    if args.json:
        return _json(d.row(path, listed=codes is not None)), status
    index = f"[{d.index}] " if d.index is not None else ""
    if args.mime:
        return f"{head}{index}{d.media_type}", status
    if args.code:
        return f"{head}{index}0x{d.code:04X}", status
    return f"{head}{index}{d.label} (0x{d.code:04X})", status


def _closed_pipe():
    """The reader went away: stop quietly, as a program killed by SIGPIPE."""
    try:
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
    except OSError:
        pass
    if hasattr(signal, "SIGPIPE"):
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        os.kill(os.getpid(), signal.SIGPIPE)
    return 141


def _write_error(error):
    try:
        sys.stderr.write(f"orvtype: standard output: {error.strerror or error}\n")
        sys.stderr.flush()
    except OSError:
        pass
    try:  # nothing more is written at exit
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    except OSError:
        pass
    return 2


def main(argv=None) -> int:
    args = sys.argv[1:] if argv is None else argv
    usage_hint = "Run with --help for more information.\n"
    try:
        args = _parser().parse_args(args)
        if args.help:
            sys.stdout.write(__doc__.split("\n", 1)[0] + "\n" + __doc__.split("\n", 1)[1])
            return 0
        if args.version:
            sys.stdout.write(f"orvtype {__version__} (Python module)\n")
            return 0
        if not args.paths:
            raise _Usage("no path given")
        if args.paths.count("-") > 1:
            raise _Usage("standard input can be read only once")
        codes = _codes(args.list) if args.list else None
    except _Usage as error:
        sys.stderr.write(f"orvtype: {error}\n{usage_hint}")
        return 2
    try:
        library_path()
    except OrvtypeError as error:
        sys.stderr.write(f"orvtype: {error}\n")
        return 2
    status = 0
    out = sys.stdout.buffer  # names are bytes: written back as they came
    try:
        for path in args.paths:
            text, code = _line(path, args, codes)
            out.write(os.fsencode(text) + b"\n")
            status = max(status, code)
        out.flush()
    except BrokenPipeError:
        return _closed_pipe()
    except OSError as error:
        if error.errno == errno.EPIPE:
            return _closed_pipe()
        return _write_error(error)
    return status


if __name__ == "__main__":
    sys.exit(main())
