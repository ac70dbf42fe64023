#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build into a temporary DESTDIR for the prefixes /usr/local and
# /usr, and checks that the Python module's folder, with the DESTDIR taken
# off, is on the search path of Debian's interpreter, /usr/bin/python3 (the
# python3 first on PATH may be another), and that the module finds the
# library installed beside it. Usage: python_path.sh BUILD_DIR
set -euo pipefail
build="$1"
python=/usr/bin/python3
[[ -x "$python" ]] || { echo "skipped: no $python"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$python" -c 'import sys; print("\n".join(sys.path))' >"$work/sys.path"
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR' >"$work/sample.png"

for prefix in /usr/local /usr; do
  destdir="$work/dest$(tr / _ <<<"$prefix")"
  DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" >"$work/install.log"
  module="$(find "$destdir" -path '*/orvtype/__init__.py' | head -1)"
  [[ -n "$module" ]] || { echo "FAILED - $prefix: no module installed"; exit 1; }
  folder="$(dirname "$(dirname "$module")")"
  installed="${folder#"$destdir"}"
  grep -qx -- "$installed" "$work/sys.path" ||
    { echo "FAILED - $prefix: $installed is not on the sys.path of $python:"; cat "$work/sys.path"; exit 1; }
  out="$(env -u ORVTYPE_LIBRARY -u LD_LIBRARY_PATH PYTHONPATH="$folder" "$python" -c \
    'import sys, orvtype; print(hex(orvtype.identify(sys.argv[1]).code), orvtype.library_path())' \
    "$work/sample.png")"
  [[ "$out" == "0x6800 $destdir$prefix/"* ]] || { echo "FAILED - $prefix: the module's library: $out"; exit 1; }
  echo "ok - $prefix: module in $installed, on the path of $python"
done
